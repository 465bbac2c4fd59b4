#!/usr/bin/env bash
# The uninstaller's demo: the example package is installed on a fresh machine folder by the
# engine front end (vantrel-engine) and removed by the Uninstall program (vantrel-uninstall),
# first through its windows, then without them.
#
#  1. The GUI: `vantrel-uninstall demo=1` on a virtual display; the package's script checks
#     every component, printer and driver, removes them with the progress popup, shows the finish
#     page and ends. Every window, page and box it shows is saved as a picture.
#  2. The GUI again, with a print job waiting on the printer: the printer's item is greyed and
#     cannot be chosen, so the printer (and the driver it uses) stays.
#  3. Without windows: `vantrel-uninstall /S:`, after the install again.
#  4. Bad input: a second copy while one runs; no product.ini while the package is installed (the
#     run fails, the finish page says so, status 1); no templates and no script.
# After each removal the machine restarts when the run asked for it, and the snapshot difference
# from the machine's start is shown with the reason of each change left.
#
# The program runs as C:\Package\install\x64\Uninstall.exe (VANTREL_PROGRAM), with the Engine
# library of the build copied beside it as engine.dll, the file it loads.
#
# Usage: scripts/demo-uninstall.sh <build dir> [machine folder] [screenshot folder]
#   (defaults: <build dir>/demo-uninstall-machine, <build dir>/demo-screens)
# Needs Xvfb and openbox (scripts/run-gui-tests.sh gives each GUI run a display of its own).
# Stops at the first command that fails, with its exit code. Exits 1 when a run ends with another
# status than expected, or the machine differs from the start by anything but the items named
# with their reason.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-build}" && pwd)
# shellcheck source=scripts/demo-common.sh
source "$repo/scripts/demo-common.sh"

export VANTREL_MACHINE="${2:-$build/demo-uninstall-machine}"
snapshots="$VANTREL_MACHINE.snapshots"
screens="${3:-$build/demo-screens}"
program="$build/install/GUI/Uninstall/vantrel-uninstall"
engine_library="$build/install/engine/libEngine.so"
export VANTREL_PROGRAM="$package_workdir\\Uninstall.exe"

printer='Example Laser 100'
# The changes every run leaves, with their reason.
always_kept=(
  "+ files: $debug_log	"
  "the debug log: it keeps the lines of every run"
  "+ files: C:\\Package\\install\\x64\\engine.dll	"
  "Engine: this demo put the build's libEngine.so beside the program as engine.dll"
  "+ files: C:\\Package\\"
  "the example package: this demo copied it to drive C:, the install did not make it"
)

# How long one run of the program may take before it is ended, in seconds.
run_limit=180

fail() {
  echo "demo-uninstall: $*" >&2
  exit 1
}

# The debug log's host path and its size now: what a run writes to it comes after that size.
log_file=""
log_size() {
  if [[ -f $log_file ]]; then
    stat -c %s "$log_file"
  else
    echo 0
  fi
}

# Prints the lines the debug log got since the size given, those of the program's runs of Engine
# and their results: where the run began, what Engine removed, and the log's closing line.
show_log_since() {
  local since=$1
  printf '\nThe debug log (%s) since the run began, in part:\n' "$debug_log"
  tail -c +"$((since + 1))" "$log_file" | tr -d '\r' |
    grep -E 'Calling engine with script : |Output log file: |^\[--|^Uninstalling |^- Component: |Gui bypassed|invalid product.ini|\(path: |UninstallApp::|\* Finished Uninstallation GUI' || true
}

# Installs the package with the front end, restarting the machine when it asks.
install_package() {
  engine_run install 'C:\Package\install\x64\install.isf'
  reboot_when_asked
  engine_run printers
  engine_run drivers
}

# Restarts the machine when a program asked Windows to restart.
restart_when_requested() {
  local requests
  requests=$("$tool" restart-requests)
  printf '%s\n' "$requests"
  if [[ $requests == *"requested: "* ]]; then
    run reboot
  fi
}

