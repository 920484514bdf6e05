#!/bin/bash
# Measures of the window under Xvfb, printed, not judged: the time from a
# key press to a changed window at scale 1 (the program's thread hands the
# frame after a command at once), the time to the first picture at scale 1
# and at the default scale, the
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

# The start: the time to the first picture at scale 1 and at the default
# scale (the largest that fits, 2 on this 1280 x 1024 screen), in turn,
# nine of each: the median of each and of the pairs' ratios, with their
# ranges; then the process's peak memory and its threads, a second in.
firstpicture=$(dirname "$keylatency")/firstpicture
if [ -x "$firstpicture" ]; then
    for _ in 1 2 3 4 5 6 7 8 9; do
        one=$(cd "$work" && "$firstpicture" "$program" 5)
        default=$(cd "$work" && env -u SWINGBY_SCALE "$firstpicture" "$program" 5)
        echo "$one $default"
    done | awk '
        function median(v, n,    i, j, t) {
            for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (v[j] < v[i]) { t = v[i]; v[i] = v[j]; v[j] = t }
            return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
        }
        { n++; a[n] = $1; b[n] = $2; r[n] = $2 / $1 }
        END {
            ma = median(a, n); mb = median(b, n); mr = median(r, n)
            printf "first picture: scale 1 %.1f ms (%.1f-%.1f), default scale %.1f ms (%.1f-%.1f), ", ma, a[1], a[n], mb, b[1], b[n]
            printf "the default as times scale 1 %.2f (%.2f-%.2f), medians of %d pairs in turn\n", mr, r[1], r[n], n
        }'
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
