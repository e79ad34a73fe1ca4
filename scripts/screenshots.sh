#!/usr/bin/env bash
# Remakes docs/screenshots/: the player window in each display mode ("ShowMode"
# 0 to 3; modes 1 to 3 with "One Sentence" and "Multi-Sentence") at zoom 1 and
# zoom 3, with the English and the Mandarin demo song, on Qt's offscreen
# platform and the silent audio backend. Each shot is one start of the player
# with its settings prepared in a fresh settings folder; the shot is taken a
# little after the second lyric line has begun. Then the pages, a menu and a
# radio stream (ui-window-shots); last, the skin builder's window.
#
#   bash scripts/screenshots.sh [OUTPUT_FOLDER]     (default: docs/screenshots/)
#
# Each start gets its own temporary folder, where the player keeps its
# one-player-per-user socket, so players running elsewhere neither take over
# these starts nor receive their songs.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

build=${CADENZO_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja >/dev/null
ninja -C "$build" cadenzo skinforge ui-window-shots

out=${1:-docs/screenshots}
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

export QT_QPA_PLATFORM=offscreen
export CADENZO_AUDIO=null
# Seconds from start to shot: the second line of both songs runs from 9.6 s
# to 14.4 s.
shot_after=11.5

# shot NAME ZOOM SHOWMODE SENTENCEMODE SONG...
shot() {
  local name=$1 zoom=$2 show=$3 sentence=$4
  shift 4
  local home=$work/$name
  mkdir -p "$home/tmp" "$home/runtime"
  chmod 700 "$home/runtime"
  printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Brightfern\\Cadenzo\\MP3]\n"ShowMode"=dword:%08x\n"SentenceMode"=dword:%08x\n' \
    "$show" "$sentence" >"$home/registry.reg"
  rm -f "$out/$name.png"
  if ! CADENZO_HOME=$home TMPDIR=$home/tmp XDG_RUNTIME_DIR=$home/runtime "$build/ui/cadenzo" --zoom "$zoom" --screenshot "$out/$name.png" \
      --quit-after "$shot_after" -- "$@" || [ ! -s "$out/$name.png" ]; then
    echo "screenshots: no screenshot $out/$name.png" >&2
    return 1
  fi
  echo "screenshots: $out/$name.png"
}

en=demo/follow-the-lines.mp3
zh=demo/moon-song.ogg
failed=0
for lang in en zh; do
  # The song of the shot plays first; the other one is the playlist's second entry.
  if [ "$lang" = en ]; then songs=("$en" "$zh"); else songs=("$zh" "$en"); fi
  for zoom in 1 3; do
    shot "$lang-zoom$zoom-playlist" "$zoom" 0 2 "${songs[@]}" || failed=1
    for mode in 1:playlist-lyrics 2:lyrics 3:comparison; do
      for sentence in 0:one 2:multi; do
        shot "$lang-zoom$zoom-${mode#*:}-${sentence#*:}" "$zoom" "${mode%%:*}" "${sentence%%:*}" "${songs[@]}" || failed=1
      done
    done
  done
done
# The pages, the open "Menu" with a submenu and a radio stream, at zoom 1 and 3.
mkdir -p "$work/window-shots/tmp"
if ! CADENZO_HOME=$work/window-shots TMPDIR=$work/window-shots/tmp "$build/tests/ui/ui-window-shots" "$out" demo; then
  echo "screenshots: the window shots failed" >&2
  failed=1
fi
if "$build/skinforge/skinforge" --screenshot "$out/skinforge.png"; then
  echo "screenshots: $out/skinforge.png"
else
  echo "screenshots: no screenshot $out/skinforge.png" >&2
  failed=1
fi
exit "$failed"
