#!/usr/bin/env bash
# Start-up: the whole `quelta-run run` of a small example (the median of 20),
# and the workbench's main window on screen under Xvfb (the median of 5: from
# the start of the program until its main window is viewable).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${QUELTA_BUILD_DIR:-$root/build}"
runner="$build/apps/quelta-run/quelta-run"
workbench="$build/apps/quelta/quelta"
[[ -x "$runner" ]] || { echo "build quelta-run first (scripts/build)" >&2; exit 1; }

now() { date +%s%N; }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

for _ in $(seq 1 20); do
  t0=$(now)
  "$runner" run "$root/examples/population.ptm" > /dev/null
  echo $(( ($(now) - t0) / 1000 ))
done | median | awk '{ printf "quelta-run run population.ptm: %.1f ms (median of 20, target 20)\n", $1 / 1000 }'

if [[ ! -x "$workbench" ]] || ! command -v Xvfb > /dev/null || ! command -v xwininfo > /dev/null; then
  echo "workbench: skipped (needs the workbench, Xvfb and xwininfo)"
  exit 0
fi
display=":$(( 90 + RANDOM % 100 ))"
Xvfb "$display" -screen 0 1280x1024x24 > /dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2> /dev/null || true' EXIT
for _ in $(seq 1 100); do DISPLAY="$display" xwininfo -root > /dev/null 2>&1 && break; sleep 0.05; done

# The main window: named "Quelta Studio" with the program's class, and viewable.
shown() {
  local id
  for id in $(DISPLAY="$display" xwininfo -root -tree 2> /dev/null |
              sed -n 's/^ *\(0x[0-9a-f]*\) "Quelta Studio": ("quelta".*/\1/p'); do
    DISPLAY="$display" xwininfo -id "$id" 2> /dev/null | grep -q 'Map State: IsViewable' && return 0
  done
  return 1
}
for _ in $(seq 1 5); do
  t0=$(now)
  DISPLAY="$display" "$workbench" > /dev/null 2>&1 &
  pid=$!
  for _ in $(seq 1 1000); do shown && break; sleep 0.005; done
  echo $(( ($(now) - t0) / 1000 ))
  kill "$pid"
  wait "$pid" 2> /dev/null || true
done | median | awk '{ printf "workbench main window on screen: %.0f ms (median of 5, target 1000)\n", $1 / 1000 }'
