#!/bin/bash
# The installed layout, its desktop entry, metainfo and man page, and the
# Debian packages built from the source tree (twice, to compare them byte
# for byte), unless PACKAGES is "no" (the sanitized builds leave them out:
# they would only build the same packages again).
#   install.sh BUILD_DIR [PACKAGES]
set -u
build=$1
packages=${2:-yes}
source=$(cd "$(dirname "$0")/.." && pwd)
for tool in desktop-file-validate appstreamcli man lintian dpkg-deb dpkg-parsechangelog; do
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

icons="scalable/apps/swingby.svg symbolic/apps/swingby-symbolic.svg scalable/mimetypes/application-x-swingby-field.svg"
icons="$icons scalable/mimetypes/application-x-swingby-flight.svg"
for size in 16 22 24 32 48 64 128 256; do icons="$icons ${size}x$size/apps/swingby.png"; done
for size in 16 24 32 48 64 128; do
    icons="$icons ${size}x$size/mimetypes/application-x-swingby-field.png"
    icons="$icons ${size}x$size/mimetypes/application-x-swingby-flight.png"
done
expected=$({
    printf '%s\n' usr/games/swingby usr/share/applications/swingby.desktop \
        usr/share/applications/swingby-flight.desktop usr/share/doc/swingby/README.md \
        usr/share/man/man6/swingby.6.gz usr/share/metainfo/org.swingby.swingby.metainfo.xml \
        usr/share/mime/packages/swingby.xml
    for f in "$source"/data/fields/*.field; do echo "usr/share/games/swingby/fields/$(basename "$f")"; done
    for icon in $icons; do echo "usr/share/icons/hicolor/$icon"; done
} | sort)
actual=$(cd "$stage" && find . -type f | sed 's|^\./||' | sort)
[ "$actual" = "$expected" ] || fail "installed files:"$'\n'"$(diff <(echo "$expected") <(echo "$actual"))"
[ -x "$stage/usr/games/swingby" ] || fail "the program is not executable"
for icon in $icons; do
    case $icon in
    */*x*/*) size=${icon%%x*}; file "$stage/usr/share/icons/hicolor/$icon" 2>/dev/null | grep -q "$size x $size" ||
        fail "$icon is not a ${size}x$size PNG" ;;
    esac
done

# The installed program finds its gallery.
(cd "$work" && printf 'Lfigure8.field\nS' | SWINGBY_VIDEO=headless SWINGBY_STEPS_PER_KEY=0 \
    "$stage/usr/games/swingby" >/dev/null && cmp -s orbsnapA "$stage/usr/share/games/swingby/fields/figure8.field") ||
    fail "the installed program does not load figure8.field from its gallery"

# The package's autopkgtest, run against the staged program.
(cd "$source" && SWINGBY="$stage/usr/games/swingby" AUTOPKGTEST_TMP="$work/autopkgtest" sh debian/tests/headless \
    >"$work/autopkgtest.log" 2>&1) || { cat "$work/autopkgtest.log"; fail "debian/tests/headless"; }

# The field type: the save series and *.field, opened by the program.
if command -v update-mime-database >/dev/null; then
    mkdir -p "$work/mime/packages" "$work/applications"
    cp "$stage/usr/share/mime/packages/swingby.xml" "$work/mime/packages/"
    cp "$stage/usr/share/applications/"*.desktop "$work/applications/"
    update-mime-database "$work/mime" >/dev/null 2>&1 || fail "update-mime-database"
    for glob in 'application/x-swingby-field:orbsnapA:cs' 'application/x-swingby-field:orbsnapZ:cs' \
        'application/x-swingby-field:orbsnapAA:cs' 'application/x-swingby-field:orbsnapZZ:cs' \
        'application/x-swingby-field:\*\.field' 'application/x-swingby-flight:\*\.flight'; do
        grep -q "^50:$glob\$" "$work/mime/globs2" || fail "no glob $glob"
    done
    # Every name of the series, and no class that a reader could read
    # otherwise than as a range.
    [ "$(grep -c '^50:application/x-swingby-field:orbsnap[A-Z]*:cs$' "$work/mime/globs2")" = 702 ] ||
        fail "the save series is not 702 globs"
    grep -q '^[0-9]*:application/x-swingby-[a-z]*:.*[][]' "$work/mime/globs2" && fail "a glob holds a class"
    # The save series, a field and a flight by name, and names that only
    # look like the series, as two readers of the globs see them: GLib's
    # gio (which xdg-mime asks on GNOME) and File::MimeInfo's mimetype
    # (which it asks elsewhere).
    readers=""
    command -v xdg-mime >/dev/null && command -v gio >/dev/null && readers="$readers gio"
    command -v mimetype >/dev/null && readers="$readers mimeinfo"
    [ -n "$readers" ] || echo "skipped: the readers' look at the type (no xdg-mime and gio, no mimetype)"
    for reader in $readers; do
        while read -r name type; do
            cp "$stage/usr/share/games/swingby/fields/orbit.field" "$work/$name"
            if [ $reader = gio ]; then
                found=$(XDG_CURRENT_DESKTOP=GNOME XDG_DATA_HOME="$work" XDG_DATA_DIRS="$work" \
                    xdg-mime query filetype "$work/$name" 2>/dev/null)
            else
                found=$(XDG_DATA_HOME="$work" XDG_DATA_DIRS="$work" mimetype -b "$work/$name" 2>/dev/null)
            fi
            if [ "$type" = other ]; then
                case $found in application/x-swingby-*) fail "$reader: $name is of type '$found'" ;; esac
            else
                [ "$found" = "$type" ] || fail "$reader: $name is of type '$found', not $type"
            fi
        done <<'EOT'
orbsnapA application/x-swingby-field
orbsnapB application/x-swingby-field
orbsnapZ application/x-swingby-field
orbsnapAB application/x-swingby-field
orbsnapZZ application/x-swingby-field
x.field application/x-swingby-field
run.flight application/x-swingby-flight
orbsnapX.txt other
orbsnaps other
orbsnap- other
orbsnapABC other
orbsnap other
orbsnap1 other
EOT
    done
    if command -v xdg-mime >/dev/null && command -v gio >/dev/null; then
        # A double click opens each type with its entry: a field with the
        # menu's, a flight with the one that replays it.
        if command -v update-desktop-database >/dev/null; then
            update-desktop-database "$work/applications" 2>/dev/null || fail "update-desktop-database"
            while read -r type entry; do
                found=$(XDG_CURRENT_DESKTOP=GNOME XDG_DATA_HOME="$work" XDG_DATA_DIRS="$work" \
                    xdg-mime query default "$type" 2>/dev/null)
                [ "$found" = "$entry" ] || fail "$type opens with '$found', not $entry"
            done <<'EOT'
application/x-swingby-field swingby.desktop
application/x-swingby-flight swingby-flight.desktop
EOT
        else
            echo "skipped: which entry opens each type (no update-desktop-database)"
        fi
    else
        echo "skipped: which entry opens each type (no xdg-mime or gio)"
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
# A flight plays from an entry of its own, kept out of the menu.
flightdesktop="$stage/usr/share/applications/swingby-flight.desktop"
desktop-file-validate "$flightdesktop" || fail "desktop-file-validate of the flight's entry"
grep -qx 'MimeType=application/x-swingby-flight;' "$flightdesktop" || fail "the flight's entry has no MimeType"
grep -qx 'Exec=env SWINGBY_REPLAY=%f swingby' "$flightdesktop" || fail "a flight file is not played"
grep -qx 'NoDisplay=true' "$flightdesktop" || fail "the flight's entry is in the menu"
appstreamcli validate --no-net "$stage/usr/share/metainfo/org.swingby.swingby.metainfo.xml" >"$work/as.log" 2>&1 ||
    { cat "$work/as.log"; fail "appstreamcli validate"; }
for type in field flight; do
    grep -q "<mediatype>application/x-swingby-$type</mediatype>" "$stage/usr/share/metainfo/org.swingby.swingby.metainfo.xml" ||
        fail "the metainfo does not provide application/x-swingby-$type"
done
grep -q '<launchable type="desktop-id">swingby.desktop</launchable>' \
    "$stage/usr/share/metainfo/org.swingby.swingby.metainfo.xml" || fail "metainfo does not name the desktop file"

warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$stage/usr/share/man/man6/swingby.6.gz" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "man page warnings: $warnings"
rendered=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$stage/usr/share/man/man6/swingby.6.gz" 2>/dev/null)
# 80 columns, in the source and on a terminal of 80.
long=$(awk 'length > 80 { print FNR ": " $0 }' "$source/data/swingby.6")
[ -z "$long" ] || fail "man page lines over 80 columns: $long"
widest=$(LC_ALL=C.UTF-8 wc -L <<<"$rendered")
[ "$widest" -le 80 ] || fail "the man page, rendered for 80 columns, has lines of $widest"
for word in SYNOPSIS SWINGBY_VIDEO SWINGBY_STEPS_PER_KEY SWINGBY_SCREENSHOT SWINGBY_SEED SWINGBY_SPEED \
    SWINGBY_SCALE SWINGBY_STATS SWINGBY_FIELD SWINGBY_FRAMES orbsnapA "Load what file?" 255 EXAMPLES \
    /usr/share/games/swingby/fields/ --help --version; do
    grep -qF -- "$word" <<<"$rendered" || fail "the man page does not mention $word"
done
# Every setting the program reads has an entry of its own (the browser's
# backend has its own, which the page's address carries).
for setting in $(ls "$source"/src/*/*.cpp | grep -v '/web[a-z]*\.cpp$' | xargs grep -ho 'SWINGBY_[A-Z_]*"' |
    tr -d '"' | sort -u); do
    grep -qx "       $setting" <<<"$rendered" || fail "the man page has no entry for $setting"
done

# The gallery: every field is in data/gallery.tsv and the other way round,
# and the man page says of each what the table says, word for word.
# (Rendered wide, so that no word is broken at a line's end.)
flat=$(LC_ALL=C.UTF-8 MANWIDTH=2000 man -l "$stage/usr/share/man/man6/swingby.6.gz" 2>/dev/null | tr -s ' \n' '  ')
listed=""
while IFS=$'\t' read -r name steps what; do
    case $name in '#'* | '') continue ;; esac
    listed="$listed$name.field"$'\n'
    grep -qF -- "$name.field $what" <<<"$flat" || fail "the man page does not say of $name.field: $what"
