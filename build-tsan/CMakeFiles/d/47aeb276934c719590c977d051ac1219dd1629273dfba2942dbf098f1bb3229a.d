tests/klvr_test_support_autogen/timestamp: \
  /work/wt/i27/tests/CMakeLists.txt \
  /work/wt/i27/tests/support/BasicFrameState.cpp \
  /work/wt/i27/tests/support/BasicFrameState.h \
  /work/wt/i27/tests/support/Fixtures.cpp \
  /work/wt/i27/tests/support/Fixtures.h \
  /work/wt/i27/tests/support/PdfPage.cpp \
  /work/wt/i27/tests/support/PdfPage.h \
  /work/wt/i27/tests/support/PrintedPage.cpp \
  /work/wt/i27/tests/support/PrintedPage.h \
  /work/wt/i27/tests/support/ScriptedCorePrompt.h \
  /work/wt/i27/tests/support/ToolRun.h \
  /usr/bin/cmake
