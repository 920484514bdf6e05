#!/bin/bash
# A flight of the window under Xvfb: keys pressed at irregular moments, a
# save and a load typed at the prompt, recorded; replayed in the window,
# the picture is the same to the byte; after the flight, the keys are the
# user's again.
#   flightwindow.sh SWINGBY
set -u
program=$1

. "$(dirname "$0")/xvfb.sh"
xvfbscratch skip
export SWINGBY_VIDEO=window SWINGBY_SEED=4242 SWINGBY_SCALE=1 SWINGBY_STATS=1 LC_ALL=C.UTF-8

# Waits up to ten seconds for the end, with status 0; sets taken to the
# stats line's step count.
taken=""
finish() {
    for _ in $(seq 200); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.05
    done
    if kill -0 "$pid" 2>/dev/null; then
        echo "FAIL: $1 did not end"
        kill -KILL "$pid"
        exit 1
    fi
    wait "$pid" || { echo "FAIL: $1: exit status $?"; cat "$work/err"; exit 1; }
    taken=$(sed -n 's/.*steps=\([0-9]*\) .*/\1/p' "$work/err")
}

startwindow env SWINGBY_SPEED=3000 SWINGBY_RECORD=live.flight SWINGBY_SCREENSHOT=live.png "$program" 7 ||
    { echo "FAIL: no window"; cat "$work/err"; exit 1; }
for press in "0.23 6" "0.41 6" "0.07 space" "0.52 9" "0.18 s" "0.33 3" "0.29 l"; do
    sleep "${press% *}"
    xdotool key "${press#* }"
done
sleep 0.2
xdotool type --delay 30 orbsnapA
xdotool key Return
sleep 0.37
xdotool key 4
sleep 0.61
xdotool key q
finish "the recorded run"
steps=$taken
[ -s "$work/live.flight" ] && [ -s "$work/orbsnapA" ] || { echo "FAIL: no flight or no save"; exit 1; }
grep -q '^typed orbsnapA$' "$work/live.flight" || { echo "FAIL: no typed line"; cat "$work/live.flight"; exit 1; }

# The replay, in an empty directory, at the flight's own pace and to its
# last step; the user's keys meanwhile do nothing.
mkdir "$work/again"
flight="$work/live.flight"
top=$work
work="$top/again"
startwindow env SWINGBY_REPLAY="$flight" SWINGBY_UNTIL="$steps" SWINGBY_SCREENSHOT=again.png "$program" ||
    { echo "FAIL: no window for the replay"; cat "$work/err"; exit 1; }
xdotool key 6 space 8
finish "the replay"
work=$top
cmp -s "$work/again/again.png" "$work/live.png" || { echo "FAIL: the replay's picture differs"; exit 1; }
[ "$taken" = "$steps" ] || { echo "FAIL: the replay took $taken steps, the run $steps"; exit 1; }
written=$(ls "$work/again" | grep -v -x -e again.png -e out -e err)
[ -z "$written" ] || { echo "FAIL: the replay wrote $written"; exit 1; }
echo "ok: the replay shows the recorded picture after the same $steps steps"

# Headless, the same flight draws the same picture: the prompt and the
# typed name stand on its screen as they do in the window.
headless() { # FLIGHT STEPS DIR: the headless replay's screenshot in DIR
    mkdir "$3"
    (cd "$3" && env -u DISPLAY SWINGBY_VIDEO=headless SWINGBY_SPEED=0 SWINGBY_REPLAY="$1" SWINGBY_UNTIL="$2" \
        SWINGBY_SCREENSHOT=shot.png "$program" </dev/null >out 2>err) ||
        { echo "FAIL: the headless replay of $1"; cat "$3/err"; exit 1; }
}
headless "$flight" "$steps" "$work/headless"
cmp -s "$work/headless/shot.png" "$work/live.png" || { echo "FAIL: the headless replay's picture differs"; exit 1; }
echo "ok: headless, the replay shows the window's picture, prompt and typed name included"

# What the window drew once and a replay could not: a failed save's line, a
# name longer than the prompt takes, a line cut short by a signal.  The
# screen shows only what the flight holds, so the replays draw it again.
mkdir "$work/odd" "$work/odd/orbsnapA"
work="$top/odd"
startwindow env SWINGBY_SPEED=3000 SWINGBY_RECORD=odd.flight SWINGBY_SCREENSHOT=live.png "$program" 7 ||
    { echo "FAIL: no window for the odd run"; cat "$work/err"; exit 1; }
