# Distributed under the OSI-approved BSD 3-Clause License.  See accompanying
# file Copyright.txt or https://cmake.org/licensing for details.

cmake_minimum_required(VERSION 3.5)

file(MAKE_DIRECTORY
  "/work/wt/i27/fuzz"
  "/work/wt/i27/build-tsan/fuzz/build"
  "/work/wt/i27/build-tsan/fuzz_workspace-prefix"
  "/work/wt/i27/build-tsan/fuzz_workspace-prefix/tmp"
  "/work/wt/i27/build-tsan/fuzz_workspace-prefix/src/fuzz_workspace-stamp"
  "/work/wt/i27/build-tsan/fuzz_workspace-prefix/src"
  "/work/wt/i27/build-tsan/fuzz_workspace-prefix/src/fuzz_workspace-stamp"
)

set(configSubDirs )
foreach(subDir IN LISTS configSubDirs)
    file(MAKE_DIRECTORY "/work/wt/i27/build-tsan/fuzz_workspace-prefix/src/fuzz_workspace-stamp/${subDir}")
endforeach()
if(cfgdir)
  file(MAKE_DIRECTORY "/work/wt/i27/build-tsan/fuzz_workspace-prefix/src/fuzz_workspace-stamp${cfgdir}") # cfgdir has leading slash
endif()
