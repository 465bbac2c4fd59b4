#!/usr/bin/env bash
# The demo: makes a fresh machine folder in the build folder, puts the example package on its
# drive C: and shows what the install library sees there.
# Usage: scripts/demo.sh <build dir>
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-build}" && pwd)
tool="$build/tools/machine/vantrel-machine"

export VANTREL_MACHINE="$build/demo-machine"
rm -rf "$VANTREL_MACHINE"

run() {
  printf '\n$ vantrel-machine'
  printf " '%s'" "$@"
  printf '\n'
  "$tool" "$@"
}

echo "== A fresh machine folder with the default image"
run create "$VANTREL_MACHINE"
run ls 'C:\'

echo
echo "== The example package goes to C:\\Package"
package=$("$tool" resolve 'C:\Package')
mkdir -p "$package"
cp -R "$repo/examples/." "$package/"
echo "copied $repo/examples to $package"

echo
echo "== Names are found ignoring case; a folder lists \".\" and \"..\" first"
run ls 'c:\PACKAGE\config'
run ls 'C:\windows\SYSTEM32\SPOOL\drivers'
run ls 'c:\package\CONFIG\*.INI'
run resolve 'c:\PACKAGE\config\PRODUCT.INI'
run resolve 'C:\Windows\System32\..\..\..\Package\New Folder\x.txt'

echo
echo "== product.ini read as an INI model"
run ini 'C:\Package\Config\product.ini'
run ini 'c:\package\config\PRODUCT.INI' general
run ini 'c:\package\config\PRODUCT.INI' GENERAL productkey