done <"$source/data/gallery.tsv"
[ "$(sort <<<"${listed%$'\n'}")" = "$(cd "$source/data/fields" && ls *.field | sort)" ] ||
    fail "data/gallery.tsv does not list the fields of data/fields/"

# The NAME line, as man -k reads it, finds the page by what it is.
lexgrog "$stage/usr/share/man/man6/swingby.6.gz" | grep -q '"swingby - gravity toy: ' ||
    fail "man -k gravity does not find the page: $(lexgrog "$stage/usr/share/man/man6/swingby.6.gz")"
grep -qF 'SEE ALSO' <<<"$rendered" || fail "the man page has no SEE ALSO"
# The metainfo names a developer and says what the release brought.
metainfo="$stage/usr/share/metainfo/org.swingby.swingby.metainfo.xml"
grep -q '<developer_name>.' "$metainfo" || fail "the metainfo names no developer"
sed -n '/<release /,/<\/release>/p' "$metainfo" | grep -q '<li>' || fail "the release has no notes"

# The README's video recipe and the man page's are one line.
readmeffmpeg=$(grep '^ffmpeg ' "$source/README.md")
manffmpeg=$(sed -n 's/^ *\(ffmpeg .*\)$/\1/p' <<<"$rendered")
[ -n "$readmeffmpeg" ] && [ "$readmeffmpeg" = "$manffmpeg" ] ||
    fail "the ffmpeg lines differ: README '$readmeffmpeg', man page '$manffmpeg'"
