# Sourced: starts Xvfb on a free display for this script, exports DISPLAY,
# and stops it at exit; starts the program in a window on it.
#   xvfbscratch skip|quiet   (makes $work, starts Xvfb, both gone at exit)
#   startwindow PROGRAM [ARGUMENTS...] || ...
xvfb=""

# Where Xvfb or xdotool is missing, a test is skipped (status 77) and a
# measure says so and ends (status 0).  Otherwise a scratch directory,
# $work, and Xvfb on it, both removed at exit.
xvfbscratch() {
    local tool
    for tool in Xvfb xdotool; do
        if ! command -v "$tool" >/dev/null; then
            if [ "$1" = skip ]; then
                echo "SKIP: $tool is not installed (Debian: xvfb, xdotool)"
                exit 77
            fi
            echo "window measures skipped: $tool is not installed"
            exit 0
        fi
    done
    work=$(mktemp -d)
    trap 'stopxvfb; rm -rf "$work"' EXIT
    startxvfb || exit 1
}

stopxvfb() {
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
}
startxvfb() {
    # Xvfb picks a free display number itself and tells it on a pipe.
    exec 3>"$work/display"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfb=$!
    exec 3>&-
    for _ in $(seq 100); do
        [ -s "$work/display" ] && break
        sleep 0.05
    done
    if ! [ -s "$work/display" ]; then
        echo "FAIL: Xvfb did not start"
        cat "$work/xvfb.log"
        return 1
    fi
    export DISPLAY=":$(head -n1 "$work/display")"
    unset WAYLAND_DISPLAY SDL_VIDEODRIVER
}

# Starts the program in $work, its output in $work/out and $work/err, and
# waits for its window to show and take the focus; sets pid and window.
# Now and then Xvfb refuses the program's connection outright (SDL then
# finds no display): one more start tells that apart from a program that
# opens no window.  Returns 1, with the program ended, when none appeared.
pid=""
window=""
startwindow() {
    local attempt
    for attempt in 1 2; do
        launchwindow "$@" && return 0
        grep -q 'no window: ' "$work/err" 2>/dev/null || break
        echo "note: the X server refused a connection; starting again"
    done
    return 1
}

launchwindow() {
    (cd "$work" && exec "$@" >"$work/out" 2>"$work/err") &
    pid=$!
    window=""
    for _ in $(seq 200); do
        window=$(xdotool search --all --onlyvisible --pid "$pid" --class '^swingby$' 2>/dev/null | head -n1)
        [ -n "$window" ] && timeout 5 xdotool windowfocus --sync "$window" 2>/dev/null && break
        window=""
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.05
    done
    if [ -z "$window" ]; then
        kill -KILL "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
        return 1
    fi
    sleep 0.2
}
