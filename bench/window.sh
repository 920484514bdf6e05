#!/bin/bash
# Measures of the window under Xvfb, printed, not judged: the time from a
# key press to a changed window at scale 1 (the program's thread hands the
# frame after a command at once), the time to the first picture, the
# memory and threads it takes, and what a paced run costs at scales 1 and 2.
#   window.sh SWINGBY KEYLATENCY
set -u
program=$1
keylatency=$2
. "$(dirname "$0")/../tests/xvfb.sh"
xvfbscratch quiet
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

# The start: the time to the first picture (the best and the median of
# five), then the process's peak memory and its threads, a second in.
firstpicture=$(dirname "$keylatency")/firstpicture
if [ -x "$firstpicture" ]; then
    times=$(for _ in 1 2 3 4 5; do (cd "$work" && "$firstpicture" "$program" 5); done | sort -n | tr '\n' ' ')
    read -r -a sorted <<<"$times"
    echo "first picture: ${sorted[0]} ms at best, ${sorted[2]} ms the median (of $times)"
fi
start 5
sleep 0.7
echo "a second in: peak memory $(awk '/VmHWM/ {print $2, $3}' "/proc/$pid/status"), \
$(awk '/Threads/ {print $2}' "/proc/$pid/status") threads"
kill -TERM "$pid"
wait "$pid"

# A paced run: CPU time of the whole process over four seconds, at scale 1
# and at scale 2.
ticks=$(getconf CLK_TCK)
for scale in 1 2; do
    SWINGBY_SCALE=$scale SWINGBY_SPEED=2000 SWINGBY_STATS=1 start 5
    read -r -a before <"/proc/$pid/stat"
    sleep 4
    read -r -a after <"/proc/$pid/stat"
    kill -TERM "$pid"
    wait "$pid"
    cpu=$(((after[13] + after[14] - before[13] - before[14]) * 100 / ticks))
    echo "paced at 2000 steps a second, scale $scale: ${cpu} centiseconds of CPU in 4 s ($((cpu / 4))% of one core); $(cat "$work/err")"
done
