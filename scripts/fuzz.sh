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
logs=$(mktemp -d)
pids=()
for t in $targets; do
  name=$(basename "$t")
  corpus="$logs/$name.corpus"
  mkdir -p "$corpus"
  # Seed with the committed fixtures so the run starts from real files.
  [ -d "tests/fixtures/fuzz/$name" ] && cp -r "tests/fixtures/fuzz/$name/." "$corpus/"
  "$t" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -print_final_stats=0 \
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
