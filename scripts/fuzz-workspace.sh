#!/usr/bin/env bash
# Fuzzes the workspace reader with libFuzzer for SECONDS (default 60), starting from small
# sound workspaces that the tests write; findings land in build/fuzz/artifacts.
#   scripts/fuzz-workspace.sh [--no-build] [SECONDS]
# --no-build uses the programs already built (ctest runs it so).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${KLVR_BUILD_DIR:-$top/build}"
build_first=1
if [ "${1:-}" = "--no-build" ]; then
  build_first=0
  shift
fi
seconds="${1:-60}"
if [ "$build_first" = 1 ]; then
  # shellcheck source=scripts/setup.sh
  source "$top/scripts/setup.sh"
  klvr_build --target fuzz_workspace test_workspace_file
fi
seeds="$build/fuzz/seeds"
corpus="$build/fuzz/corpus"
artifacts="$build/fuzz/artifacts"
mkdir -p "$seeds" "$corpus" "$artifacts"
QT_QPA_PLATFORM=offscreen KLVR_FUZZ_SEEDS="$seeds" "$build/bin/test_workspace_file" fuzzSeeds >/dev/null
# Inputs stay small, so nothing sound needs more than a few megabytes: a larger allocation
# means a size was trusted before it was checked against the file.
exec "$build/bin/fuzz_workspace" -max_total_time="$seconds" -max_len=4096 -malloc_limit_mb=16 \
  -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus" "$seeds"
