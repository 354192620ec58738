#!/usr/bin/env bash
# Renders the SVG icons and cursors to the PNGs kept beside them, for Qt builds without the SVG
# image plugin. Run after changing an SVG; needs only the system's librsvg and cairo.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
tool="$(mktemp -d)"
trap 'rm -rf "$tool"' EXIT
lib=/usr/lib/x86_64-linux-gnu
gcc "$top/scripts/svg2png.c" -o "$tool/svg2png" "$lib/librsvg-2.so.2" "$lib/libcairo.so.2"

render() { # folder, base size
  local dir="$top/resources/$1" size="$2" svg name
  mkdir -p "$dir/png"
  for svg in "$dir"/*.svg; do
    name="$(basename "$svg" .svg)"
    [ "$name" = klvr ] && continue
    "$tool/svg2png" "$svg" "$dir/png/$name.png" "$size"
    "$tool/svg2png" "$svg" "$dir/png/$name@2x.png" "$((size * 2))"
  done
}
render icons 24
render cursors 32
