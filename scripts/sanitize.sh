#!/usr/bin/env bash
# Builds KLVR with AddressSanitizer and UBSan in build-asan/ (beside build/, which it leaves
# alone) and runs every test there headless. Any memory error, leak or undefined behaviour
# fails the run. Arguments go to ctest (e.g. -R test_capture_tools).
#
# scripts/sanitize.sh --thread [ctest arguments] builds the capture tests with ThreadSanitizer
# in build-tsan/ instead and runs them (by default -R test_capture): the camera's frames cross
# from the streaming threads to the program's.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh
klvr_install_packages

top="$(pwd)"
export CCACHE_BASEDIR="$top"
tree=build-asan
sanitize="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
targets=()
if [ "${1:-}" = "--thread" ]; then
  shift
  tree=build-tsan
  sanitize="-fsanitize=thread -fno-omit-frame-pointer"
  targets=(--target test_capture test_capture_stack test_capturedialog klvrtestcamera)
  [ $# -eq 0 ] && set -- -R test_capture
fi
if [ ! -f "$tree/build.ninja" ]; then
  # The benchmarks are not built here: they measure the normal build.
  cmake -S . -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS="$sanitize" -DCMAKE_EXE_LINKER_FLAGS="$sanitize" \
    -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON \
    -DCMAKE_CXX_COMPILER_LAUNCHER="$(command -v ccache || true)"
fi
cmake --build "$tree" "${targets[@]}"

config_home="$(mktemp -d)"
trap 'rm -rf "$config_home"' EXIT
export XDG_CONFIG_HOME="$config_home"
export QT_QPA_PLATFORM=offscreen
# The sanitized programs run several times slower; the test watchdog is there for hangs.
export QTEST_FUNCTION_TIMEOUT=1200000
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# libdbus keeps some memory until the process exits, on purpose; that is not ours to mend.
export LSAN_OPTIONS="suppressions=$top/scripts/lsan.supp:print_suppressions=0"
# Qt and GStreamer are not built with the sanitizer, so their own locks are invisible to it;
# scripts/tsan.supp names what they synchronise among themselves.
# GStreamer forks its plugin scanner from a process that already runs threads; the child
# execs at once, so the sanitizer may let it go on.
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:die_after_fork=0:suppressions=$top/scripts/tsan.supp"
ctest --test-dir "$tree" --output-on-failure -j2 "$@"
