#!/usr/bin/env bash
# Whole runs of the three generated models (small, medium, large) with
# quelta-run: the run's own time and element-steps (--stats) and the whole
# command's time and peak memory, under both evaluators with the CSV and the
# .tbl written; then the output target: the compiled run with the CSV alone,
# its whole command against its run time and its peak memory against the value
# arrays (target: 3 and 1.15 on the large model); the large model's memory
# without output; and the allocations of a run at two lengths.
#   bench/run_models.sh                 everything but the literal large run
#   QUELTA_BENCH_SIZES="small medium"   only these sizes
#   QUELTA_BENCH_LITERAL_LARGE=1        the literal large run too (minutes)
# The machine may be shared: each figure is one run, so read the ratios, which
# compare figures taken moments apart.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${QUELTA_BUILD_DIR:-$root/build}"
runner="$build/apps/quelta-run/quelta-run"
models="$build/bench/bench_models"
[[ -x "$runner" && -x "$models" ]] || { echo "build quelta-run and bench_models first (scripts/build)" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$models" write "$work"

# The value arrays of a generated model in MiB: states, rates, intermediates,
# the listed element, time and step number per step (each with its unused
# entry 0), and the constants.
valueMiB() {
  case "$1" in
    small) set -- 10 30 1000 ;;
    medium) set -- 100 300 10000 ;;
    large) set -- 1000 3000 10000 ;;
  esac
  awk -v ns="$1" -v nv="$2" -v steps="$3" \
    'BEGIN { print ((2 + (nv + 1) + 2 * (ns + 1) + 2) * (steps + 1) + 3) * 8 / 1048576 }'
}

# run SIZE EVALUATOR PRECISION OUTPUTS...: "run-seconds command-seconds peak-MiB literal-evaluations"
run() {
  local size=$1 evaluator=$2 precision=$3
  shift 3
  /usr/bin/time -f '%e %M' -o "$work/time" \
    "$runner" run "$work/$size.txt" --evaluator "$evaluator" --precision "$precision" --stats "$@" 2> "$work/stats"
  local seconds literal wall peak
  seconds=$(sed -n 's/^run time: \([0-9.]*\) s$/\1/p' "$work/stats")
  literal=$(sed -n 's/^evaluations: .*literal evaluator: \([0-9]*\)$/\1/p' "$work/stats")
  read -r wall peak < "$work/time"
  echo "$seconds $wall $(awk "BEGIN{print $peak / 1024}") $literal"
}

elementSteps() {
  case "$1" in small) echo 50050 ;; medium) echo 5000500 ;; large) echo 50005000 ;; esac
}

echo "Runs with the CSV and the .tbl written:"
printf '%-8s %-9s %-12s %10s %16s %10s %10s %11s\n' model evaluator arithmetic "run s" "element-steps/s" \
  "command s" "peak MiB" "by literal"
for size in ${QUELTA_BENCH_SIZES:-small medium large}; do
  for evaluator in compiled literal; do
    [[ $evaluator == literal && $size == large && -z "${QUELTA_BENCH_LITERAL_LARGE:-}" ]] && continue
    for precision in four-decimal double; do
      [[ $evaluator == literal && $precision == double ]] && continue
      read -r seconds wall peak literal < <(run "$size" "$evaluator" "$precision" --csv "$work/out.csv" --tbl "$work/out")
      printf '%-8s %-9s %-12s %10.3f %16.0f %10.2f %10.1f %11s\n' "$size" "$evaluator" "$precision" "$seconds" \
        "$(awk "BEGIN{print $(elementSteps "$size") / $seconds}")" "$wall" "$peak" "$literal"
    done
  done
done

echo
echo "The compiled run with the CSV alone (targets on the large model: command / run at most 3,"
echo "peak / value arrays at most 1.15):"
printf '%-8s %10s %10s %14s %10s %12s %14s\n' model "run s" "command s" "command / run" "peak MiB" "values MiB" \
  "peak / values"
for size in ${QUELTA_BENCH_SIZES:-small medium large}; do
  read -r seconds wall peak _ < <(run "$size" compiled four-decimal --csv "$work/out.csv")
  values=$(valueMiB "$size")
  printf '%-8s %10.3f %10.2f %14.2f %10.1f %12.1f %14.3f\n' "$size" "$seconds" "$wall" \
    "$(awk "BEGIN{print $wall / $seconds}")" "$peak" "$values" "$(awk "BEGIN{print $peak / $values}")"
done

echo
echo "The large model's run (read and run, no output), compiled evaluator:"
"$models" memory "$work/large.txt" compiled

echo
echo "Allocations of reading and running the medium model at two run lengths:"
"$models" allocations
