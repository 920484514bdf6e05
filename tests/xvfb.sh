# Sourced: starts Xvfb on a free display for this script, exports DISPLAY,
# and stops it at exit.  $work must name a scratch directory.
#   startxvfb || exit 1
xvfb=""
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
