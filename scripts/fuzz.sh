#!/usr/bin/env bash
# Builds every libFuzzer target with clang and runs each for SECONDS (default
# 60), all at once. Exits non-zero when any target finds a crash or leak.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
dir=${CADENZO_FUZZ_DIR:-build-fuzz}

CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCADENZO_FUZZ=ON >/dev/null
ninja -C "$dir"

targets=$(find "$dir/tests/fuzz" -maxdepth 1 -type f -name 'fuzz_*' -perm -u+x | sort)
[ -n "$targets" ] || { echo "fuzz: no targets" >&2; exit 1; }
# Options of single targets. Without -max_len libFuzzer keeps inputs to 4 KB
# or the largest seed; a settings file needs a couple of hundred kilobytes
# to nest keys far past the store's depth limit.
target_options() {
  case "$1" in
    fuzz_registry) echo -max_len=262144 ;;
  esac
}

logs=$(mktemp -d)
pids=()
for t in $targets; do
  name=$(basename "$t")
  corpus="$logs/$name.corpus"
  mkdir -p "$corpus"
  # Seed with the committed fixtures so the run starts from real files.
  [ -d "tests/fixtures/fuzz/$name" ] && cp -r "tests/fixtures/fuzz/$name/." "$corpus/"
  read -ra options <<<"$(target_options "$name")"
  "$t" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -print_final_stats=0 "${options[@]}" \
    -artifact_prefix="$logs/$name-" "$corpus" >"$logs/$name.log" 2>&1 &
  pids+=("$!:$name")
done
failed=0
for entry in "${pids[@]}"; do
  pid=${entry%%:*}; name=${entry#*:}
  if wait "$pid"; then
    echo "fuzz: $name: $(grep -Eo 'Done [0-9]+ runs' "$logs/$name.log" | tail -1), no finding"
  else
    echo "fuzz: $name FOUND A PROBLEM:"; tail -40 "$logs/$name.log"; failed=1
  fi
done
exit $failed
