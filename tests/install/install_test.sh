#!/usr/bin/env bash
# `cmake --install` of a built tree into a scratch folder, and what it installed checked:
#
#   install_test.sh BUILD_DIR
#
# The program, its probe helper beside it (lib/reruza/, where the program looks), the
# desktop entry, the icon in every fixed size of the hicolor theme, the AppStream metainfo
# and the manual page; the desktop entry and the metainfo through their validators
# (desktop-file-validate, appstreamcli) where installed, a SKIP line otherwise. Run as
# root, the install gives the helper cap_net_raw+p, and no other file may carry a
# capability. The scratch folder is removed afterwards.

set -u
build=${1:?build dir}

scratch=$(mktemp -d /tmp/reruza-install.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
prefix=/usr

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

if ! DESTDIR=$scratch cmake --install "$build" --prefix "$prefix" >"$scratch.log" 2>&1; then
    cat "$scratch.log"
    rm -f "$scratch.log"
    echo "FAIL: cmake --install failed"
    exit 1
fi
rm -f "$scratch.log"
root=$scratch$prefix

[[ -x $root/bin/reruza ]] || fail "bin/reruza is missing or not executable"
[[ -x $root/lib/reruza/reruza-window ]] || fail "lib/reruza/reruza-window (the window program) is missing"
helper=$root/lib/reruza/reruza-probe
[[ -x $helper ]] || fail "lib/reruza/reruza-probe is missing or not executable"

# "FILE CAPS" lines of every installed file that carries a capability.
export PATH="$PATH:/usr/sbin:/sbin"
if [[ $(id -u) -ne 0 ]]; then
    echo "SKIP: the capabilities are set by an install as root (uid $(id -u))"
elif ! command -v getcap >/dev/null 2>&1; then
    echo "SKIP: getcap is not installed (Debian: libcap2-bin); the capabilities are not checked"
else
    capabilities=$(getcap -r "$root" 2>/dev/null)
    echo "capabilities: ${capabilities:-none}"
    [[ $(getcap "$helper" 2>/dev/null) == "$helper cap_net_raw=p" ]] ||
        fail "the helper does not carry exactly cap_net_raw=p: $(getcap "$helper" 2>&1)"
    others=$(grep -v "^$helper " <<<"$capabilities")
    [[ -z $others ]] || fail "files besides the helper carry capabilities: $others"
fi
desktop=$root/share/applications/reruza.desktop
metainfo=$root/share/metainfo/example.ondrel.ReRuza.metainfo.xml
manual=$root/share/man/man1/reruza.1
for file in "$desktop" "$metainfo" "$manual"; do
    [[ -f $file ]] || fail "${file#"$root"/} is missing"
done

# Every icon is a PNG of its folder's size: width and height are the IHDR's first two
# 32-bit big-endian numbers, at byte 16.
for size in 16 24 32 48 64 128 256; do
    icon=$root/share/icons/hicolor/${size}x${size}/apps/reruza.png
    if [[ ! -f $icon ]]; then
        fail "the ${size}x${size} icon is missing"
        continue
    fi
    read -r signature < <(od -An -tx1 -N8 "$icon" | tr -d ' ')
    read -r width height < <(od -An -tu1 -j16 -N8 "$icon" |
        awk '{ print $1*16777216 + $2*65536 + $3*256 + $4, $5*16777216 + $6*65536 + $7*256 + $8 }')
    [[ $signature == 89504e470d0a1a0a ]] || fail "the ${size}x${size} icon is not a PNG"
    [[ $width == "$size" && $height == "$size" ]] ||
        fail "the ${size}x${size} icon is ${width}x${height}"
done

# The desktop entry names what was installed.
grep -qx 'Exec=reruza' "$desktop" || fail "the desktop entry does not start reruza"
grep -qx 'Icon=reruza' "$desktop" || fail "the desktop entry does not name the reruza icon"
grep -q '<launchable type="desktop-id">reruza.desktop</launchable>' "$metainfo" ||
    fail "the metainfo does not launch reruza.desktop"

if command -v desktop-file-validate >/dev/null 2>&1; then
    desktop-file-validate "$desktop" || fail "desktop-file-validate refused the desktop entry"
else
    echo "SKIP: desktop-file-validate is not installed (Debian: desktop-file-utils)"
fi
if command -v appstreamcli >/dev/null 2>&1; then
    appstreamcli validate --no-net "$metainfo" || fail "appstreamcli refused the metainfo"
else
    echo "SKIP: appstreamcli is not installed (Debian: appstream)"
fi
if command -v groff >/dev/null 2>&1; then
    warnings=$(groff -man -ww -z "$manual" 2>&1)
    [[ -z $warnings ]] || fail "groff warns about the manual page: $warnings"
else
    echo "SKIP: groff is not installed; the manual page is not checked"
fi

if [[ $failures -ne 0 ]]; then
    echo "install test: $failures failure(s)"
    exit 1
fi
echo "install test: passed"
