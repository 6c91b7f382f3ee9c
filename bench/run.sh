#!/usr/bin/env bash
# Measures kalkulacka on batch input: wall time against cat, instructions per
# cycle and at start-up, and peak resident memory.
# Usage: bench/run.sh [PROBLEMS] [RUNS]    (defaults: 1000000 problems, 15 runs)
# The yardstick for wall time is cat moving the bytes the program moves: it
# reads the batch and the program's output and writes them to /dev/null.
set -euo pipefail

problems=${1:-1000000}
runs=${2:-15}
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for tool in valgrind /usr/bin/time; do
    command -v "$tool" >/dev/null || { echo "bench: $tool is missing (Debian packages valgrind, time)" >&2; exit 1; }
done

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKALKULACKA_TESTS=OFF >/dev/null
cmake --build "$build" -j >/dev/null
program=$build/kalkulacka
generate=$build/bench/kalkulacka_generate

"$generate" "$problems" >"$work/batch"
# The bytes the program writes, so that cat can move the same bytes in and out.
"$program" <"$work/batch" >"$work/results"
"$generate" 100000 >"$work/batch-100k"
"$generate" 1000 >"$work/batch-1k"

# Wall time of one command in microseconds.
elapsed() {
    local start=$EPOCHREALTIME
    "$@" >/dev/null
    local end=$EPOCHREALTIME
    echo $(( (${end/./} - ${start/./}) ))
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

: >"$work/times-program"
: >"$work/times-cat"
for ((run = 0; run < runs; run++)); do
    elapsed "$program" <"$work/batch" >>"$work/times-program"
    elapsed cat "$work/batch" "$work/results" >>"$work/times-cat"
done
program_us=$(median <"$work/times-program")
cat_us=$(median <"$work/times-cat")
input_bytes=$(wc -c <"$work/batch")
output_bytes=$(wc -c <"$work/results")

# Instructions counted by callgrind, as it reports them.
instructions() {
    local input=$1
    shift
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" <"$input" 2>&1 >/dev/null |
        sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}
cycle_total=$(instructions "$work/batch-100k" "$program")
startup=$(instructions /dev/null "$program")
yardstick=$(instructions /dev/null "$build/bench/kalkulacka_yardstick")

peak_kib() { /usr/bin/time -f %M "$program" <"$1" 2>&1 >/dev/null | tail -n 1; }

awk -v problems="$problems" -v runs="$runs" -v bytes="$input_bytes" -v out_bytes="$output_bytes" \
    -v program_us="$program_us" -v cat_us="$cat_us" \
    -v cycle_total="$cycle_total" -v startup="$startup" -v yardstick="$yardstick" \
    -v peak_1k="$(peak_kib "$work/batch-1k")" -v peak_n="$(peak_kib "$work/batch")" 'BEGIN {
    printf "batch: %d problems, %.1f MB in, %.1f MB out, median of %d runs\n",
        problems, bytes / 1e6, out_bytes / 1e6, runs
    printf "wall time:        kalkulacka %.3f s, cat of input and output %.3f s, ratio %.2f (target <= 8)\n",
        program_us / 1e6, cat_us / 1e6, program_us / cat_us
    printf "throughput:       %.0f problems/s, %.0f MB/s in and out\n",
        problems / (program_us / 1e6), (bytes + out_bytes) / program_us
    printf "instructions:     %.0f per cycle on 100000 problems (target <= 700), %.0f without start-up\n",
        cycle_total / 100000, (cycle_total - startup) / 100000
    printf "start-up:         %d instructions, yardstick %d, ratio %.2f (target <= 1.2)\n",
        startup, yardstick, startup / yardstick
    printf "peak resident:    %d KiB on 1000 problems, %d KiB on %d (target <= 1536)\n",
        peak_1k, peak_n, problems
}'
