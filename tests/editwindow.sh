#!/bin/bash
# The field editor in a real X window under Xvfb, driven by the mouse and
# the keys: a click opens it, clicks add planets where the pointer is (at
# scale 1, at scale 2, and in a window of the screen's size, where the
# picture is placed as in full screen: Xvfb has no window manager to make
# a window full screen), a drag moves one, S saves those planets, Escape
# gives the run back as it was, and a fly replays.
#   editwindow.sh SWINGBY
set -u
program=$1

. "$(dirname "$0")/xvfb.sh"
xvfbscratch skip
export SWINGBY_VIDEO=window SWINGBY_SEED=4242 SWINGBY_SPEED=2000 LC_ALL=C.UTF-8

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Start point (300, 200), one planet at (100, 50) of strength -1329.
printf '\x2c\x01\xc8\x00\x01\x00\x64\x00\x32\x00\xcf\xfa' >"$work/start.field"
hex() { od -An -tx1 "$1" 2>/dev/null | tr -d ' \n'; }

# Waits up to ten seconds for the end, with status 0.
finish() {
    for _ in $(seq 200); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.05
    done
    if kill -0 "$pid" 2>/dev/null; then
        fail "$1 did not end"
        kill -KILL "$pid"
    fi
    wait "$pid" || fail "$1: exit status $?"
}

# A click at a pixel of the picture, for a picture at this scale and offset.
scale=1 ox=0 oy=0
at() { echo $((ox + $1 * scale + scale / 2)) $((oy + $2 * scale + scale / 2)); }
clickat() { # button x y
    xdotool mousemove --window "$window" $(at "$2" "$3") click "$1"
    sleep 0.1
}

# Three planets added, one of them dragged, saved; Escape.  The run then
# ends at step 4000, and its picture is that of the same run headless,
# which never saw the editor.
edited="2c01c80004006400 3200cffa90012c01 881308028200 8813c8009001 78ec"
edited=${edited// /}
for how in "scale 1" "scale 2" "the screen's size"; do
    rm -f "$work"/orbsnap* "$work/shot.png"
    case $how in
    "scale 1") scale=1 ox=0 oy=0 extra=SWINGBY_SCALE=1 ;;
    "scale 2") scale=2 ox=0 oy=0 extra=SWINGBY_SCALE=2 ;;
    # 1280 x 1024: scale 2, the picture 32 rows down.
    "the screen's size") scale=2 ox=0 oy=32 extra=SWINGBY_SCALE=1 ;;
    esac
    startwindow env $extra SWINGBY_FIELD=start.field SWINGBY_UNTIL=4000 SWINGBY_SCREENSHOT=shot.png "$program" ||
        { fail "$how: no window"; cat "$work/err"; continue; }
    if [ "$how" = "the screen's size" ]; then
        xdotool windowmove "$window" 0 0 windowsize "$window" 1280 1024
        sleep 0.5
    fi
    before=$failures
    clickat 1 600 400 # opens the editor
    clickat 1 400 300
    clickat 1 500 100
    clickat 3 200 400
    xdotool mousemove --window "$window" $(at 500 100) mousedown 1
    sleep 0.1
    xdotool mousemove --window "$window" $(at 510 115)
    sleep 0.1
    xdotool mousemove --window "$window" $(at 520 130) mouseup 1
    sleep 0.3
    title=$(xdotool getwindowname "$window")
    case $title in
    "swingby — editing — planet 3 of 4, pulling, strength 5,000, at 520, 130; the path "*) ;;
    *) fail "$how: the title is '$title'" ;;
    esac
    xdotool key s
    sleep 0.3
    [ "$(hex "$work/orbsnapA")" = "$edited" ] || fail "$how: the saved field is $(hex "$work/orbsnapA")"
    xdotool key Escape
    finish "$how"
    (cd "$work" && SWINGBY_VIDEO=headless SWINGBY_STEPS_PER_KEY=1000000 SWINGBY_FIELD=start.field SWINGBY_UNTIL=4000 \
        SWINGBY_SCREENSHOT=reference.png "$program" </dev/null)
    cmp -s "$work/shot.png" "$work/reference.png" || fail "$how: the run after Escape is not the run without the editor"
    [ "$failures" = "$before" ] && echo "ok: $how: the clicks, the drag, the title, the save and Escape"
done

# Clicks faster than frames, up to the 21st planet, which is refused with a
# line; a drag off the window removes a planet; a click at the load prompt
# is no typing.
rm -f "$work"/orbsnap*
scale=1 ox=0 oy=0
if startwindow env SWINGBY_SCALE=1 SWINGBY_FIELD=start.field "$program"; then
    before=$failures
    clickat 1 600 400
    for i in $(seq 20); do
        xdotool mousemove --window "$window" $((20 + 30 * i)) 450 click 1
    done
    sleep 0.3
    case $(xdotool getwindowname "$window") in
    *"no 21st planet: a field holds at most 20") ;;
    *) fail "the title does not say why the 21st is refused: $(xdotool getwindowname "$window")" ;;
    esac
    xdotool key s
    sleep 0.5
    [ "$(hex "$work/orbsnapA" | cut -c9-12)" = 1400 ] || fail "20 clicks: the saved field is $(hex "$work/orbsnapA")"
    xdotool key Escape
    sleep 0.2
    clickat 1 600 400
    xdotool mousemove --window "$window" $(at 100 50) mousedown 1
    sleep 0.1
    xdotool mousemove --window "$window" 60 40
    sleep 0.1
    xdotool mousemove --window "$window" -- -40 40 mouseup 1
    sleep 0.2
    xdotool key s
    sleep 0.3
    [ "$(hex "$work/orbsnapB")" = 2c01c8000000 ] || fail "a drag off the window: the saved field is $(hex "$work/orbsnapB")"
    xdotool key Escape l
    sleep 0.2
    clickat 1 300 300
    xdotool type orbsnapB
    xdotool key Return
    sleep 0.3
    case $(xdotool getwindowname "$window") in
    *"loaded orbsnapB") ;;
    *) fail "a click at the load prompt: the title is $(xdotool getwindowname "$window")" ;;
    esac
    xdotool key q
    finish "the clicks"
    [ "$failures" = "$before" ] && echo "ok: fast clicks, the 21st planet, a drag off the window, a click at the prompt"
else
    fail "no window for the fast clicks"
fi

# A fly, recorded: the replay headless ends at the window's last picture.
rm -f "$work/shot.png"
scale=1 ox=0 oy=0
if startwindow env SWINGBY_SCALE=1 SWINGBY_FIELD=start.field SWINGBY_RECORD=fly.flight SWINGBY_SCREENSHOT=shot.png \
    "$program"; then
    sleep 0.3
    clickat 1 600 400
    clickat 1 330 200 # a planet beside the start point
    xdotool key Return
    sleep 0.5
    xdotool key 6
    sleep 0.3
    xdotool key q
    finish "the fly"
    grep -q ' fly$' "$work/fly.flight" || fail "the flight holds no fly: $(cat "$work/fly.flight")"
    (cd "$work" && SWINGBY_VIDEO=headless SWINGBY_REPLAY=fly.flight SWINGBY_SCREENSHOT=replay.png "$program" </dev/null)
    cmp -s "$work/shot.png" "$work/replay.png" || fail "the replay of the fly ends at another picture"
    echo "ok: a fly in the window replays headless"
else
    fail "no window for the fly"
fi

if [ "$failures" != 0 ]; then
    echo "$failures failures"
    exit 1
fi
echo "all editor window checks passed"
