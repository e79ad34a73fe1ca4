#!/usr/bin/env bash
# Set-up, configure, build and run every test. Exits non-zero on any failure.
# Extra arguments go to CMake (e.g. -DCADENZO_SANITIZE=thread).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

build=${CADENZO_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja "$@" >/dev/null
ninja -C "$build"
ctest --test-dir "$build" --output-on-failure --timeout 300 -j "$(nproc)" ${CADENZO_CTEST_ARGS:-}
