#!/usr/bin/env bash
# Makes the demo songs in demo/: a tune synthesized with sox, lyric lines
# spoken by espeak-ng and mixed in on the bar lines, encoded with lame (MP3)
# and oggenc (Ogg Vorbis), and beside each song its LRC file. Every LRC time
# is measured from the voice track that goes into the mix, so the lyrics are
# exactly in time; each line carries its translation after a backquote (the
# comparison text).
#
#   bash scripts/make-demo.sh [OUTPUT_FOLDER]     (default: demo/)
#
# Needs sox, espeak-ng, lame and vorbis-tools (scripts/setup.sh installs them).
set -euo pipefail
cd "$(dirname "$0")/.."

out=${1:-demo}
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

rate=44100
# Repeatable runs: sox's noise and dither from a fixed seed, a fixed Ogg serial.
export SOX_OPTS="-R"
synth() { sox -q -n -r "$rate" -c 1 -b 16 "$@"; }

# Tempo: 100 beats a minute in 4/4, so a beat is 0.6 s and a bar 2.4 s.
beat=0.6
eighth=0.3
bar=2.4

# One eighth note of the plucked arpeggio.
pluck() { synth "$1" synth "$eighth" pluck "$2" fade q 0.003 "$eighth" 0.2 vol 0.35; }

# Drums for one bar: kick on 1 and 3, snare on 2 and 4, hi-hat on the off-beats.
make_drums() {
  local d=$work/drums
  mkdir -p "$d"
  synth "$d/kick.wav" synth "$eighth" sine 120:40 fade q 0.002 "$eighth" 0.25 vol 0.6
  synth "$d/snare.wav" synth "$eighth" whitenoise vol 0.25 lowpass 4000 highpass 300 fade q 0.001 0.18 0.16 pad 0 0.12
  synth "$d/hat.wav" synth 0.05 whitenoise vol 0.15 highpass 7000 fade q 0.001 0.05 0.04 pad 0 0.25
  sox "$d/kick.wav" "$d/hat.wav" "$d/snare.wav" "$d/hat.wav" \
      "$d/kick.wav" "$d/hat.wav" "$d/snare.wav" "$d/hat.wav" "$work/drums.wav"
  # The last bar: one kick, then the chord rings out.
  sox "$d/kick.wav" "$work/drums-end.wav" pad 0 "$(echo "$bar - $eighth" | bc)"
}

# make_bar NAME BASS "PAD NOTES" "EIGHT ARPEGGIO NOTES" ["FOUR LEAD NOTES"|-] [end]
make_bar() {
  local name=$1 bass=$2 pad=$3 arp=$4 lead=${5:--} end=${6:-}
  local d=$work/bar-$name
  [ -f "$work/$name.wav" ] && return 0
  mkdir -p "$d"
  local i=0 files=() n
  for n in $arp; do
    pluck "$d/a$i.wav" "$n"
    files+=("$d/a$i.wav")
    i=$((i + 1))
  done
  sox "${files[@]}" "$d/arp.wav"
  local tones=()
  for n in $pad; do tones+=(sine "$n"); done
  sox -q -n -r "$rate" -b 16 "$d/pad.wav" synth "$bar" "${tones[@]}" remix - \
      fade q 0.2 "$bar" 0.3 vol 0.08
  synth "$d/bass.wav" synth "$(echo "$beat * 2" | bc)" pluck "$bass" fade q 0.005 1.2 0.4 vol 0.5 repeat 1
  local parts=("$d/arp.wav" "$d/pad.wav" "$d/bass.wav")
  if [ "$lead" != "-" ]; then
    i=0
    files=()
    for n in $lead; do
      synth "$d/l$i.wav" synth "$beat" triangle "$n" fade q 0.01 "$beat" 0.3 vol 0.25
      files+=("$d/l$i.wav")
      i=$((i + 1))
    done
    sox "${files[@]}" "$d/lead.wav"
    parts+=("$d/lead.wav")
  fi
  if [ "$end" = end ]; then
    parts+=("$work/drums-end.wav")
  else
    parts+=("$work/drums.wav")
  fi
  local mix=()
  for n in "${parts[@]}"; do mix+=(-v 0.5 "$n"); done
  sox -q -m "${mix[@]}" "$work/$name.wav" trim 0 "$bar"
  if [ "$end" = end ]; then
    sox "$work/$name.wav" "$work/$name-f.wav" fade q 0 "$bar" 1.6
    mv "$work/$name-f.wav" "$work/$name.wav"
  fi
}

# Chords: bass note, pad triad, arpeggio of eight eighths.
chord() {
  case $1 in
    C)  echo "C2|C3 E3 G3|C4 G4 C5 G4 E4 G4 C5 G4" ;;
    G)  echo "G2|G2 B2 D3|B3 D4 G4 D4 B3 D4 G4 D4" ;;
    Am) echo "A2|A2 C3 E3|A3 E4 A4 E4 C4 E4 A4 E4" ;;
    F)  echo "F2|F2 A2 C3|A3 C4 F4 C4 A3 C4 F4 C4" ;;
    Em) echo "E2|E2 G2 B2|G3 B3 E4 B3 G3 B3 E4 B3" ;;
    *)  echo "make-demo: unknown chord $1" >&2; exit 1 ;;
  esac
}

