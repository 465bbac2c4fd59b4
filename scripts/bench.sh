#!/usr/bin/env bash
# Runs every benchmark program built in <build dir>/bench and prints its figures.
# Usage: scripts/bench.sh <build dir>   (a build without sanitizers: they leave bench/ out)
set -euo pipefail
build=${1:?usage: scripts/bench.sh <build dir>}
dir="$build/bench"
if [[ ! -d "$dir" ]]; then
  echo "bench.sh: no folder $dir (benchmarks are built only without sanitizers)" >&2
  exit 1
fi
status=0
found=0
for program in "$dir"/*; do
  [[ -f "$program" && -x "$program" ]] || continue
  found=1
  echo "== $(basename "$program")"
  "$program" || status=1
done
if ((found == 0)); then
  echo "bench.sh: no benchmark program in $dir" >&2
  exit 1
fi
exit "$status"
