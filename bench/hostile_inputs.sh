#!/usr/bin/env bash
# Peak memory of reading large hostile inputs (bench_hostile writes them):
# a .ptm of 100 million empty lines, a .tbl of 100 million empty cells (200 MB
# each) and a .vec whose element count is backed by 60 MB of first values only.
# Each line: the command, its exit code, seconds, peak resident MiB, the file's
# MiB and the peak as a multiple of the file.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${QUELTA_BUILD_DIR:-$root/build}"
runner="$build/apps/quelta-run/quelta-run"
writer="$build/bench/bench_hostile"
[[ -x "$runner" && -x "$writer" ]] || { echo "build quelta-run and bench_hostile first (scripts/build)" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$writer" write "$work"

printf '%-28s %5s %8s %10s %9s %8s\n' command exit seconds "peak MiB" "file MiB" "× file"
measure() {
  local file="$1"; shift
  local code=0
  /usr/bin/time -f '%e %M' -o "$work/time" "$runner" "$@" > /dev/null 2>&1 || code=$?
  read -r seconds peak < <(tail -1 "$work/time")
  local size; size=$(stat -c %s "$file")
  awk -v c="$*" -v e="$code" -v s="$seconds" -v p="$peak" -v f="$size" -v name="$(basename "$file")" \
    'BEGIN { sub(/\/.*\//, "", c); printf "%-28s %5d %8.2f %10.1f %9.1f %8.2f\n", c, e, s, p / 1024, f / 1048576, p * 1024 / f }'
}
measure "$work/big.ptm" dump "$work/big.ptm"
measure "$work/big.ptm" run "$work/big.ptm"
measure "$work/big.tbl" dump "$work/big.tbl"
measure "$work/amplify.vec" dump "$work/amplify.vec"
measure "$work/amplify.vec" run "$work/amplify.vec" --start 0 --end 1 --step 1
