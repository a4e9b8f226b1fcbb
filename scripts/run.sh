#!/usr/bin/env bash
# Installs what is missing, builds an optimised ReRuza in build/release and starts it.
# Arguments are passed to the program.
#
# Installing and building need root; the window never runs as root. Run through sudo,
# the script gives the build the permitted raw-socket capability (cap_net_raw+p, which
# the program raises only to open its ICMP sockets and then drops with every other
# capability, before Qt starts) and starts ReRuza as the user who called sudo.

set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
export PATH="$PATH:/usr/local/sbin:/usr/sbin:/sbin"

program=build/release/ui/reruza

if [[ $(id -u) -eq 0 ]]; then
    bash scripts/deps.sh
    cmake -S . -B build/release -G Ninja \
        -DCMAKE_BUILD_TYPE=Release -DRERUZA_SANITIZE=OFF \
        -DRERUZA_BUILD_TESTS=OFF -DRERUZA_BUILD_BENCH=OFF
    cmake --build build/release -j2
    # Permitted only, never effective: see the README's "ICMP permissions".
    if command -v setcap >/dev/null 2>&1; then
        setcap cap_net_raw+p "$program" || echo "run.sh: setcap failed; ping needs ping_group_range then" >&2
    fi
elif [[ ! -x $program ]]; then
    echo "run.sh: $program is not built yet; run this script through sudo first" >&2
    exit 1
fi

if [[ -z ${DISPLAY:-}${WAYLAND_DISPLAY:-}${QT_QPA_PLATFORM:-} ]]; then
    echo "run.sh: no display; on a machine without one: sudo xvfb-run -a bash scripts/run.sh" >&2
fi

[[ $(id -u) -ne 0 ]] && exec "$program" "$@"

if [[ -z ${SUDO_USER:-} || $SUDO_USER == root ]]; then
    echo "run.sh: ReRuza is built, but its window does not run as root." >&2
    echo "run.sh: start it as an ordinary user: $PWD/$program" >&2
    echo "run.sh: (or run this script with sudo from that user's session)" >&2
    exit 1
fi

user=$SUDO_USER
uid=$(id -u "$user")
if ! runuser -u "$user" -- test -x "$PWD/$program"; then
    echo "run.sh: $user cannot reach $PWD/$program; put the sources where $user can read them" >&2
    exit 1
fi
# env: unsetting comes before the assignments.
session=(-u XDG_RUNTIME_DIR HOME="$(getent passwd "$user" | cut -d: -f6)" USER="$user" LOGNAME="$user")
[[ -d /run/user/$uid ]] && session+=(XDG_RUNTIME_DIR="/run/user/$uid")
# An X authority file only root can read (xvfb-run's, for one) is handed over as a copy
# the user owns.
if [[ -n ${XAUTHORITY:-} && -f $XAUTHORITY ]] && ! runuser -u "$user" -- test -r "$XAUTHORITY"; then
    authority=$(mktemp /tmp/reruza-xauth.XXXXXX)
    trap 'rm -f "$authority"' EXIT
    install -o "$user" -m 600 "$XAUTHORITY" "$authority"
    session+=(XAUTHORITY="$authority")
fi
runuser -u "$user" -- env "${session[@]}" "$PWD/$program" "$@"
