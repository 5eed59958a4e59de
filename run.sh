#!/usr/bin/env bash
# Builds the program (installing missing Debian packages first) and starts it.
# QM73_JOBS: how many compiler jobs run at a time; every core when unset.
set -euo pipefail
cd "$(dirname "$0")"
./tools/install-deps.sh run
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQM73_BUILD_TESTS=OFF \
      -DQM73_BUILD_BENCH=OFF
cmake --build build --target qm73 -j"${QM73_JOBS:-$(nproc)}"
exec ./build/app/qm73 "$@"
