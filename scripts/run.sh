#!/usr/bin/env bash
# Installs what is missing, builds an optimised ReRuza in build/release and starts it.
# Arguments are passed to the program.

set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

bash scripts/deps.sh
cmake -S . -B build/release -G Ninja \
    -DCMAKE_BUILD_TYPE=Release -DRERUZA_SANITIZE=OFF \
    -DRERUZA_BUILD_TESTS=OFF -DRERUZA_BUILD_BENCH=OFF
cmake --build build/release -j2

if [[ -z ${DISPLAY:-}${WAYLAND_DISPLAY:-}${QT_QPA_PLATFORM:-} ]]; then
    echo "run.sh: no display; on a machine without one: xvfb-run -a bash scripts/run.sh" >&2
fi
exec build/release/ui/reruza "$@"
