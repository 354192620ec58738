#!/usr/bin/env bash
# Builds KLVR with its tests and benchmarks and runs every test headless.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
klvr_install_packages
klvr_build
config_home="$(mktemp -d)"
trap 'rm -rf "$config_home"' EXIT
export XDG_CONFIG_HOME="$config_home"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j2
