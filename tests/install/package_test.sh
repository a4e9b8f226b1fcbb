#!/usr/bin/env bash
# The Debian package, installed into a scratch root and used there:
#
#   package_test.sh BUILD_DIR PROBE_PLUGIN
#
# Makes the .deb from BUILD_DIR with CPack, installs it with `apt-get install ./deb` into
# a copy-on-write chroot of this machine (an overlay over / in a mount namespace of its
# own, dropped afterwards: the machine itself is never changed), and runs the capability
# test against the installed program there: its postinst gave the probe helper
# /usr/lib/reruza/reruza-probe cap_net_raw+p and /usr/bin/reruza nothing; as nobody, ICMP
# datagram sockets closed, the program pings and traces 127.0.0.1 through the helper and
# holds no capability and no raw socket once its window is up.
#
# Exit code 0: passed; 1: failed; 77 (ctest's SKIP_RETURN_CODE): root, a tool or overlay
# mounts are missing.

set -u
export PATH="$PATH:/usr/sbin:/sbin"
build=${1:?build dir}
plugin=${2:?probe plugin}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
capability_test=$here/../net/privilege/capability_test.sh

skip() {
    echo "SKIP: package test: $1"
    exit 77
}
[[ $(id -u) -eq 0 ]] || skip "needs root for a mount namespace and a chroot (uid $(id -u))"
for tool in cpack dpkg-deb apt-get unshare chroot mount setcap; do
    command -v "$tool" >/dev/null 2>&1 || skip "the $tool command is missing"
done

scratch=$(mktemp -d /tmp/reruza-package.XXXXXX)
trap 'rm -rf "$scratch"' EXIT

if ! (cd "$build" && cpack -G DEB -B "$scratch/deb") >"$scratch/cpack.log" 2>&1; then
    cat "$scratch/cpack.log"
    echo "FAIL: cpack could not make the package"
    exit 1
fi
deb=$(ls "$scratch"/deb/reruza_*.deb 2>/dev/null | head -n 1)
[[ -n $deb ]] || { echo "FAIL: cpack made no reruza_*.deb"; exit 1; }
echo "== $(basename "$deb")"
dpkg-deb -f "$deb" Package Version Depends Recommends

# Everything below runs in a mount namespace: its mounts vanish with it.
unshare -m --propagation private bash -s "$scratch" "$deb" "$plugin" "$capability_test" <<'INNER'
set -u
scratch=$1 deb=$2 plugin=$3 capability_test=$4
root=$scratch/layers/root
mkdir -p "$scratch/layers"
mount -t tmpfs tmpfs "$scratch/layers" || exit 77
mkdir "$scratch/layers/upper" "$scratch/layers/work" "$root"
if ! mount -t overlay overlay \
    -o "lowerdir=/,upperdir=$scratch/layers/upper,workdir=$scratch/layers/work" "$root"; then
    echo "SKIP: package test: overlay mounts over / are not possible here"
    exit 77
fi
for fs in proc dev sys; do
    mount --rbind "/$fs" "$root/$fs"
done
mount -t tmpfs tmpfs "$root/tmp"
mkdir "$root/tmp/test"
cp "$deb" "$plugin" "$capability_test" "$root/tmp/test/"

# No package is downloaded: the proxy on loopback's discard port refuses any attempt.
if ! chroot "$root" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q \
    -o Acquire::http::Proxy=http://127.0.0.1:9 "/tmp/test/$(basename "$deb")"; then
    echo "FAIL: apt-get could not install the package"
    exit 1
fi
chroot "$root" bash "/tmp/test/$(basename "$capability_test")" --installed \
    /usr/bin/reruza "/tmp/test/$(basename "$plugin")"
INNER
rc=$?
if [[ $rc -eq 0 ]]; then
    echo "package test: passed"
elif [[ $rc -ne 77 ]]; then
    echo "package test: failed"
fi
exit $rc
