#!/usr/bin/env bash
# How exactly lyric lines switch and a sentence repeat returns, against the
# audio backend's own clock: builds bench/lyrics_timing in BUILD_FOLDER and
# runs it on Qt's offscreen platform. Three minutes per switching run.
# Usage: bench/lyrics-timing.sh [BUILD_FOLDER] [-- OPTIONS]   (default: build;
# OPTIONS go to lyrics_timing, e.g. -- --seconds 30)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build
if [ $# -gt 0 ] && [ "$1" != "--" ]; then
  build=$(realpath -m "$1")
  shift
fi
[ $# -gt 0 ] && [ "$1" = "--" ] && shift

[ -f "$build/build.ninja" ] || cmake -S "$root" -B "$build" -G Ninja >/dev/null
ninja -C "$build" -j8 lyrics_timing >/dev/null
QT_QPA_PLATFORM=offscreen exec "$build/bench/lyrics_timing" "$@"
