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
# shellcheck source=scripts/demo-common.sh
source "$repo/scripts/demo-common.sh"

export VANTREL_MACHINE="${2:-$build/demo-machine}"
snapshots="$VANTREL_MACHINE.snapshots"

section "A fresh machine folder with the default image"
# The machine as it starts, to compare with at the end.
fresh_machine

section "The example package goes to C:\\Package"
copy_package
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
# What stays on purpose, with the reason.
check_difference start end difference \
  "+ files: C:\\Documents and Settings\\Admin\\Local Settings\\Temp\\install.log	" \
  "the debug log: it keeps the lines of both runs" \
  "+ files: C:\\Package\\" \
  "the example package: this demo copied it to drive C:, the install did not make it"
