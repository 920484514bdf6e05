#!/bin/bash
# The program in a real X window under Xvfb, driven by real key presses.
#   realwindow.sh SWINGBY PICTURECHECK [XPROBE]
set -u
program=$1
picturecheck=$2
xprobe=${3:-}

. "$(dirname "$0")/xvfb.sh"
xvfbscratch skip
export SWINGBY_VIDEO=window SWINGBY_SEED=4242 SWINGBY_SPEED=2000 SWINGBY_SCALE=1 LC_ALL=C.UTF-8

# The field alone, as the headless display draws it before any step.
(cd "$work" && SWINGBY_VIDEO=headless SWINGBY_STEPS_PER_KEY=0 SWINGBY_SCREENSHOT="$work/field.png" \
    "$program" </dev/null) || { echo "FAIL: headless field"; exit 1; }

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

start() {
    rm -f "$work/shot.png"
    startwindow env SWINGBY_SCREENSHOT="$work/shot.png" "$program" && return 0
    fail "no window appeared"
    echo "windows: $(xdotool search --name . 2>&1 | tr '\n' ' ')"
    cat "$work/out" "$work/err"
    return 1
}

running() {
    sleep 0.4
    kill -0 "$pid" 2>/dev/null
}

# Waits up to ENDSECONDS (two) seconds for the program to end; then its
# status (0 unless given) and its picture of the field.
endseconds=${ENDSECONDS:-2}
ended() {
    local what=$1 expected=${2:-0}
    for _ in $(seq $((endseconds * 20))); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.05
    done
    if kill -0 "$pid" 2>/dev/null; then
        fail "$what did not end the program within $endseconds seconds"
        cat "$work/out" "$work/err"
        kill -KILL "$pid"
        wait "$pid" 2>/dev/null
        return
    fi
    wait "$pid"
    local status=$?
    if [ "$status" != "$expected" ]; then
        fail "$what: exit status $status"
        cat "$work/out" "$work/err"
    fi
    [ -s "$work/shot.png" ] || { fail "$what: no screenshot"; return; }
    "$picturecheck" covers "$work/field.png" "$work/shot.png" >/dev/null ||
        fail "$what: the screenshot does not show the field"
    echo "ok: $what ends it"
}

# Keys with a command, and keys that give nothing, leave it running.
if start; then
    # Ctrl with 1 or 9 gives no code, whatever text the server sends too.
    for key in 6 9 Return Shift_L ctrl+1 ctrl+9; do
        xdotool key "$key"
        running || fail "$key ended the program"
    done
    xdotool key Num_Lock KP_6 # Num Lock on: the keypad's 6 steers
    running || fail "keypad 6 with Num Lock on ended the program"
    xdotool key Num_Lock
    running || fail "Num Lock ended the program"
    echo "ok: 6, 9, Enter, Shift, Num Lock and keypad 6 with Num Lock on steer or do nothing"
    xdotool key q
    ended "q after steering"
fi

# What the window shows besides the picture: its title, its icon, and a
# mouse pointer that hides when it rests.
if start; then
    # The window draws without OpenGL: no GL library, no Mesa, no LLVM.
    gl=$(grep -o -E '[^/]*(libGL|libGLX|_dri|libLLVM)[^ ]*' "/proc/$pid/maps" | sort -u | tr '\n' ' ')
    [ -z "$gl" ] || fail "OpenGL is loaded: $gl"
    title=$(xdotool getwindowname "$window")
    [ "$title" = "swingby — 5 planets — seed 4242" ] || fail "the title is '$title'"
    if [ -n "$xprobe" ]; then
        [ "$("$xprobe" icon "$window")" = 64x64 ] || fail "the window has no 64 x 64 icon"
        xdotool mousemove --window "$window" 100 100
        sleep 0.3
        [ "$("$xprobe" pointer)" = shown ] || fail "the pointer is hidden while it moves"
        sleep 2.5
        [ "$("$xprobe" pointer)" = hidden ] || fail "the pointer still shows after two seconds at rest"
        xdotool mousemove --window "$window" 150 120
        sleep 0.3
        [ "$("$xprobe" pointer)" = shown ] || fail "the pointer does not come back when it moves"
        echo "ok: the title, the icon and the resting pointer"
    else
        echo "ok: the title (no xprobe for the icon and the pointer)"
    fi
    xdotool key q
    ended "q after looking at the window"
fi

# KP_Right is what the keypad's 6 key gives with Num Lock off.
# Alt+S gives 0 and the scan code 31: a key without a command, not a save.
for key in q Escape 0 F1 KP_Right alt+s; do
    start || continue
    xdotool key "$key"
    ended "$key"
done
[ -e "$work/orbsnapA" ] && fail "alt+s saved"

if start; then
    kill -TERM "$pid"
    ended "SIGTERM"
fi

# With standard error closed, a line written once the window is open (a
# scale too large for the desktop) must not go into the X connection.
rm -f "$work/shot.png"
if startwindow env SWINGBY_SCALE=25 SWINGBY_SCREENSHOT="$work/shot.png" sh -c 'exec "$0" 2>&-' "$program"; then
    xdotool key 6
    running || fail "a line for a closed standard error ended the program"
    xdotool key q
    ended "q with standard error closed"
else
    fail "no window appeared with standard error closed"
fi

# The window killed by the X server, and the X server itself gone, end the
# run through the quit: the screenshot, one line, exit status 1.
if start; then
    xdotool windowkill "$window"
    ended "xdotool windowkill" 1
    grep -qx 'swingby: the connection to the display was lost' "$work/err" || fail "windowkill: $(cat "$work/err")"
fi
if start; then
    kill "$xvfb"
    ended "the X server's end" 1
    grep -qx 'swingby: the connection to the display was lost' "$work/err" || fail "X server: $(cat "$work/err")"
fi

if [ "$failures" != 0 ]; then
    echo "$failures failures"
    exit 1
fi
echo "all real-window checks passed"
