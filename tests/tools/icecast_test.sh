#!/usr/bin/env bash
# Plays two mounts of a private Icecast 2 server through cadenzo-render:
#   /radio.mp3  MP3 from ffmpeg (the icecast:// output) whose song title is
#               changed through the admin metadata update while it plays;
#   /radio.ogg  Ogg Vorbis whose songs are new chained logical streams with
#               their own ARTIST and TITLE comments (one ffmpeg per song,
#               all feeding one source connection).
# Each must decode to audible sound and print the station name and both titles.
#
#   icecast_test.sh CADENZO_RENDER FIXTURES_DIR
#
# Exit status: 0 passed, 1 failed, 77 skipped (icecast2 cannot be started here).
set -u

render=$1
fixtures=$2

tmp=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
  rm -rf "$tmp"
}
trap cleanup EXIT

skip() {
  echo "SKIP: $*"
  exit 77
}
fail() {
  echo "FAIL: $*"
  for log in "$tmp"/*.out "$tmp"/ice/error.log; do
    [ -f "$log" ] && { echo "--- $log"; tail -n 20 "$log"; }
  done
  exit 1
}

# Polls COMMAND... every 100 ms for up to TENTHS tenths of a second.
wait_for() {
  local tenths=$1
  shift
  for _ in $(seq "$tenths"); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

command -v icecast2 >/dev/null || skip "icecast2 is not installed (scripts/setup.sh installs it)"
for tool in ffmpeg curl od awk; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup.sh installs it)"
done

# Icecast refuses to run as root: run it as the user its package creates.
run_as=()
mkdir "$tmp/ice"
if [ "$(id -u)" -eq 0 ]; then
  id icecast2 >/dev/null 2>&1 || skip "running as root and there is no icecast2 user to run icecast2 as"
  run_as=(setpriv --reuid="$(id -u icecast2)" --regid="$(id -g icecast2)" --init-groups)
  chmod 755 "$tmp"
  chown icecast2 "$tmp/ice"
fi

# cadenzo-render keeps no settings of the user's.
export CADENZO_HOME="$tmp/home"
mkdir "$CADENZO_HOME"

source_password=src-$$-$RANDOM
admin_password=adm-$$-$RANDOM

port_free() { ! (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
icecast_up() { curl -sf "http://127.0.0.1:$port/status-json.xsl" >/dev/null; }

start_icecast() {
  cat >"$tmp/ice/icecast.xml" <<EOF
<icecast>
  <location>cadenzo test</location>
  <admin>nobody@localhost</admin>
  <limits>
    <clients>16</clients><sources>4</sources><queue-size>524288</queue-size>
    <client-timeout>30</client-timeout><header-timeout>15</header-timeout><source-timeout>10</source-timeout>
    <burst-on-connect>1</burst-on-connect><burst-size>65535</burst-size>
  </limits>
  <authentication>
    <source-password>$source_password</source-password>
    <admin-user>admin</admin-user><admin-password>$admin_password</admin-password>
  </authentication>
  <hostname>127.0.0.1</hostname>
  <listen-socket><port>$port</port><bind-address>127.0.0.1</bind-address></listen-socket>
  <fileserve>1</fileserve>
  <paths>
    <basedir>/usr/share/icecast2</basedir>
    <logdir>$tmp/ice</logdir>
    <webroot>/usr/share/icecast2/web</webroot>
    <adminroot>/usr/share/icecast2/admin</adminroot>
  </paths>
  <logging><accesslog>access.log</accesslog><errorlog>error.log</errorlog><loglevel>3</loglevel></logging>
  <security><chroot>0</chroot></security>
</icecast>
EOF
  [ ${#run_as[@]} -gt 0 ] && chown icecast2 "$tmp/ice/icecast.xml"
  "${run_as[@]}" icecast2 -c "$tmp/ice/icecast.xml" >"$tmp/ice/console.log" 2>&1 &
  icecast_pid=$!
  pids+=("$icecast_pid")
  wait_for 50 icecast_up && return 0
  kill "$icecast_pid" 2>/dev/null
  return 1
}

# A free port, tried a few times in case another process takes it first.
started=0
for _ in 1 2 3 4 5; do
  port=$((20000 + RANDOM % 40000))
  port_free "$port" || continue
  if start_icecast; then
    started=1
    break
  fi
done
[ "$started" -eq 1 ] || skip "icecast2 could not be started: $(tail -n 3 "$tmp/ice/console.log" "$tmp/ice/error.log" 2>/dev/null | tr '\n' ' ')"

mount_up() { curl -sf "http://127.0.0.1:$port/status-json.xsl" | grep -q "\"listenurl\":\"[^\"]*$1\""; }
has_line() { grep -qxF "$2" "$1"; }

# Largest absolute 16-bit sample of a WAVE file the wav backends wrote (44-byte head).
peak() { od -An -v -t d2 -j 44 "$1" | awk '{ for (i = 1; i <= NF; i++) { v = $i < 0 ? -$i : $i; if (v > m) m = v } } END { print m + 0 }'; }
check_audio() {
  local wav=$1 seconds=$2
  [ -f "$wav" ] || fail "$wav was not written"
  local bytes
  bytes=$(($(wc -c <"$wav") - 44))
  [ "$bytes" -ge $((seconds * 44100 * 2)) ] || fail "$wav holds only $bytes bytes of audio"
  [ "$(peak "$wav")" -gt 1000 ] || fail "$wav is silent"
}

set_mp3_title() {
  curl -sf -u "admin:$admin_password" \
    "http://127.0.0.1:$port/admin/metadata?mount=/radio.mp3&mode=updinfo&song=$1" >/dev/null
}

# --- MP3 mount, titles from the admin metadata update ---
ffmpeg -nostdin -hide_banner -loglevel error -re -stream_loop -1 \
  -i "$fixtures/mpeg/mpeg1-l3-cbr128-stereo-44100.mp3" -c:a copy -content_type audio/mpeg \
  -ice_name "Cadenzo Test FM" -ice_genre "Test Tones" -ice_url "http://cadenzo.example/" \
  -f mp3 "icecast://source:$source_password@127.0.0.1:$port/radio.mp3" >"$tmp/ffmpeg-mp3.out" 2>&1 &
pids+=("$!")
wait_for 50 mount_up /radio.mp3 || fail "the MP3 mount did not come up"
set_mp3_title "Morning%20Chord" || fail "the admin metadata update was refused"

env -u CADENZO_AUDIO "$render" "http://127.0.0.1:$port/radio.mp3" --seconds 7 -o "$tmp/mp3.wav" >"$tmp/mp3.out" 2>&1 &
render_pid=$!
pids+=("$render_pid")
wait_for 60 has_line "$tmp/mp3.out" "title=Morning Chord" || fail "the first MP3 title did not arrive"
set_mp3_title "Evening%20Chord" || fail "the second admin metadata update was refused"
wait "$render_pid" || fail "cadenzo-render ended with status $? on the MP3 mount"
for line in "station=Cadenzo Test FM" "genre=Test Tones" "url=http://cadenzo.example/" \
  "title=Morning Chord" "title=Evening Chord"; do
  has_line "$tmp/mp3.out" "$line" || fail "MP3 mount: no line \"$line\""
done
check_audio "$tmp/mp3.wav" 3

# --- Ogg Vorbis mount, titles from chained logical streams ---
# One ffmpeg per song writes a complete Ogg stream to the same pipe, so the
# source connection carries a chained stream. The last song only keeps the
# source connected while the listener plays. A TERM ends the song playing.
feed_ogg() {
  local song_pid=""
  trap '[ -n "$song_pid" ] && kill "$song_pid" 2>/dev/null && wait "$song_pid"; exit 0' TERM
  for title in "First Movement" "Second Movement" "Coda" "Coda"; do
    ffmpeg -nostdin -hide_banner -loglevel error -re -stream_loop 1 -i "$fixtures/vorbis/stereo-44100.ogg" \
      -map_metadata -1 -c:a libvorbis -q:a 1 -metadata artist="Cadenzo Ensemble" -metadata title="$title" -f ogg - &
    song_pid=$!
    wait "$song_pid"
  done
}
mkfifo "$tmp/ogg.fifo"
feed_ogg >"$tmp/ogg.fifo" 2>"$tmp/feed-ogg.out" &
pids+=("$!")
curl -s -T - -H "Content-Type: application/ogg" -H "Ice-Name: Cadenzo Ogg Radio" -H "Ice-Genre: Chamber" \
  -u "source:$source_password" "http://127.0.0.1:$port/radio.ogg" <"$tmp/ogg.fifo" >"$tmp/curl-ogg.out" 2>&1 &
pids+=("$!")
wait_for 50 mount_up /radio.ogg || fail "the Ogg Vorbis mount did not come up"
env -u CADENZO_AUDIO "$render" "http://127.0.0.1:$port/radio.ogg" --seconds 11 -o "$tmp/ogg.wav" >"$tmp/ogg.out" 2>&1
status=$?
[ "$status" -eq 0 ] || fail "cadenzo-render ended with status $status on the Ogg Vorbis mount"
for line in "station=Cadenzo Ogg Radio" "genre=Chamber" \
  "title=Cadenzo Ensemble - First Movement" "title=Cadenzo Ensemble - Second Movement"; do
  has_line "$tmp/ogg.out" "$line" || fail "Ogg Vorbis mount: no line \"$line\""
done
check_audio "$tmp/ogg.wav" 3

echo "PASS: both mounts played with their station and titles"
exit 0
