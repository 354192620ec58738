#!/usr/bin/env bash
# Builds KLVR (installing what is missing on a fresh Debian 12) and starts it: ./run.sh [FILE]
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
klvr_install_packages
klvr_build --target klvr
exec ./build/bin/klvr "$@"