sleep 0.3
xdotool key s
sleep 0.3
xdotool key l
sleep 0.2
xdotool type --delay 3 "$(printf 'n%.0s' $(seq 170))"
xdotool key Return
sleep 0.3
xdotool key 6
sleep 0.3
xdotool key q
finish "the odd run"
odd=$taken
grep -q '^typed n\{159\}$' "$work/odd.flight" || { echo "FAIL: the long name is not cut"; cat "$work/odd.flight"; exit 1; }
mkdir "$work/again"
oddflight="$work/odd.flight"
work="$top/odd/again"
startwindow env SWINGBY_REPLAY="$oddflight" SWINGBY_UNTIL="$odd" SWINGBY_SCREENSHOT=again.png "$program" ||
    { echo "FAIL: no window for the odd replay"; cat "$work/err"; exit 1; }
finish "the odd replay"
work=$top
cmp -s "$work/odd/again/again.png" "$work/odd/live.png" || { echo "FAIL: the odd replay's picture differs"; exit 1; }
headless "$oddflight" "$odd" "$work/odd/headless"
cmp -s "$work/odd/headless/shot.png" "$work/odd/live.png" ||
    { echo "FAIL: the odd headless replay's picture differs"; exit 1; }
echo "ok: a failed save and a long name replay to the live picture, in the window and headless"

# A signal at the prompt, after "abc": the run ends there, and so does the
# headless replay, at the flight's end.  (A window replay goes on live after
# its flight, and one that stops at a step stops before the key read there.)
mkdir "$work/ended"
work="$top/ended"
startwindow env SWINGBY_SPEED=3000 SWINGBY_RECORD=ended.flight SWINGBY_SCREENSHOT=live.png "$program" 7 ||
    { echo "FAIL: no window for the run a signal ends"; cat "$work/err"; exit 1; }
sleep 0.3
xdotool key l
sleep 0.2
xdotool type --delay 30 abc
sleep 0.3
kill -TERM "$pid"
finish "the run a signal ends"
work=$top
grep -q '^typed-ended$' "$work/ended/ended.flight" || { echo "FAIL: no ended line"; cat "$work/ended/ended.flight"; exit 1; }
headless "$work/ended/ended.flight" 0 "$work/ended/headless"
cmp -s "$work/ended/headless/shot.png" "$work/ended/live.png" ||
    { echo "FAIL: the headless replay of the run a signal ended differs"; exit 1; }
echo "ok: a line a signal cut short replays headless to the live picture"

# The page's tests replay these flights too (tests/web/window/): with
# SWINGBY_KEEP=DIR they are made anew there.
if [ -n "${SWINGBY_KEEP:-}" ]; then
    cp "$flight" "$SWINGBY_KEEP/load.flight"
    cp "$work/live.png" "$SWINGBY_KEEP/load.png"
    cp "$oddflight" "$SWINGBY_KEEP/odd.flight"
    cp "$work/odd/live.png" "$SWINGBY_KEEP/odd.png"
    cp "$work/ended/ended.flight" "$SWINGBY_KEEP/ended.flight"
    cp "$work/ended/live.png" "$SWINGBY_KEEP/ended.png"
fi

# Without a last step, the user takes over where the flight ended.
startwindow env SWINGBY_REPLAY="$flight" SWINGBY_SPEED=0 SWINGBY_RECORD=more.flight "$program" ||
    { echo "FAIL: no window for the second replay"; exit 1; }
sleep 0.5
title=$(xdotool getwindowname "$window")
[ "$title" = "swingby — 7 planets — seed 4242 — the flight is over: the keys are yours" ] ||
    { echo "FAIL: after the flight the title is '$title'"; exit 1; }
xdotool key q
finish "the taken-over replay"
more=$taken
[ "$more" -gt "$steps" ] || { echo "FAIL: $more steps after taking over, the flight had $steps"; exit 1; }
# The same records but the pace (set to 0 here) and the end.
records=$(($(wc -l <"$flight") - 5))
cmp -s <(sed -n "5,$((records + 4))p" "$flight") <(sed -n "5,$((records + 4))p" "$work/more.flight") ||
    { echo "FAIL: the taken-over flight does not begin with the replayed one"; exit 1; }
echo "ok: after the flight, q is the user's and ends the run"
echo "all flight window checks passed"
