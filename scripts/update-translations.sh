#!/bin/bash
# Brings the translation sources resources/lang/*.ts up to date with the texts of the
# program's sources: new texts come in unfinished (Qt Linguist lists them for translation),
# texts gone from the sources leave. Every top-level source folder is scanned except those
# that are not part of the windowed program.
#
#   scripts/update-translations.sh            update resources/lang/*.ts
#   scripts/update-translations.sh --scan F   write a fresh scan of the texts to F only
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$top"
lupdate="${LUPDATE:-}"
if [ -z "$lupdate" ]; then
  lupdate="$(command -v lupdate6 || true)"
  [ -n "$lupdate" ] || lupdate=/usr/lib/qt6/bin/lupdate
fi

# Not scanned: the warp library (no texts), the command-line tool (needs no translation),
# tests, benchmarks and the build.
folders=()
for dir in */; do
  dir="${dir%/}"
  case "$dir" in
    build*|tests|bench|warp|tool|scripts|docs) continue ;;
  esac
  folders+=("$dir")
done

if [ "${1:-}" = "--scan" ]; then
  [ -n "${2:-}" ] || { echo "usage: $0 --scan OUTPUT.ts" >&2; exit 2; }
  targets=("$2")
else
  targets=(resources/lang/*.ts)
fi
exec "$lupdate" -silent -locations none -no-obsolete -extensions cpp,h "${folders[@]}" -ts "${targets[@]}"
