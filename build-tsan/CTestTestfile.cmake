# CMake generated Testfile for 
# Source directory: /work/wt/i27
# Build directory: /work/wt/i27/build-tsan
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
subdirs("warp")
subdirs("common")
subdirs("resources")
subdirs("ui")
subdirs("canvas")
subdirs("document")
subdirs("app")
subdirs("view")
subdirs("capture")
subdirs("tool")
subdirs("testcamera")
subdirs("tests")
