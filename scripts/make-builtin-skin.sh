#!/usr/bin/env bash
# Remakes the built-in skin's bitmaps in skinfile/builtin-skin/ with the
# make-builtin-skin generator. The bitmaps are committed; run this after
# changing the generator, and commit both.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${CADENZO_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja >/dev/null
ninja -C "$build" make-builtin-skin
"$build/skinfile/make-builtin-skin" skinfile/builtin-skin
ls -l skinfile/builtin-skin/*.bmp
