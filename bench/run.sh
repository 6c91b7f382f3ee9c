#!/usr/bin/env bash
# Measures kalkulacka on five mixes of batch input: instructions per cycle,
# wall time against cat, peak resident memory; start-up against the
# yardstick; and checks the number formatter on every 32-bit value.
# Usage: bench/run.sh [PROBLEMS] [RUNS]    (defaults: 1000000 problems, 15 runs)
# KALKULACKA=path measures that binary instead of the one built here.
# The yardstick for wall time is cat moving the bytes the program moves: it
# reads the batch and the program's output and writes them to /dev/null.
set -euo pipefail

problems=${1:-1000000}
runs=${2:-15}
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mixes=(batch small limits errors space)
# Instructions per cycle that each mix should stay within.
declare -A target=([batch]=380 [small]=272 [limits]=454 [errors]=379 [space]=1200)

for tool in valgrind /usr/bin/time; do
    command -v "$tool" >/dev/null || { echo "bench: $tool is missing (Debian packages valgrind, time)" >&2; exit 1; }
done

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKALKULACKA_TESTS=OFF >/dev/null
cmake --build "$build" -j >/dev/null
program=${KALKULACKA:-$build/kalkulacka}
generate=$build/bench/kalkulacka_generate

# Instructions counted by callgrind, as it reports them.
instructions() {
    local input=$1
    shift
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" <"$input" 2>&1 >/dev/null |
        sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}

for mix in "${mixes[@]}"; do
    "$generate" "$problems" "$mix" >"$work/$mix"
    "$generate" 100000 "$mix" >"$work/$mix-100k"
    "$generate" 1000 "$mix" >"$work/$mix-1k"
    # The bytes the program writes, so that cat can move the same bytes in and out.
    "$program" <"$work/$mix" >"$work/$mix-results"
    instructions "$work/$mix-100k" "$program" >"$work/$mix-instructions" &
done
startup=$(instructions /dev/null "$program")
yardstick=$(instructions /dev/null "$build/bench/kalkulacka_yardstick")
wait

# Every 32-bit value through the formatter, against std::to_chars, in one
# part for each processor.
parts=$(nproc)
format_start=$EPOCHREALTIME
format_lines=$(seq 0 $((parts - 1)) |
    xargs -P "$parts" -I{} "$build/bench/kalkulacka_check_decimal" {} "$parts" 2>&1) || {
    echo "bench: $format_lines" >&2
    exit 1
}
format_values=$(awk '{ n += $1 } END { printf "%.0f", n }' <<<"$format_lines")
format_seconds=$(( (${EPOCHREALTIME/./} - ${format_start/./}) / 1000000 ))

# Wall time of one command in microseconds.
elapsed() {
    local start=$EPOCHREALTIME
    "$@" >/dev/null
    local end=$EPOCHREALTIME
    echo $(( (${end/./} - ${start/./}) ))
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# The program and cat take turns, so that both see the machine alike.
for ((run = 0; run < runs; run++)); do
    for mix in "${mixes[@]}"; do
        elapsed "$program" <"$work/$mix" >>"$work/$mix-times-program"
        elapsed cat "$work/$mix" "$work/$mix-results" >>"$work/$mix-times-cat"
    done
done

peak_kib() { /usr/bin/time -f %M "$program" <"$1" 2>&1 >/dev/null | tail -n 1; }

printf 'median of %d runs of %d problems; instructions per cycle on 100000 problems, start-up included\n\n' \
    "$runs" "$problems"
printf '%-7s %7s %8s %12s %7s %9s %8s %8s %7s %9s %9s\n' mix 'MB in' 'MB out' 'instr/cycle' target \
    'prog s' 'cat s' 'ratio' 'M/s' 'KiB 1k' "KiB all"
for mix in "${mixes[@]}"; do
    awk -v mix="$mix" -v problems="$problems" -v target="${target[$mix]}" \
        -v bytes="$(wc -c <"$work/$mix")" -v out_bytes="$(wc -c <"$work/$mix-results")" \
        -v program_us="$(median <"$work/$mix-times-program")" \
        -v cat_us="$(median <"$work/$mix-times-cat")" \
        -v cycle_total="$(cat "$work/$mix-instructions")" \
        -v peak_1k="$(peak_kib "$work/$mix-1k")" -v peak_n="$(peak_kib "$work/$mix")" 'BEGIN {
        printf "%-7s %7.1f %8.1f %12.0f %7d %9.3f %8.3f %8.2f %7.2f %9d %9d\n", mix, bytes / 1e6,
            out_bytes / 1e6, cycle_total / 100000, target, program_us / 1e6, cat_us / 1e6,
            program_us / cat_us, problems / program_us, peak_1k, peak_n
    }'
done
awk -v startup="$startup" -v yardstick="$yardstick" 'BEGIN {
    printf "\nstart-up:  %d instructions, yardstick %d, ratio %.3f (target <= 1.05)\n",
        startup, yardstick, startup / yardstick
}'
echo "targets:   wall ratio <= 5 on batch; peak resident <= 1536 KiB, the same at both sizes"
echo "formatter: all $format_values 32-bit values written as std::to_chars writes them (${format_seconds} s)"
