#!/bin/bash
# The save path's tests on exFAT and FAT through FUSE, file systems with no
# links, no unnamed files and no rename flags: exfat-fuse on a loop device
# (it wants a block device when run as root) and fusefat on an image file.
#   fusefs.sh SWINGBYTESTS
# Skips (77) where FUSE, the loop devices or the tools are missing.
set -u
tests=$1
[ "$(id -u)" = 0 ] && [ -c /dev/fuse ] || exit 77
for tool in mkfs.exfat mount.exfat-fuse mkfs.vfat fusefat losetup; do
    command -v $tool >/dev/null || exit 77
done
work=$(mktemp -d)
loop=""
cleanup() {
    for m in "$work"/exfat "$work"/fat; do mountpoint -q "$m" && umount "$m"; done
    [ -n "$loop" ] && losetup -d "$loop"
    rm -rf "$work"
}
trap cleanup EXIT
mkdir "$work/exfat" "$work/fat"
truncate -s 64M "$work/exfat.img" "$work/fat.img"
mkfs.exfat -q "$work/exfat.img" >/dev/null 2>&1 || mkfs.exfat "$work/exfat.img" >/dev/null || exit 77
mkfs.vfat "$work/fat.img" >/dev/null || exit 77
loop=$(losetup -f --show "$work/exfat.img" 2>/dev/null) || exit 77
mount.exfat-fuse "$loop" "$work/exfat" >/dev/null 2>&1 || exit 77
fusefat -o rw+ "$work/fat.img" "$work/fat" >/dev/null 2>&1 || exit 77
mkdir "$work/exfat/tmp" "$work/fat/tmp"

failed=0
# Nothing taken away: the file system itself lacks what it lacks.
TMPDIR="$work/exfat/tmp" "$tests" --gtest_filter='EverySet/Capabilities.*/all' || failed=1
# fusefat mixes up its own directory when several processes write to it
# at once (the names and bytes of other files turn up), so there only the
# runs killed one after the other.
TMPDIR="$work/fat/tmp" "$tests" --gtest_filter='EverySet/Capabilities.RunsKilled*/all' || failed=1
exit $failed