grep -q -- '-pix_fmt yuv420p' <<<"$readmeffmpeg" || fail "the ffmpeg line makes a video not every player plays"

# One release date: the changelog's, the metainfo's and the man page's.
released=$(date -u -d "$(dpkg-parsechangelog -l "$source/debian/changelog" -S Date)" +%F)
grep -q "<release version=\"[^\"]*\" date=\"$released\"" "$stage/usr/share/metainfo/org.swingby.swingby.metainfo.xml" ||
    fail "the metainfo's release is not dated $released"
head -n1 "$source/data/swingby.6" | grep -q "^\.TH SWINGBY 6 $released " || fail "the man page is not dated $released"
# One version: the changelog's (without a Debian revision), the program's,
# the metainfo's newest release and the man page's.
version=$(dpkg-parsechangelog -l "$source/debian/changelog" -S Version)
version=${version%-*}
[ "$("$stage/usr/games/swingby" --version)" = "swingby $version" ] || fail "swingby --version does not say $version"
grep -m1 '<release ' "$stage/usr/share/metainfo/org.swingby.swingby.metainfo.xml" | grep -qF "version=\"$version\"" ||
    fail "the metainfo's newest release is not $version"
head -n1 "$source/data/swingby.6" | grep -qF " \"swingby $version\" " || fail "the man page is not of version $version"

# The Debian packages, with dpkg-buildpackage from debian/, twice.
if [ "$packages" = no ]; then
    echo "skipped: the Debian packages (not built from this build)"
elif ! command -v dpkg-buildpackage >/dev/null || ! command -v dh >/dev/null ||
    ! (cd "$source" && dpkg-checkbuilddeps 2>/dev/null); then
    echo "skipped: the Debian packages (no dpkg-buildpackage, debhelper or build dependencies; make test installs them)"
