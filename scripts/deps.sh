#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing ReRuza need, and
# only those that are missing. Silent when everything is there.

set -euo pipefail
# dpkg refuses to work without the sbin folders in PATH, which a CI PATH may lack.
export PATH="$PATH:/usr/local/sbin:/usr/sbin:/sbin"

packages=(
    # build
    build-essential g++ cmake ninja-build pkg-config
    # Qt 6 Widgets; Qt6Gui's CMake package needs the GL headers
    qt6-base-dev qt6-base-dev-tools libgl-dev
    # the Graph pane's charts
    qt6-charts-dev
    # the probe helper raising and dropping CAP_NET_RAW; setcap to give it the capability
    libcap-dev libcap2-bin
    # tests and benchmarks
    libgtest-dev libgmock-dev libbenchmark-dev
    # network tests: namespaces, routes, sysctls, packet filter, DNS server, peers, the
    # testbed's TCP listener (python3) and the command line's JSON read back by jq
    iproute2 procps nftables dnsmasq-base iputils-ping traceroute python3 jq
    # RTF files checked with a second reader; fonts for offscreen widgets and screenshots
    unrtf fonts-dejavu-core xvfb xauth
    # real X key events for the program on the virtual X server
    xdotool
    libreoffice-writer-nogui
    # the Results pane's printed PDF read back as text
    poppler-utils
    # the installed desktop entry, AppStream metainfo and manual page checked by their
    # validators
    desktop-file-utils appstream groff-base
    # the Debian package: CPack reads the file types of the installed files and lets
    # dpkg-shlibdeps name the libraries they need
    file dpkg-dev
    # the fuzz targets: clang and its libFuzzer
    clang libclang-rt-dev
    # a sans serif with the Results font's widths where "Trebuchet MS" is missing
    fonts-liberation2
)

# One query for all; a package dpkg has never heard of is simply not listed.
declare -A installed=()
while read -r package status; do
    [[ $status == ii* ]] && installed[$package]=1
done < <(dpkg-query -W -f='${Package} ${db:Status-Abbrev}\n' "${packages[@]}" 2>/dev/null || true)
missing=()
for package in "${packages[@]}"; do
    [[ -n ${installed[$package]:-} ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -ne 0 ]]; then
    echo "deps.sh: missing packages: ${missing[*]}" >&2
    echo "deps.sh: as root: apt-get update && apt-get install -y ${missing[*]}" >&2
    exit 1
fi

echo "deps.sh: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# Another apt run (an unattended upgrade) may hold the lock for a while: wait for it.
apt_options=(-q -o DPkg::Lock::Timeout=600)
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# The log is shown only when a step fails.
if ! apt-get "${apt_options[@]}" update >"$log" 2>&1 ||
    ! apt-get "${apt_options[@]}" install -y "${missing[@]}" >>"$log" 2>&1; then
    cat "$log" >&2
    echo "deps.sh: installing the packages failed" >&2
    exit 1
fi
