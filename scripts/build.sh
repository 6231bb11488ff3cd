#!/usr/bin/env bash
# Configures and builds everything into build/. Warnings are errors when CI is set.
set -euo pipefail
cd "$(dirname "$0")/.."
WERROR=OFF
if [ -n "${CI:-}" ]; then WERROR=ON; fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDUSKRUN_WERROR="$WERROR" "$@"
cmake --build build
