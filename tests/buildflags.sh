#!/bin/bash
# A user's CXXFLAGS cannot change the integrator's arithmetic: the build's
# own flags come after them and put back what fast-math takes away, and
# what no later flag can put right is refused at configure time, in one line.
#   buildflags.sh SOURCE SCRATCH
set -u
source=$1
scratch=$2/buildflags
fail=0

configure() { # CXXFLAGS BUILDTYPE
    rm -rf "$scratch"
    CXXFLAGS=$1 LDFLAGS=$1 cmake -S "$source" -B "$scratch" -DCMAKE_BUILD_TYPE="$2" \
        -DSWINGBY_TESTS=OFF -DSWINGBY_BENCH=OFF >"$scratch.out" 2>&1
}

for flags in "-ffast-math" "-funsafe-math-optimizations -ffinite-math-only -fno-signed-zeros" "-ffp-contract=fast"; do
    if ! configure "$flags" RelWithDebInfo; then
        echo "FAIL: $flags was refused:"; cat "$scratch.out"; fail=1; continue
    fi
    # The command that compiles the step: the user's flags first, then the
    # build's, which undo them.
    command=$(grep -o '"command": "[^"]*src/sim/probe.cpp' "$scratch/compile_commands.json")
    if ! [[ $command == *" $flags "*"-fno-fast-math -fno-unsafe-math-optimizations -ffp-contract=off"* ]]; then
        echo "FAIL: $flags is not undone: $command"; fail=1
    fi
done

# x87 arithmetic, single-precision constants and -Ofast at a link with no
# -O after it.
for case in "-mfpmath=387:RelWithDebInfo" "-fsingle-precision-constant:RelWithDebInfo" "-Ofast:None"; do
    flags=${case%:*}
    if configure "$flags" "${case#*:}"; then
        echo "FAIL: $flags was taken"; fail=1
    elif [ "$(tr -s ' \n' '  ' <"$scratch.out" | grep -o "changes the integrator's IEEE arithmetic" | wc -l)" != 1 ]; then
        echo "FAIL: $flags was refused without the line:"; cat "$scratch.out"; fail=1
    fi
done
rm -rf "$scratch" "$scratch.out"
[ $fail = 0 ] && echo "the build's arithmetic holds against every flag tried"
exit $fail