else
    # The second from a copy of the tree as a checkout under umask 077
    # leaves it (files 0600 and 0700, directories 0700), built under that
    # umask: the packages, the source package too, are the same bytes.
    mkdir "$work/private"
    tar -C "$work/private" -xf "$("$source/tools/dist" "$work/dist")"
    private=$(ls -d "$work"/private/swingby-*)
    chmod -R go-rwx "$private"
    # nocheck: this suite is the check, and it is running.
    for n in 1 2; do
        from=$source
        [ $n = 2 ] && from=$private
        (
            [ $n = 2 ] && umask 077
            DEB_BUILD_OPTIONS="nocheck ${DEB_BUILD_OPTIONS:-}" "$from/tools/debian-package" "$work/deb$n"
        ) >"$work/deb$n.log" 2>&1 || { cat "$work/deb$n.log"; fail "dpkg-buildpackage"; }
    done
    deb=$(ls "$work"/deb1/swingby_*_amd64.deb 2>/dev/null | head -n1)
    dbgsym=$(ls "$work"/deb1/swingby-dbgsym_*_amd64.deb 2>/dev/null | head -n1)
    for f in .dsc .tar.xz _amd64.changes _amd64.buildinfo; do
        ls "$work"/deb1/swingby_*"$f" >/dev/null 2>&1 || fail "no source or upload file *$f"
    done
    if [ -z "$deb" ] || [ -z "$dbgsym" ]; then
        fail "no .deb or no -dbgsym .deb"
    else
        info=$(dpkg-deb --info "$deb")
        grep -q '^ Section: games$' <<<"$info" || fail "section is not games"
        grep -q '^ Depends: .*libsdl2' <<<"$info" || fail "no dependency on SDL2 from dpkg-shlibdeps"
        contents=$(dpkg-deb --contents "$deb" | awk '{print $6}' | grep -v '/$' | sed 's|^\./||' | sort)
        packaged=$(printf '%s\n' "$expected" usr/share/doc/swingby/changelog.gz usr/share/doc/swingby/copyright \
            usr/share/lintian/overrides/swingby | sed 's|README\.md$|README.md.gz|' | sort)
        [ "$contents" = "$packaged" ] || fail "package contents:"$'\n'"$contents"
        # The debug symbols are the program's, found by its build ID.
        mkdir "$work/unpacked"
        dpkg-deb -x "$deb" "$work/unpacked"
        id=$(readelf -n "$work/unpacked/usr/games/swingby" | sed -n 's/.*Build ID: *//p')
        [ -n "$id" ] && dpkg-deb --contents "$dbgsym" | grep -q "usr/lib/debug/\.build-id/${id:0:2}/${id:2}\.debug$" ||
            fail "the -dbgsym package has no symbols for build ID '$id'"
        readelf -S "$work/unpacked/usr/games/swingby" | grep -q '\.comment' && fail "the program keeps its .comment section"
        # Every file carries the release's time, SOURCE_DATE_EPOCH.
        epoch=$(dpkg-parsechangelog -l "$source/debian/changelog" -S Timestamp)
        times=$(dpkg-deb --fsys-tarfile "$deb" | TZ=UTC tar -tv --full-time 2>/dev/null | awk '{print $4 " " $5}' | sort -u)
        [ "$times" = "$(date -u -d "@$epoch" '+%F %T')" ] || fail "file times are not the release's:"$'\n'"$times"
        for f in "$deb" "$dbgsym" "$work"/deb1/swingby_*.dsc "$work"/deb1/swingby_*.tar.xz; do
            cmp -s "$f" "$work/deb2/$(basename "$f")" || fail "two builds give different $(basename "$f")"
        done
        # No entry of the source package keeps a mode of the checkout's.
        modes=$(tar -tvf "$work"/deb1/swingby_*.tar.xz | awk '{print $1}' | sort -u | tr '\n' ' ')
        [ "$modes" = "-rw-r--r-- -rwxr-xr-x drwxr-xr-x " ] || fail "the source package's modes: $modes"
        changes=$(ls "$work"/deb1/swingby_*_amd64.changes)
        lintian --pedantic -I "$changes" >"$work/lintian.log" 2>&1 || { cat "$work/lintian.log"; fail "lintian"; }
        grep -E '^[EWIPX]:' "$work/lintian.log" && fail "lintian --pedantic -I is not content"
    fi
fi

if [ "$failures" != 0 ]; then
    echo "$failures failures"
    exit 1
fi
echo "the install and the package are in order"
