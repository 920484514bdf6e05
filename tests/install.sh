#!/bin/bash
# The installed layout, its desktop entry, metainfo and man page, and the
# Debian package built from it.
#   install.sh BUILD_DIR
set -u
build=$1
for tool in desktop-file-validate appstreamcli man lintian dpkg-deb dpkg-shlibdeps cpack; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is not installed (make test installs it)"
        exit 77
    fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

stage="$work/stage"
DESTDIR="$stage" cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1 ||
    { cat "$work/install.log"; fail "cmake --install"; }

expected="usr/games/swingby
usr/share/applications/swingby.desktop
usr/share/doc/swingby/changelog.gz
usr/share/doc/swingby/copyright
usr/share/icons/hicolor/64x64/apps/swingby.png
usr/share/man/man6/swingby.6.gz
usr/share/metainfo/org.swingby.swingby.metainfo.xml"
actual=$(cd "$stage" && find . -type f | sed 's|^\./||' | sort)
[ "$actual" = "$expected" ] || fail "installed files:"$'\n'"$actual"
[ -x "$stage/usr/games/swingby" ] || fail "the program is not executable"
file "$stage/usr/share/icons/hicolor/64x64/apps/swingby.png" 2>/dev/null | grep -q '64 x 64' ||
    fail "the icon is not a 64x64 PNG"

desktop-file-validate "$stage/usr/share/applications/swingby.desktop" || fail "desktop-file-validate"
grep -qx 'Categories=Game;Simulation;' "$stage/usr/share/applications/swingby.desktop" || fail "Categories"
appstreamcli validate --no-net "$stage/usr/share/metainfo/org.swingby.swingby.metainfo.xml" >"$work/as.log" 2>&1 ||
    { cat "$work/as.log"; fail "appstreamcli validate"; }
grep -q '<launchable type="desktop-id">swingby.desktop</launchable>' \
    "$stage/usr/share/metainfo/org.swingby.swingby.metainfo.xml" || fail "metainfo does not name the desktop file"

warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$stage/usr/share/man/man6/swingby.6.gz" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "man page warnings: $warnings"
rendered=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$stage/usr/share/man/man6/swingby.6.gz" 2>/dev/null)
for word in SYNOPSIS SWINGBY_VIDEO SWINGBY_STEPS_PER_KEY SWINGBY_SCREENSHOT SWINGBY_SEED SWINGBY_SPEED \
    SWINGBY_SCALE SWINGBY_STATS orbsnapA "Load what file?" 255 EXAMPLES; do
    grep -qF -- "$word" <<<"$rendered" || fail "the man page does not mention $word"
done

# The package, built by CPack from the same build.
(cd "$work" && cpack --config "$build/CPackConfig.cmake" -G DEB >"$work/cpack.log" 2>&1) ||
    { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/swingby_*.deb 2>/dev/null | head -n1)
if [ -z "$deb" ]; then
    fail "no .deb"
else
    info=$(dpkg-deb --info "$deb")
    grep -q '^ Section: games$' <<<"$info" || fail "section is not games"
    grep -q '^ Depends: .*libsdl2' <<<"$info" || fail "no dependency on SDL2 from dpkg-shlibdeps"
    grep -q '^ Depends: .*libpng16' <<<"$info" || fail "no dependency on libpng from dpkg-shlibdeps"
    contents=$(dpkg-deb --contents "$deb" | awk '{print $6}' | grep -v '/$' | sed 's|^\./||' | sort)
    [ "$contents" = "$expected" ] || fail "package contents:"$'\n'"$contents"
    lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1 || { cat "$work/lintian.log"; fail "lintian"; }
    grep '^E:' "$work/lintian.log" && fail "lintian errors"
fi

if [ "$failures" != 0 ]; then
    echo "$failures failures"
    exit 1
fi
echo "the install and the package are in order"
