tests/klvr_capture_test_support_autogen/timestamp: \
  /work/wt/i27/tests/CMakeLists.txt \
  /work/wt/i27/tests/support/FakeCamera.cpp \
  /work/wt/i27/tests/support/FakeCamera.h \
  /work/wt/i27/tests/support/VideoFrames.cpp \
  /work/wt/i27/tests/support/VideoFrames.h \
  /usr/bin/cmake
