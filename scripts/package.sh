#!/usr/bin/env bash
# Installs what is missing, builds an optimised ReRuza in build/package and makes the
# Debian package with CPack: build/package/reruza_<version>_<arch>.deb. Install it with
#   apt-get install ./build/package/reruza_*.deb
# Its postinst gives the probe helper, /usr/lib/reruza/reruza-probe, the permitted
# capability cap_net_raw+p; /usr/bin/reruza carries none.

set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

bash scripts/deps.sh
cmake -S . -B build/package -G Ninja \
    -DCMAKE_BUILD_TYPE=Release -DRERUZA_SANITIZE=OFF \
    -DRERUZA_BUILD_TESTS=OFF -DRERUZA_BUILD_BENCH=OFF
cmake --build build/package -j2
(cd build/package && cpack -G DEB)
ls build/package/reruza_*.deb
