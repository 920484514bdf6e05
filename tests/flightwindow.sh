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
