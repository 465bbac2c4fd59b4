#!/usr/bin/env bash
# Runs the libFuzzer programs built in <build dir>/fuzz, each for <seconds>, one after the other.
# Usage: scripts/fuzz.sh <build dir> <seconds> [target...]   (default: every target)
# Each program starts from its seed corpus fuzz/corpus/<target>; what it finds goes to
# <build dir>/fuzz-corpus/<target> (new inputs) and <build dir>/fuzz-crashes/ (crashing ones).
# A crashing input belongs in fuzz/corpus/<target>/ together with its fix.
set -euo pipefail
build=${1:?usage: scripts/fuzz.sh <build dir> <seconds> [target...]}
seconds=${2:?usage: scripts/fuzz.sh <build dir> <seconds> [target...]}
shift 2
root=$(cd "$(dirname "$0")/.." && pwd)
targets=("$@")
if ((${#targets[@]} == 0)); then
  for source in "$root"/fuzz/*_fuzz.cpp; do
    name=$(basename "$source" .cpp)
    targets+=("${name%_fuzz}")
  done
fi
# The targets' machine folders go to a memory file system when there is one: the registry and the
# profile sync their files to disk, which would otherwise pace the runs.
if [[ -z "${TMPDIR:-}" && -d /dev/shm && -w /dev/shm ]]; then
  export TMPDIR=/dev/shm
fi
mkdir -p "$build/fuzz-crashes"
status=0
for target in "${targets[@]}"; do
  program="$build/fuzz/${target}_fuzz"
  if [[ ! -x "$program" ]]; then
    echo "fuzz.sh: no program $program" >&2
    exit 1
  fi
  mkdir -p "$build/fuzz-corpus/$target"
  echo "== $target: $seconds s"
  "$program" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$build/fuzz-crashes/$target-" \
    "$build/fuzz-corpus/$target" "$root/fuzz/corpus/$target" || status=1
done
exit "$status"
