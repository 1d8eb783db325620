#!/usr/bin/env bash
# The multi-run analysis figures of bench/README.md: runs per second at 1 and 2
# threads, and the peak memory of an analysis as the number of runs grows (each
# in a process of its own, so that its peak is its own).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bench="${QUELTA_BUILD_DIR:-$root/build}/bench/bench_multirun"
"$bench" speed "${1:-2000}"
echo
echo "| runs | statistics | peak MiB before | peak MiB after | wall s |"
echo "|---:|---|---:|---:|---:|"
for n in 500 2000 8000; do "$bench" memory "$n" sketch; done
for n in 200 500; do "$bench" memory "$n" exact; done
