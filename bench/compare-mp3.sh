#!/usr/bin/env bash
# CPU time of decoding a five-minute 128 kbit/s stereo MP3: cadenzo-render
# (equalizer off, equalizer on, every effect on) against the plain libmad loop
# (mad_plain), madplay and mpg123. Each is run three times and the best
# user+system time is kept; the ratio is to mad_plain.
# Usage: bench/compare-mp3.sh [BUILD_FOLDER]   (default: build; needs the
# targets cadenzo-render and mad_plain built there)
# The MP3 is made once with sox and lame and kept in $CADENZO_BENCH_CACHE
# (default ${XDG_CACHE_HOME:-~/.cache}/cadenzo-bench).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build}")
cache=${CADENZO_BENCH_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/cadenzo-bench}
mp3=$cache/chords-300s-128k-stereo.mp3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

make_mp3() {
  for tool in sox lame; do
    command -v "$tool" >/dev/null || { echo "compare-mp3: $tool is needed to make the test file" >&2; exit 1; }
  done
  mkdir -p "$cache"
  # Four plucked triads of two seconds each, looped to five minutes, over
  # quiet pink noise; the right channel a little later for some width.
  local chords=("261.63 329.63 392.00" "220.00 261.63 329.63" "174.61 220.00 261.63" "196.00 246.94 293.66")
  local parts=() i=0 a b c
  for chord in "${chords[@]}"; do
    read -r a b c <<<"$chord"
    sox -n -r 44100 -c 1 -b 16 "$work/chord$i.wav" synth 2 pluck "$a" pluck mix "$b" pluck mix "$c" vol 0.3
    parts+=("$work/chord$i.wav")
    i=$((i + 1))
  done
  sox "${parts[@]}" "$work/loop.wav"
  sox "$work/loop.wav" "$work/chords.wav" repeat 37 trim 0 300
  sox -n -r 44100 -c 1 -b 16 "$work/noise.wav" synth 300 pinknoise vol 0.05
  sox -m "$work/chords.wav" "$work/noise.wav" "$work/mono.wav"
  sox "$work/mono.wav" "$work/stereo.wav" remix 1 1 delay 0 0.013 trim 0 300
  lame --quiet --cbr -b 128 "$work/stereo.wav" "$work/out.mp3"
  mv "$work/out.mp3" "$mp3"
  rm -f "$work"/*.wav
}

[ -s "$mp3" ] || make_mp3

# best_cpu COMMAND...: prints the best user+system seconds of three runs, or
# "failed: REASON" when the command does not succeed.
best_cpu() {
  local best="" run times
  for run in 1 2 3; do
    if ! /usr/bin/time -f '%U %S' -o "$work/time" "$@" >/dev/null 2>"$work/err"; then
      local reason
      reason=$(grep -v '^Command exited' "$work/err" | head -n 1)
      echo "failed: ${reason:-exit status $(tail -n 1 "$work/time")}"
      return
    fi
    times=$(tail -n 1 "$work/time")
    best=$(awk -v t="$times" -v b="$best" 'BEGIN { split(t, p, " "); s = p[1] + p[2]; if (b == "" || s < b) b = s; print b }')
  done
  echo "$best"
}

eq="1,31,25,31,31,31,31,31,31,31,31,31"
render=$build/tools/cadenzo-render
plain=$build/bench/mad_plain
export CADENZO_HOME=$work/home  # never the user's own settings
mkdir -p "$CADENZO_HOME"

names=("cadenzo-render, equalizer off" "cadenzo-render, equalizer on" "cadenzo-render, all effects"
       "mad_plain" "madplay" "mpg123")
results=()
results+=("$(best_cpu "$render" "$mp3" -o "$work/x.wav")")
results+=("$(best_cpu "$render" "$mp3" -o "$work/x.wav" --eq "$eq")")
results+=("$(best_cpu "$render" "$mp3" -o "$work/x.wav" --eq "$eq" --bass 10 --reverb 1,100,20 --echo 1,100,20 \
  --surround 1,25 --chorus 1,50)")
results+=("$(best_cpu "$plain" "$mp3")")
if command -v madplay >/dev/null; then
  results+=("$(best_cpu madplay -q -o wave:/dev/null "$mp3")")
else
  results+=("failed: madplay not installed")
fi
if command -v mpg123 >/dev/null; then
  results+=("$(best_cpu mpg123 -q -w /dev/null "$mp3")")
else
  results+=("failed: mpg123 not installed")
fi

echo "Decoding $mp3 (300 s, 128 kbit/s stereo); best CPU time of 3 runs"
printf '%-32s %10s %10s\n' "decoder" "CPU s" "x plain"
reference=${results[3]}
for i in "${!names[@]}"; do
  r=${results[$i]}
  if [[ $r == failed:* ]]; then
    printf '%-32s %s\n' "${names[$i]}" "$r"
  elif [[ $reference == failed:* ]]; then
    printf '%-32s %10.2f %10s\n' "${names[$i]}" "$r" "-"
  else
    printf '%-32s %10.2f %10s\n' "${names[$i]}" "$r" "$(awk -v a="$r" -v b="$reference" \
      'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }')"
  fi
done
