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

section "The example package goes to C:\\Package"
package=$("$tool" resolve 'C:\Package')
mkdir -p "$package"
cp -R "$repo/examples/." "$package/"
echo "copied examples/ to $package"

section "Names are found ignoring case"
run ls 'c:\package\CONFIG\*.INI'
run resolve 'c:\PACKAGE\config\PRODUCT.INI'

section "product.ini read as an INI model (section and key ignoring case)"
run ini 'C:\Package\Config\product.ini' general
run ini 'c:\package\config\PRODUCT.INI' ARP_Information displayversion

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
