#!/usr/bin/env bash
# The demo: installs what is needed, builds the player and starts it with the
# two demo songs of demo/ (English with Chinese comparison texts, Mandarin
# with English ones), showing the lyrics and their comparison texts.
#
#   bash scripts/run-demo.sh [CADENZO OPTIONS]...      e.g. --zoom 3
#
# The player runs with its own settings folder under /tmp, so the demo never
# touches the user's own settings, and a player the user already runs (one
# per settings folder) neither takes over the demo's songs nor is disturbed;
# its own temporary folder keeps the demo's socket apart as well. Without a
# sound card it plays silently (CADENZO_AUDIO=null); without a display it runs
# on Qt's offscreen platform, saves a screenshot of the window every few
# seconds and quits after the songs.
# CADENZO_BUILD_DIR picks the build folder (default build/), CADENZO_AUDIO a
# backend of the user's choice (then no sound-card check is made). A build
# folder of this tree that was configured for another copy of it (a tree
# copied with its build/) is configured afresh for this one.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

build=${CADENZO_BUILD_DIR:-build}
here=$(pwd -P)
fresh=()
configured_for=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
if [ -n "$configured_for" ] && [ "$(realpath -q "$configured_for" || true)" != "$here" ]; then
  # CMake refuses a cache made for other sources. One inside this tree came
  # with a copy and serves nothing here; one elsewhere may serve its own tree.
  case "$(realpath -m "$build")/" in
    "$here"/*)
      echo "run-demo: $build/ was configured for $configured_for; configuring it afresh for $here."
      fresh=(--fresh)
      ;;
    *)
      echo "run-demo: $build/ belongs to $configured_for; set CADENZO_BUILD_DIR to a build folder of this tree." >&2
      exit 1
      ;;
  esac
fi
cmake "${fresh[@]}" -S . -B "$build" -G Ninja >/dev/null
ninja -C "$build" cadenzo cadenzo-render

songs=(demo/follow-the-lines.mp3 demo/moon-song.ogg)
home=/tmp/cadenzo-demo-home-$(id -u)
shots=/tmp/cadenzo-demo-shots
shot_seconds=3
# Both songs (48 s and 38.4 s) and a little start-up time.
run_seconds=92

# A fresh settings folder whose settings show the lyrics with their
# comparison texts, several lines at a time.
rm -rf "$home"
mkdir -p "$home/tmp"
cat >"$home/registry.reg" <<'EOF'
REGEDIT4

[HKEY_CURRENT_USER\Software\Brightfern\Cadenzo\MP3]
"ShowMode"=dword:00000003
"SentenceMode"=dword:00000002
EOF
export CADENZO_HOME=$home TMPDIR=$home/tmp
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  mkdir -p -m 700 "$home/runtime"
  export XDG_RUNTIME_DIR=$home/runtime
fi

# The sound card: a tenth of a second of silence through the player's own
# ALSA backend on the "default" device.
if [ -z "${CADENZO_AUDIO:-}" ]; then
  probe=$home/probe.wav
  sox -q -n -r 44100 -c 2 -b 16 "$probe" trim 0 0.1
  if ! CADENZO_AUDIO=alsa timeout 10 "$build/tools/cadenzo-render" "$probe" -o /dev/null >/dev/null 2>&1; then
    echo "run-demo: no sound card answers (ALSA \"default\" does not open); playing silently (CADENZO_AUDIO=null)."
    export CADENZO_AUDIO=null
  fi
  rm -f "$probe"
fi

options=()
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run-demo: no display (\$DISPLAY and \$WAYLAND_DISPLAY are empty); running offscreen, a screenshot every ${shot_seconds} s goes to $shots/."
  export QT_QPA_PLATFORM=offscreen
  mkdir -p "$shots"
  rm -f "$shots"/cadenzo-*.png
  options=(--zoom 2 --screenshot-every "$shot_seconds" --screenshot-dir "$shots" --quit-after "$run_seconds")
fi

status=0
"$build/ui/cadenzo" "${options[@]}" "$@" -- "${songs[@]}" || status=$?

if [ ${#options[@]} -gt 0 ]; then
  count=$(find "$shots" -maxdepth 1 -name 'cadenzo-*.png' | wc -l)
  if [ "$count" -eq 0 ]; then
    echo "run-demo: no screenshot was saved in $shots/." >&2
    [ "$status" -eq 0 ] && status=1
  else
    echo "run-demo: $count screenshots in $shots/."
  fi
fi
exit "$status"
