#!/usr/bin/env bash
# Whole runs of the three generated models (small, medium, large) with
# quelta-run under both evaluators: the run's own time and element-steps
# (--stats), the whole command's time and peak memory (CSV and .tbl written),
# the large model's memory against its value arrays, and the allocations of a
# run at two lengths.
#   bench/run_models.sh                 everything (the literal large run takes minutes)
#   QUELTA_BENCH_SIZES="small medium"   only these sizes
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${QUELTA_BUILD_DIR:-$root/build}"
runner="$build/apps/quelta-run/quelta-run"
models="$build/bench/bench_models"
[[ -x "$runner" && -x "$models" ]] || { echo "build quelta-run and bench_models first (scripts/build)" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$models" write "$work"

printf '%-8s %-9s %10s %16s %10s %10s %9s\n' model evaluator "run s" "element-steps/s" "command s" "peak MiB" "by literal"
for size in ${QUELTA_BENCH_SIZES:-small medium large}; do
  for evaluator in compiled literal; do
    /usr/bin/time -f '%e %M' -o "$work/time" \
      "$runner" run "$work/$size.txt" --evaluator "$evaluator" --stats --csv "$work/out.csv" --tbl "$work/out" \
      2> "$work/stats"
    run=$(sed -n 's/^run time: \([0-9.]*\) s$/\1/p' "$work/stats")
    steps=$(sed -n 's/^element-steps: \([0-9]*\) .*/\1/p' "$work/stats")
    literal=$(sed -n 's/^evaluations: .*literal evaluator: \([0-9]*\)$/\1/p' "$work/stats")
    read -r wall peak < "$work/time"
    printf '%-8s %-9s %10.3f %16.0f %10.2f %10.1f %9s\n' "$size" "$evaluator" "$run" \
      "$(awk "BEGIN{print $steps / $run}")" "$wall" "$(awk "BEGIN{print $peak / 1024}")" "$literal"
  done
done

echo
echo "The large model's run (read and run, no output), compiled evaluator:"
"$models" memory "$work/large.txt" compiled

echo
echo "Allocations of reading and running the medium model at two run lengths:"
"$models" allocations
