#!/usr/bin/env bash
# Installs what is missing, builds an optimised ReRuza in build/release and starts it.
# Arguments are passed to the program.
#
# Installing and building need root; the window never runs as root. The script gives the
# build's probe helper, lib/reruza/reruza-probe, the permitted raw-socket capability
# (cap_net_raw+p, which the helper raises only to open its ICMP sockets and then drops
# with every other capability) and the program none, and starts ReRuza as the user who
# called sudo or, for a plain root login, as the unprivileged user "reruza" it makes for
# that.

set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
export PATH="$PATH:/usr/local/sbin:/usr/sbin:/sbin"

program=build/release/ui/reruza
# Where the program looks for it: ../lib/reruza/ from its own folder.
helper=build/release/lib/reruza/reruza-probe

# give_capabilities PROGRAM HELPER: the helper alone, permitted only, never +ep (see the
# README's "ICMP permissions"); a capability a program copy was given before goes.
give_capabilities() {
    command -v setcap >/dev/null 2>&1 || {
        echo "run.sh: setcap is missing; ping needs ping_group_range then" >&2
        return 0
    }
    [[ -z $(getcap "$1" 2>/dev/null) ]] || setcap -r "$1"
    setcap cap_net_raw+p "$2" || echo "run.sh: setcap failed; ping needs ping_group_range then" >&2
}

if [[ $(id -u) -eq 0 ]]; then
    bash scripts/deps.sh
    cmake -S . -B build/release -G Ninja \
        -DCMAKE_BUILD_TYPE=Release -DRERUZA_SANITIZE=OFF \
        -DRERUZA_BUILD_TESTS=OFF -DRERUZA_BUILD_BENCH=OFF
    cmake --build build/release -j2
    give_capabilities "$program" "$helper"
elif [[ ! -x $program ]]; then
    echo "run.sh: $program is not built yet; run this script through sudo first" >&2
    exit 1
fi

if [[ -z ${DISPLAY:-}${WAYLAND_DISPLAY:-}${QT_QPA_PLATFORM:-} ]]; then
    echo "run.sh: no display; on a machine without one: sudo xvfb-run -a bash scripts/run.sh" >&2
fi

[[ $(id -u) -ne 0 ]] && exec "$program" "$@"

if [[ -n ${SUDO_USER:-} && $SUDO_USER != root ]]; then
    user=$SUDO_USER
    home=$(getent passwd "$user" | cut -d: -f6)
else
    # Root without sudo (a fresh machine with only a root login): the window runs as an
    # unprivileged user of its own, made here once, from a copy of the program and its
    # helper it can reach (laid out as installed: bin/ and lib/reruza/), with its settings
    # and log in that user's home.
    user=reruza
    home=/var/lib/reruza
    if ! id -u "$user" >/dev/null 2>&1; then
        useradd --system --create-home --home-dir "$home" --shell /usr/sbin/nologin "$user"
        echo "run.sh: made the unprivileged user '$user' to run ReRuza (never root)" >&2
    fi
    rm -f "$home/reruza" # where an earlier run.sh put the program
    install -D -o root -g root -m 755 "$program" "$home/bin/reruza"
    install -D -o root -g root -m 755 "$helper" "$home/lib/reruza/reruza-probe"
    install -D -o root -g root -m 755 "$(dirname "$program")/reruza-window" "$home/lib/reruza/reruza-window"
    program=$home/bin/reruza
    give_capabilities "$program" "$home/lib/reruza/reruza-probe"
fi
[[ $program == /* ]] || program=$PWD/$program
uid=$(id -u "$user")
if ! runuser -u "$user" -- test -x "$program"; then
    echo "run.sh: $user cannot reach $program; put the sources where $user can read them" >&2
    exit 1
fi
# env: unsetting comes before the assignments.
session=(-u XDG_RUNTIME_DIR HOME="$home" USER="$user" LOGNAME="$user")
[[ -d /run/user/$uid ]] && session+=(XDG_RUNTIME_DIR="/run/user/$uid")
# An X authority file only root can read (xvfb-run's, for one) is handed over as a copy
# the user owns.
if [[ -n ${XAUTHORITY:-} && -f $XAUTHORITY ]] && ! runuser -u "$user" -- test -r "$XAUTHORITY"; then
    authority=$(mktemp /tmp/reruza-xauth.XXXXXX)
    trap 'rm -f "$authority"' EXIT
    install -o "$user" -m 600 "$XAUTHORITY" "$authority"
    session+=(XAUTHORITY="$authority")
fi
# The user's home is the working folder when the sources are not the user's to write in
# (the default log file is made in the working folder).
runuser -u "$user" -- test -w . || cd "$home"
runuser -u "$user" -- env "${session[@]}" "$program" "$@"
