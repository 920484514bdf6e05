#!/bin/bash
# Two measures of the window under Xvfb at scale 1, printed, not judged:
# the time from a key press to a changed window (the program's thread hands
# the frame after a command at once), and what a paced run costs.
#   window.sh SWINGBY KEYLATENCY
set -u
program=$1
keylatency=$2
for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "window measures skipped: $tool is not installed"; exit 0; }
done
work=$(mktemp -d)
. "$(dirname "$0")/../tests/xvfb.sh"
trap 'stopxvfb; rm -rf "$work"' EXIT
startxvfb || exit 1
export SWINGBY_VIDEO=window SWINGBY_SCALE=1 SWINGBY_SEED=4242

start() {
    startwindow "$program" "$@" || { echo "no window appeared"; cat "$work/err"; exit 1; }
    sleep 0.3
}

# The key to the picture: an empty field, so only a key changes much.
start -1
"$keylatency" "$window" 40
kill -TERM "$pid"
wait "$pid"

# A paced run: CPU time of the whole process over four seconds.
ticks=$(getconf CLK_TCK)
SWINGBY_SPEED=2000 SWINGBY_STATS=1 start 5
read -r -a before <"/proc/$pid/stat"
sleep 4
read -r -a after <"/proc/$pid/stat"
kill -TERM "$pid"
wait "$pid"
cpu=$(((after[13] + after[14] - before[13] - before[14]) * 100 / ticks))
echo "paced at 2000 steps a second: ${cpu} centiseconds of CPU in 4 s ($((cpu / 4))% of one core); $(cat "$work/err")"
