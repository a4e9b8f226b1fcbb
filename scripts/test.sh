#!/usr/bin/env bash
# Installs what is missing, builds ReRuza and its tests in build/test with AddressSanitizer
# and UndefinedBehaviorSanitizer, and runs every test with ctest. Exits non-zero on any
# failure. Arguments are passed to ctest (e.g. -R Rtf, -L net, -j2).

set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

bash scripts/deps.sh
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DRERUZA_SANITIZE=ON -DRERUZA_WERROR=ON
cmake --build build/test -j2

# Any sanitizer finding ends the test program with a failure; so does a leak. Qt 6.4's
# offscreen widgets, fonts, dialogs and tray icon leave no leak to suppress.
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export QT_QPA_PLATFORM=offscreen

# Tests write their settings and caches into a scratch home for this run, never into the
# user's own configuration.
scratch=$(mktemp -d /tmp/reruza-test.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
mkdir -m 700 "$scratch/runtime"
export XDG_CONFIG_HOME=$scratch/config XDG_DATA_HOME=$scratch/data \
    XDG_CACHE_HOME=$scratch/cache XDG_RUNTIME_DIR=$scratch/runtime

# --timeout bounds tests that set no limit of their own (a modal box nobody closes).
ctest --test-dir build/test --output-on-failure --no-tests=error --timeout 300 "$@"
