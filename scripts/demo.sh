#!/usr/bin/env bash
# The demo: makes a fresh machine folder, puts the example package on its drive C:, asks the
# engine library about it, installs it through the front end (vantrel-engine) with its progress
# (the shared-memory channel's records; the uninstall shows the messages of the progress window),
# shows what the install put on the machine, uninstalls it, restarts the machine when the library
# asks for it, and shows what changed since the machine was made.
# Usage: scripts/demo.sh <build dir> [machine folder]   (default: <build dir>/demo-machine)
# Stops at the first command that fails, with its exit code. Exits 1 when the machine at the end
# differs from the start by anything but the items named below with their reason.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-build}" && pwd)
tool="$build/tools/machine/vantrel-machine"
engine="$build/tools/engine/vantrel-engine"

export VANTREL_MACHINE="${2:-$build/demo-machine}"
rm -rf "$VANTREL_MACHINE"
# Snapshots are kept outside the machine folder, so that they are not part of what they compare.
snapshots="$VANTREL_MACHINE.snapshots"
rm -rf "$snapshots"
mkdir -p "$snapshots"

run() {
  printf '\n$ vantrel-machine'
  printf " '%s'" "$@"
  printf '\n'
  "$tool" "$@"
}

section() {
  printf '\n== %s\n' "$1"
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
  output=$("$engine" --workdir 'C:\Package\install\x64' "$@") || {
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

section "A fresh machine folder with the default image"
run create "$VANTREL_MACHINE"
run ls 'C:\'
# The machine as it starts, to compare with at the end.
run snapshot "$snapshots/start"

section "The example package goes to C:\\Package"
package=$("$tool" resolve 'C:\Package')
mkdir -p "$package"
cp -R "$repo/examples/." "$package/"
echo "copied examples/ to $package"
run ls 'c:\package\install\CONFIG\*.INI'
run ini 'c:\package\install\config\PRODUCT.INI' ARP_Information displayversion

section "What a front end asks the engine library before a run"
engine_run validate-script 'C:\Package\install\x64\install.isf'
engine_run component-status Utility
engine_run --lang de --wide component-status Drivers
engine_run models 'C:\Package\drivers\print\x64'
engine_run model-info 'C:\Package\drivers\print\x64' 'Example Laser 100'

section "The install, with the progress the front end's channel end gets"
"$tool" snapshot "$snapshots/before-install" >/dev/null
engine_run --progress channel install 'C:\Package\install\x64\install.isf'
# The run starts by setting the progress range.
[[ $last_output == "progress: kind 0 "* ]] || {
  echo "the progress channel got no range" >&2
  exit 1
}
reboot_when_asked

section "What the install put on the machine: files, registry values, printers, drivers"
run snapshot "$snapshots/installed"
run diff "$snapshots/before-install" "$snapshots/installed"

section "The printers and drivers as the engine library lists them"
engine_run printers
engine_run drivers
run reg query 'HKLM\SOFTWARE\Example\Utility'

section "The uninstall log"
uninstall_log=$("$tool" resolve 'C:\Windows\System32\VntFiles.ulf')
echo "C:\\Windows\\System32\\VntFiles.ulf:"
tr -d '\r' <"$uninstall_log"

section "The uninstall, with the progress the front end's window gets"
engine_run --progress window uninstall 'C:\Package\install\x64\uninstall.isf'
[[ $last_output == *"window: message 1524 "* ]] || {
  echo "the progress window got no range" >&2
  exit 1
}
reboot_when_asked

section "What changed on the machine since it was made"
run snapshot "$snapshots/end"
printf '\n$ vantrel-machine %s\n' "'diff' '$snapshots/start' '$snapshots/end'"
"$tool" diff "$snapshots/start" "$snapshots/end" | tee "$snapshots/difference"

# What stays on purpose: a line of the difference that starts with a prefix below is kept for
# the reason beside it.
kept=(
  "+ files: C:\\Documents and Settings\\Admin\\Local Settings\\Temp\\install.log	"
  "the debug log: it keeps the lines of both runs"
  "+ files: C:\\Package\\"
  "the example package: this demo copied it to drive C:, the install did not make it"
)
unexpected=0
while IFS= read -r line; do
  reason=""
  for ((i = 0; i < ${#kept[@]}; i += 2)); do
    prefix=${kept[i]}
    [[ $line == "$prefix"* ]] || continue
    reason=${kept[i + 1]}
    break
  done
  if [[ -z $reason ]]; then
    printf 'unexpected change: %s\n' "$line"
    unexpected=1
  fi
  printf '%s\n' "$reason" >>"$snapshots/reasons"
done <"$snapshots/difference"

section "Kept on purpose, with the reason"
if [[ -f "$snapshots/reasons" ]]; then
  grep -v '^$' "$snapshots/reasons" | sort | uniq -c | sed 's/^ *\([0-9]*\) /\1 change(s): /'
fi
if ((unexpected)); then
  echo "the uninstall left changes that are not named above" >&2
  exit 1
fi
echo "nothing else changed"