# music OUT "CHORD[:LEAD NOTES][:end] ..." - one word per bar.
music() {
  local outfile=$1 bars=() chord_bar ch lead end bass pad arp name k=0
  for chord_bar in $2; do
    IFS=: read -r ch lead end <<<"$chord_bar"
    lead=${lead:--}
    IFS='|' read -r bass pad arp <<<"$(chord "$ch")"
    name="b$k"
    make_bar "$name" "$bass" "$pad" "$arp" "${lead//_/ }" "$end"
    bars+=("$work/$name.wav")
    k=$((k + 1))
  done
  sox "${bars[@]}" "$outfile"
}

# Onset of the voice at or after FROM seconds in a voice track: the first
# sample above 1% of full scale.
onset() {
  local track=$1 from=$2 rest
  rest=$(sox "$track" -n trim "$from" 3 silence 1 0.002 1% stat 2>&1 | awk '/^Length/ {print $3}')
  echo "$from + 3 - $rest" | bc -l
}

# LRC time tag [mm:ss.xx] for SECONDS, rounded down to the hundredth so the
# line shows no later than its first word.
lrc_time() {
  awk -v t="$1" 'BEGIN { cs = int(t * 100 + 1e-6); printf "[%02d:%05.2f]", int(cs / 6000), (cs % 6000) / 100 }'
}

# song BASENAME VOICE SPEED FIRST_BAR "BAR PLAN" LYRICS_FILE TITLE FORMAT
# Line i of LYRICS_FILE ("lyric`comparison") starts on bar FIRST_BAR + 2i.
song() {
  local base=$1 voice=$2 speed=$3 first=$4 plan=$5 lyrics=$6 title=$7 format=$8
  local d=$work/$base
  mkdir -p "$d"
  music "$d/music.wav" "$plan"
  local total
  total=$(soxi -D "$d/music.wav")

  # Voice track: each spoken line, leading silence cut, placed on its bar.
  local i=0 line text starts=() voices=()
  while IFS= read -r line; do
    [ -z "$line" ] && continue
    text=${line%%\`*}
    espeak-ng -v "$voice" -s "$speed" -w "$d/v$i-raw.wav" "$text"
    local start
    start=$(echo "($first - 1 + 2 * $i) * $bar" | bc -l)
    sox "$d/v$i-raw.wav" -r "$rate" -b 16 "$d/v$i.wav" silence 1 0.002 1% reverb 20 50 40 pad "$start"
    starts+=("$start")
    voices+=(-v 1 "$d/v$i.wav")
    i=$((i + 1))
  done <"$lyrics"
  # A silent track as long as the music sets the voice track's length.
  synth "$d/silence.wav" trim 0 "$total"
  sox -q -m -v 1 "$d/silence.wav" "${voices[@]}" "$d/voice.wav" trim 0 "$total"

  sox -q -m -v 0.3 "$d/music.wav" -v 1 "$d/voice.wav" "$d/mix.wav" norm -1

  # The LRC: header, then each line at the onset measured in the voice track.
  {
    printf '[ti:%s]\n[ar:Cadenzo]\n[al:Cadenzo Demo]\n[by:scripts/make-demo.sh]\n' "$title"
    i=0
    while IFS= read -r line; do
      [ -z "$line" ] && continue
      local from t
      from=$(echo "${starts[$i]} - 0.2" | bc -l)
      t=$(onset "$d/voice.wav" "$from")
      printf '%s%s\n' "$(lrc_time "$t")" "$line"
      i=$((i + 1))
    done <"$lyrics"
  } >"$out/$base.lrc"

  case $format in
    mp3) lame --quiet -m m -b 48 --tt "$title" --ta Cadenzo --tl "Cadenzo Demo" --add-id3v2 \
           "$d/mix.wav" "$out/$base.mp3" ;;
    ogg) oggenc --quiet --serial 1 -q 0 -t "$title" -a Cadenzo -l "Cadenzo Demo" -o "$out/$base.ogg" "$d/mix.wav" ;;
  esac
  echo "make-demo: $out/$base.$format ($(printf '%.1f' "$total") s) and $out/$base.lrc"
}

make_drums

# English, with Chinese comparison texts: two bars of intro, eight lines of
# two bars each, two bars of ending.
cat >"$work/en.txt" <<'EOF'
Here comes a little song`这是一首小小的歌
made of chords and words.`由和弦与歌词组成。
Every line you hear`你听到的每一句
lights up on the screen.`都会在屏幕上亮起。
Press Action to pause,`按确认键暂停，
press it again to play.`再按一次继续播放。
Sing along with Cadenzo,`和 Cadenzo 一起唱，
line by line, in time.`一句一句，准确合拍。
EOF
song follow-the-lines en-us 150 3 \
  "C:E5_D5_C5_G4 G:D5_B4_G4_B4 C G Am F C G Am F C G Am F C G Am F G:D5_B4_D5_F5 C:E5_C5_G4_C5:end" \
  "$work/en.txt" "Follow the Lines" mp3

# Mandarin, with English comparison texts: two bars of intro, six lines, two
# bars of ending.
cat >"$work/zh.txt" <<'EOF'
月亮慢慢升起来`The moon is slowly rising
小河轻轻唱着歌`the little river softly sings.
每一句歌词`Every line of the song
都在屏幕上发光`shines on the screen.
跟着音乐一起唱`Sing along with the music,
一句一句不会错`line by line, never wrong.
EOF
song moon-song cmn 140 3 \
  "Am:A4_C5_E5_C5 F:A4_C5_F5_C5 Am F C G Am F C G Am F C G Em:B4_G4_E4_G4 Am:A4_E4_C4_A4:end" \
  "$work/zh.txt" "月亮之歌" ogg