# gui_uninstall <screens> <expected status> <argument>...: vantrel-uninstall with the arguments
# on a virtual display of its own, its windows saved in the folder <screens>; fails unless it
# ends with the status expected. Lists the pictures.
gui_uninstall() {
  local shots=$1 expected=$2
  shift 2
  rm -rf "$shots"
  printf '\n$ VANTREL_SCREENSHOTS=%s vantrel-uninstall' "$shots"
  if (($#)); then printf " '%s'" "$@"; fi
  printf '   (on a virtual display)\n'
  local status=0
  VANTREL_SCREENSHOTS="$shots" "$repo/scripts/run-gui-tests.sh" \
    timeout "$run_limit" "$program" "$@" || status=$?
  echo "exit status $status"
  printf 'pictures:\n'
  ls "$shots" 2>/dev/null | sed 's/^/  /' || true
  ((status == expected)) || fail "vantrel-uninstall ended with $status, not $expected"
}

# vantrel-uninstall /S: without a display; fails unless it ends with 0 (done) or 2 (done, Windows
# to restart), and restarts the machine when the run asks for it.
silent_uninstall() {
  local since status=0
  since=$(log_size)
  printf '\n$ vantrel-uninstall /S:   (no display)\n'
  env -u DISPLAY timeout "$run_limit" "$program" /S: || status=$?
  echo "exit status $status"
  ((status == 0 || status == 2)) || fail "the silent run ended with $status"
  show_log_since "$since"
  if ((status == 2)); then
    echo "the run asks for a restart"
    run reboot
  else
    restart_when_requested
  fi
}

# The picture of the folder whose name (after its number) begins with the text; fails without.
picture() {
  local found
  found=$(ls "$1" 2>/dev/null | grep -m1 -E "^[0-9]+-$2" || true)
  [[ -n $found ]] || fail "no picture $2 in $1"
  echo "$1/$found"
}

section "A fresh machine folder with the default image"
fresh_machine

section "The example package goes to C:\\Package, Engine beside the uninstaller"
copy_package
cp "$engine_library" "$("$tool" resolve "$package_workdir\\engine.dll")"
echo "copied $engine_library to $package_workdir\\engine.dll"
run ls 'C:\Package\install\Config\*'
log_file=$("$tool" resolve "$debug_log")

section "The install by the engine front end"
install_package

section "1. The uninstall through the windows: vantrel-uninstall demo=1"
run snapshot "$snapshots/installed"
since=$(log_size)
gui_uninstall "$screens/gui" 0 demo=1
picture "$screens/gui" "Remove_Example_Printer_Software" >/dev/null
picture "$screens/gui" "Components" >/dev/null
picture "$screens/gui" "Finish" >/dev/null
show_log_since "$since"
restart_when_requested
run snapshot "$snapshots/gui"
printf '\nWhat the run removed:\n'
"$tool" diff "$snapshots/installed" "$snapshots/gui" | grep -vF "~ files: $debug_log" || true
check_difference start gui gui "${always_kept[@]}"

section "2. The same with a print job waiting on the printer"
install_package
run queue "$printer" add 'Quarterly report.doc'
run snapshot "$snapshots/busy-installed"
since=$(log_size)
gui_uninstall "$screens/busy-printer" 0 demo=1
show_log_since "$since"
restart_when_requested
run queue "$printer"
run snapshot "$snapshots/busy"
printers_key='HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print'
check_difference start busy busy "${always_kept[@]}" \
  "+ printers: $printer	" "the printer: a job waits in its queue, so its item could not be chosen" \
  "+ registry: [$printers_key\\Printers\\$printer]" "the printer, as the spooler keeps it" \
  "~\"Device\"=\"$printer," "the user's default printer, the printer that stays" \
  "+ files: C:\\Windows\\System32\\spool\\PRINTERS\\" "the waiting job's page in the spool folder" \
  "+ drivers: " "the printer's driver: the printer that stays uses it" \
  "+ registry: [$printers_key\\Environments\\" "the printer's driver, as the spooler keeps it" \
  "+ files: C:\\Windows\\System32\\spool\\drivers\\" "the driver's files: the printer that stays uses them" \
  "+ files: C:\\Windows\\Inf\\oem" "the driver's INF file, staged while the driver is installed" \
  "+ files: C:\\Windows\\System32\\VntFiles.ulf	" \
  "the uninstall log: it keeps the printer and the driver for a later uninstall" \
  "+ files: C:\\Program Files\\Example Printer\\" \
  "the uninstaller: it stays while the printer and the driver are installed, to remove them later" \
  "+ registry: [HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall" \
  "the product's entry in Add/Remove Programs, which starts that uninstaller"

section "3. Without windows: vantrel-uninstall /S:"
run queue "$printer" purge
install_package
silent_uninstall
run snapshot "$snapshots/silent"
check_difference start silent silent "${always_kept[@]}"

section "4. Bad input"
config=$("$tool" resolve 'C:\Package\install\Config')

printf '\n-- A second copy while the first runs: the box that one runs already, status 1\n'
# The first copy waits on its welcome page until it is ended (by the id of its time limit,
# which hands the signal on).
rm -rf "$screens/first-copy"
VANTREL_SCREENSHOTS="$screens/first-copy" "$repo/scripts/run-gui-tests.sh" \
  sh -c 'echo $$ >"$0"; exec timeout "$1" "$2"' "$snapshots/first-copy.pid" "$run_limit" \
  "$program" &
first_copy=$!
end_first_copy() {
  [[ -f $snapshots/first-copy.pid ]] && kill "$(cat "$snapshots/first-copy.pid")" 2>/dev/null
  wait "$first_copy" 2>/dev/null || true
  rm -f "$snapshots/first-copy.pid"
}
trap end_first_copy EXIT
for _ in $(seq 100); do
  ls "$screens/first-copy" 2>/dev/null | grep -q Welcome && break
  sleep 0.2
done
ls "$screens/first-copy" 2>/dev/null | grep -q Welcome || fail "the first copy shows no window"
gui_uninstall "$screens/second-copy" 1
picture "$screens/second-copy" "Error" >/dev/null
end_first_copy
trap - EXIT
echo "the first copy is ended"

printf '\n-- No product.ini, the package installed: the uninstall fails and the finish page says so,\n'
printf '   status 1, nothing removed\n'
install_package
run snapshot "$snapshots/failed-installed"
mv "$config/product.ini" "$snapshots/product.ini"
since=$(log_size)
gui_uninstall "$screens/no-product-ini" 1 demo=1
mv "$snapshots/product.ini" "$config/product.ini"
show_log_since "$since"
picture "$screens/no-product-ini" "Components" >/dev/null
picture "$screens/no-product-ini" "Finish" >/dev/null
run snapshot "$snapshots/failed"
check_difference failed-installed failed failed \
  "~ files: $debug_log:" "the debug log: it keeps the lines of every run"
printf '\nThe package goes, without windows, with its product.ini back\n'
silent_uninstall

printf '\n-- No templates and no script: the box that the windows cannot be shown, status 1\n'
mv "$config/uninstall.xml" "$config/uninstall.cgf" "$snapshots/"
gui_uninstall "$screens/no-templates" 1
mv "$snapshots/uninstall.xml" "$snapshots/uninstall.cgf" "$config/"
picture "$screens/no-templates" "Uninstall" >/dev/null

run snapshot "$snapshots/end"
check_difference start end end "${always_kept[@]}"
printf '\nThe pictures are in %s\n' "$screens"
