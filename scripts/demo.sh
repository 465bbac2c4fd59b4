#!/usr/bin/env bash
# The demo: makes a fresh machine folder, puts the example package on its drive C: and shows what
# the install library sees there: files found ignoring case, the product description, the
# registry, the Windows version and folders, the services and a file replaced at the next start.
# Usage: scripts/demo.sh <build dir> [machine folder]   (default: <build dir>/demo-machine)
# Stops at the first command that fails, with its exit code.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-build}" && pwd)
tool="$build/tools/machine/vantrel-machine"
engine="$build/tools/engine/vantrel-engine"

export VANTREL_MACHINE="${2:-$build/demo-machine}"
rm -rf "$VANTREL_MACHINE"

run() {
  printf '\n$ vantrel-machine'
  printf " '%s'" "$@"
  printf '\n'
  "$tool" "$@"
}

section() {
  printf '\n== %s\n' "$1"
}

section "A fresh machine folder with the default image"
run create "$VANTREL_MACHINE"
run ls 'C:\'
# The machine as it starts, to compare with at the end (kept outside the machine folder).
start_snapshot="$VANTREL_MACHINE.start.snapshot"
run snapshot "$start_snapshot"

section "The example package goes to C:\\Package"
package=$("$tool" resolve 'C:\Package')
mkdir -p "$package"
cp -R "$repo/examples/." "$package/"
echo "copied examples/ to $package"

section "Names are found ignoring case"
run ls 'c:\package\install\CONFIG\*.INI'
run resolve 'c:\PACKAGE\install\config\PRODUCT.INI'

section "product.ini read as an INI model (section and key ignoring case)"
run ini 'C:\Package\install\Config\product.ini' general
run ini 'c:\package\install\config\PRODUCT.INI' ARP_Information displayversion

section "What a front end asks the engine library before a run"
engine_run() {
  printf '\n$ vantrel-engine'
  printf " '%s'" "$@"
  printf '\n'
  "$engine" --workdir 'C:\Package\install\x64' "$@"
}
engine_run validate-script 'C:\Package\install\x64\install.isf'
engine_run component-status Utility
engine_run --lang de --wide component-status Drivers
engine_run models 'C:\Package\drivers\print\x64'
engine_run model-info 'C:\Package\drivers\print\x64' 'Example Laser 100'

section "The registry: a write, then a read"
run reg set 'HKLM\Software\Quill\Example' DisplayVersion REG_SZ 1.0.0
run reg set 'HKLM\Software\Quill\Example' Installed REG_DWORD 1
run reg query 'hklm\SOFTWARE\quill\example'

section "The Windows version and its folders"
run os

section "Services: the spooler runs from the start"
run service Spooler query
run service spooler stop
run service Spooler start

section "A file replaced at the next start"
system32=$("$tool" resolve 'C:\Windows\System32')
echo "old driver" >"$system32/quill.dll"
echo "new driver" >"$system32/quill.new"
run replace-on-reboot 'C:\Windows\System32\quill.new' 'C:\Windows\System32\quill.dll'
run reboot
run ls 'C:\Windows\System32\quill.*'
echo "quill.dll now holds: $(cat "$system32/quill.dll")"
grep -qx "new driver" "$system32/quill.dll"

section "What changed on the machine since it was made"
run snapshot "$VANTREL_MACHINE.end.snapshot"
run diff "$start_snapshot" "$VANTREL_MACHINE.end.snapshot"
