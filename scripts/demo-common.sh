# What the demo scripts (scripts/demo.sh, scripts/demo-uninstall.sh) share; sourced, not run.
#
# Before sourcing, the script sets `repo` (the repository) and `build` (the build folder, an
# absolute path). Sourcing sets `tool` and `engine` (the machine tool and the engine front end of
# that build), `package_workdir` (the example package's working folder on the machine) and
# `debug_log` (the machine's path of the debug log that the engine and the uninstaller write).

tool="$build/tools/machine/vantrel-machine"
engine="$build/tools/engine/vantrel-engine"
package_workdir='C:\Package\install\x64'
debug_log='C:\Documents and Settings\Admin\Local Settings\Temp\install.log'

# Runs the machine tool with its command line shown.
run() {
  printf '\n$ vantrel-machine'
  printf " '%s'" "$@"
  printf '\n'
  "$tool" "$@"
}

section() {
  printf '\n== %s\n' "$1"
}

# Makes the machine folder $VANTREL_MACHINE afresh, with the snapshot folder $snapshots beside
# it (snapshots are kept outside the machine folder, so that they are not part of what they
# compare), and takes the snapshot "start".
fresh_machine() {
  rm -rf "$VANTREL_MACHINE" "$snapshots"
  mkdir -p "$snapshots"
  run create "$VANTREL_MACHINE"
  run ls 'C:\'
  run snapshot "$snapshots/start"
}

# Copies the example package to C:\Package.
copy_package() {
  local package
  package=$("$tool" resolve 'C:\Package')
  mkdir -p "$package"
  cp -R "$repo/examples/." "$package/"
  echo "copied examples/ to $package"
}

# The front end with the package's working folder. Prints its output, which is left in
# last_output; the reboot flag it printed is left in reboot_alert.
reboot_alert=false
last_output=""
engine_run() {
  printf '\n$ vantrel-engine'
  printf " '%s'" "$@"
  printf '\n'
  local output
  output=$("$engine" --workdir "$package_workdir" "$@") || {
    printf '%s\n' "$output"
    return 1
  }
  printf '%s\n' "$output"
  last_output=$output
  if [[ $output == *"GetRebootAlert: true"* ]]; then
    reboot_alert=true
  fi
}

# Restarts the machine when the last run asked for it.
reboot_when_asked() {
  if [[ $reboot_alert == true ]]; then
    echo "the library asks for a restart"
    run reboot
    reboot_alert=false
  else
    echo "the library asks for no restart"
  fi
}

# check_difference <before> <after> <name> <prefix> <reason> [<prefix> <reason> ...]
# Shows the difference between two snapshots of $snapshots (kept as <name>.difference there)
# and the changes kept on purpose: a line of the difference that starts with one of the
# prefixes (or, for a prefix written "~text", that holds the text) is kept for the reason beside
# it; the first that matches counts. Every other line is shown as an unexpected change; then the
# result is 1.
check_difference() {
  local before=$1 after=$2 name=$3
  shift 3
  local kept=("$@")
  local difference="$snapshots/$name.difference" reasons="$snapshots/$name.reasons"
  printf '\n$ vantrel-machine %s\n' "'diff' '$snapshots/$before' '$snapshots/$after'"
  "$tool" diff "$snapshots/$before" "$snapshots/$after" | tee "$difference"
  : >"$reasons"
  local unexpected=0 line reason prefix i
  while IFS= read -r line; do
    reason=""
    for ((i = 0; i < ${#kept[@]}; i += 2)); do
      prefix=${kept[i]}
      if [[ $prefix == "~"* ]]; then
        [[ $line == *"${prefix:1}"* ]] || continue
      else
        [[ $line == "$prefix"* ]] || continue
      fi
      reason=${kept[i + 1]}
      break
    done
    if [[ -z $reason ]]; then
      printf 'unexpected change: %s\n' "$line"
      unexpected=1
    fi
    printf '%s\n' "$reason" >>"$reasons"
  done <"$difference"

  printf '\nKept on purpose, with the reason:\n'
  grep -v '^$' "$reasons" | sort | uniq -c | sed 's/^ *\([0-9]*\) /\1 change(s): /' || true
  if ((unexpected)); then
    echo "changes that are not named above are left" >&2
    return 1
  fi
  echo "nothing else changed"
}
