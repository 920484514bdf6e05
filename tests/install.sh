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
usr/share/games/swingby/fields/figure8.field
usr/share/games/swingby/fields/orbit.field
usr/share/games/swingby/fields/slingshot.field
usr/share/games/swingby/fields/twenty.field
usr/share/icons/hicolor/128x128/apps/swingby.png
usr/share/icons/hicolor/256x256/apps/swingby.png
usr/share/icons/hicolor/64x64/apps/swingby.png
usr/share/lintian/overrides/swingby
usr/share/man/man6/swingby.6.gz
usr/share/metainfo/org.swingby.swingby.metainfo.xml
usr/share/mime/packages/swingby.xml"
actual=$(cd "$stage" && find . -type f | sed 's|^\./||' | sort)
[ "$actual" = "$expected" ] || fail "installed files:"$'\n'"$actual"
[ -x "$stage/usr/games/swingby" ] || fail "the program is not executable"
for size in 64 128 256; do
    file "$stage/usr/share/icons/hicolor/${size}x${size}/apps/swingby.png" 2>/dev/null | grep -q "$size x $size" ||
        fail "the icon is not a ${size}x$size PNG"
done

# The installed program finds its gallery.
(cd "$work" && printf 'Lfigure8.field\nS' | SWINGBY_VIDEO=headless SWINGBY_STEPS_PER_KEY=0 \
    "$stage/usr/games/swingby" >/dev/null && cmp -s orbsnapA "$stage/usr/share/games/swingby/fields/figure8.field") ||
    fail "the installed program does not load figure8.field from its gallery"

# The field type: the save series and *.field, opened by the program.
if command -v update-mime-database >/dev/null; then
    mkdir -p "$work/mime/packages" "$work/xdg/applications"
    cp "$stage/usr/share/mime/packages/swingby.xml" "$work/mime/packages/"
    cp "$stage/usr/share/applications/swingby.desktop" "$work/xdg/applications/"
    update-mime-database "$work/mime" >/dev/null 2>&1 || fail "update-mime-database"
    grep -q '^50:application/x-swingby-field:orbsnap\*:cs$' "$work/mime/globs2" || fail "no glob for orbsnap*"
    grep -q '^50:application/x-swingby-field:\*\.field$' "$work/mime/globs2" || fail "no glob for *.field"
    # xdg-mime asks GLib's gio, where it is there.
    if command -v xdg-mime >/dev/null && command -v gio >/dev/null; then
        cp "$stage/usr/share/games/swingby/fields/orbit.field" "$work/orbsnapB"
        cp "$stage/usr/share/games/swingby/fields/orbit.field" "$work/x.field"
        for f in orbsnapB x.field; do
            type=$(XDG_CURRENT_DESKTOP=GNOME XDG_DATA_HOME="$work" XDG_DATA_DIRS="$work" \
                xdg-mime query filetype "$work/$f" 2>/dev/null)
            [ "$type" = application/x-swingby-field ] || fail "$f is of type '$type'"
        done
    else
        echo "skipped: xdg-mime's look at the type (no xdg-mime or gio)"
    fi
else
    echo "skipped: the MIME check (no update-mime-database)"
fi

desktop-file-validate "$stage/usr/share/applications/swingby.desktop" || fail "desktop-file-validate"
desktop="$stage/usr/share/applications/swingby.desktop"
grep -qx 'Categories=Game;Simulation;' "$desktop" || fail "Categories"
grep -qx 'MimeType=application/x-swingby-field;' "$desktop" || fail "MimeType"
grep -qx 'Exec=env SWINGBY_FIELD=%f swingby' "$desktop" || fail "a field file is not opened"
grep -qx 'Exec=env SWINGBY_SPEED=2000 swingby' "$desktop" || fail "no slow action"
grep -qx 'Exec=swingby 20' "$desktop" || fail "no action for twenty planets"
appstreamcli validate --no-net "$stage/usr/share/metainfo/org.swingby.swingby.metainfo.xml" >"$work/as.log" 2>&1 ||
    { cat "$work/as.log"; fail "appstreamcli validate"; }
grep -q '<launchable type="desktop-id">swingby.desktop</launchable>' \
    "$stage/usr/share/metainfo/org.swingby.swingby.metainfo.xml" || fail "metainfo does not name the desktop file"

warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$stage/usr/share/man/man6/swingby.6.gz" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "man page warnings: $warnings"
rendered=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$stage/usr/share/man/man6/swingby.6.gz" 2>/dev/null)
for word in SYNOPSIS SWINGBY_VIDEO SWINGBY_STEPS_PER_KEY SWINGBY_SCREENSHOT SWINGBY_SEED SWINGBY_SPEED \
    SWINGBY_SCALE SWINGBY_STATS SWINGBY_FIELD SWINGBY_FRAMES orbsnapA "Load what file?" 255 EXAMPLES \
    orbit.field slingshot.field figure8.field twenty.field; do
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
    lintian --pedantic --fail-on error "$deb" >"$work/lintian.log" 2>&1 || { cat "$work/lintian.log"; fail "lintian"; }
    grep '^E:' "$work/lintian.log" && fail "lintian errors"
    grep -E '^(W|I|P):' "$work/lintian.log" && fail "lintian --pedantic is not content"
fi

if [ "$failures" != 0 ]; then
    echo "$failures failures"
    exit 1
fi
echo "the install and the package are in order"
