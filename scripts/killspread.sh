#!/usr/bin/env bash
# Kills the example package's install, and its uninstall, at a spread of their changes of the
# machine and checks that an uninstall brings the machine back each time.
#
# The engine front end is ended by the platform layer's kill switch (VANTREL_KILL_AFTER_CHANGES:
# SIGKILL right after the Nth change of the machine). First one install and one uninstall run
# whole, each counting its changes (T and U); then, for each point N of the spread:
#   install N     an install killed at its Nth change, then an uninstall;
#   uninstall N   a whole install, an uninstall killed at its Nth change, then the uninstall again.
# After the last run the machine must equal its start (the package copied in) but for the debug
# log, and the last uninstall must succeed. The spread: <points> points (the first change, the last
# and evenly between), or "all" for every change.
#
# Usage: scripts/killspread.sh <build dir> <work folder> <points|all> [<jobs>]
# The work folder is made afresh; the points run <jobs> at a time (default 1). Exits 1 when a
# point fails (its runs' output and the machine's difference are printed), 2 on wrong usage.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
[[ $# -ge 3 ]] || {
  echo "usage: scripts/killspread.sh <build dir> <work folder> <points|all> [<jobs>]" >&2
  exit 2
}
build=$(cd "$1" && pwd)
work=$2
spread=$3
jobs=${4:-1}
# shellcheck source=scripts/demo-common.sh
source "$repo/scripts/demo-common.sh"
install_script="$package_workdir\\install.isf"
uninstall_script="$package_workdir\\uninstall.isf"
debug_log_line="+ files: $debug_log	"

rm -rf "$work"
mkdir -p "$work"
work=$(cd "$work" && pwd)

# run_engine <machine> <kill after N changes, 0 for none> <command> <script>: runs the front end on
# the machine, its output appended to <machine>.out; leaves its exit status in `status`.
run_engine() {
  local machine=$1 kill=$2
  shift 2
  status=0
  # The subshell takes the shell's note of a killed program.
  (
    VANTREL_MACHINE=$machine VANTREL_KILL_AFTER_CHANGES=$kill \
      "$engine" --workdir "$package_workdir" "$@" >>"$machine.out" 2>&1
    exit $?
  ) 2>/dev/null || status=$?
}

# changes <machine>: the count that the last run of the front end wrote at its end.
changes() {
  sed -n 's/^vantrel: \([0-9]*\) machine changes$/\1/p' "$1.out" | tail -n 1
}

# The machine as it starts, with the package copied in.
start="$work/start"
"$tool" create "$start" >/dev/null
VANTREL_MACHINE=$start copy_package >/dev/null
VANTREL_MACHINE=$start "$tool" snapshot "$work/start.snapshot" >/dev/null

# compare <machine>: 0 when the machine equals the start but for the debug log.
compare() {
  local machine=$1
  VANTREL_MACHINE=$machine "$tool" snapshot "$machine.snapshot" >/dev/null
  "$tool" diff "$work/start.snapshot" "$machine.snapshot" >"$machine.difference"
  ! grep -vF -- "$debug_log_line" "$machine.difference" >/dev/null
}

# The whole runs: the counts, and the installed machine that the uninstall points start from.
installed="$work/installed"
cp -a "$start" "$installed"
run_engine "$installed" 1000000000 install "$install_script"
((status == 0)) || {
  cat "$installed.out"
  echo "killspread: the whole install failed ($status)" >&2
  exit 1
}
install_changes=$(changes "$installed")
whole="$work/whole"
cp -a "$installed" "$whole"
run_engine "$whole" 1000000000 uninstall "$uninstall_script"
uninstall_changes=$(changes "$whole")
if ((status != 0)) || ! compare "$whole"; then
  cat "$whole.out" "$whole.difference"
  echo "killspread: the whole uninstall failed ($status) or left changes" >&2
  exit 1
fi

# points <count of changes>: the points of the spread, one a line.
points() {
  local total=$1 i
  if [[ $spread == all ]] || ((spread >= total)); then
    seq 1 "$total"
  elif ((spread < 2)); then
    echo 1
  else
    for ((i = 0; i < spread; ++i)); do
      echo $((1 + ((total - 1) * i + (spread - 1) / 2) / (spread - 1)))
    done | uniq
  fi
}

# run_point <install|uninstall> <N>: one point; prints one line, exits 1 when it fails.
run_point() {
  local kind=$1 n=$2 machine
  machine="$work/$kind-$n"
  if [[ $kind == install ]]; then
    cp -a "$start" "$machine"
    run_engine "$machine" "$n" install "$install_script"
  else
    cp -a "$installed" "$machine"
    run_engine "$machine" "$n" uninstall "$uninstall_script"
  fi
  local killed=$status
  run_engine "$machine" 0 uninstall "$uninstall_script"
  if ((killed == 137 && status == 0)) && compare "$machine"; then
    echo "$kind killed at change $n: the uninstall brought the machine back"
    rm -rf "$machine" "$machine".*
    return 0
  fi
  echo "$kind killed at change $n (exit status $killed): the uninstall's exit status is $status"
  cat "$machine.out"
  echo "the machine's difference from its start:"
  cat "$machine.difference" 2>/dev/null || true
  return 1
}

install_points=$(points "$install_changes")
uninstall_points=$(points "$uninstall_changes")
echo "the install makes $install_changes changes, the uninstall $uninstall_changes;" \
  "killed at $(wc -l <<<"$install_points") and $(wc -l <<<"$uninstall_points") points"
export -f run_point run_engine compare
export work engine tool package_workdir install_script uninstall_script debug_log_line start \
  installed
failed=0
{
  sed 's/^/install /' <<<"$install_points"
  sed 's/^/uninstall /' <<<"$uninstall_points"
} | xargs -P "$jobs" -L 1 bash -c 'run_point "$@"' run_point || failed=1
if ((failed)); then
  echo "killspread: a point failed" >&2
  exit 1
fi
echo "every point passed"
