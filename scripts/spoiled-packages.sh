#!/usr/bin/env bash
# The example package's uninstaller with its script (uninstall.cgf) or its templates
# (uninstall.xml) spoiled one way at a time, each run once as `vantrel-uninstall demo=1` on a
# fresh machine folder with the package installed, on a virtual display of its own.
#
# A package's script and templates are outside input: a mistake in them must give a log line and
# a refusal, never a signal, a hang or a toolkit dialog. For each case the table gives how the run
# ended (its status, or "waits" for a run that still shows its windows when its time is up, with
# their titles) and the debug log's lines of the run that name the mistake. The script log is
# switched on (the registry value Log of HKLM\Software\Quill is 1), so that its error lines are
# written too.
#
# Usage: scripts/spoiled-packages.sh <build dir> [work folder] [case...]
#   (default work folder: <build dir>/spoiled-packages; default: every case)
# Exits 1 when a run ended by a signal or with a sanitizer's report, waited where it should have
# ended, or ended where it should have waited for the user (the cases whose script cannot start the
# demo). A run that waits is ended by SIGKILL once its time is up.
set -uo pipefail

# Re-entry on the virtual display: --watch <seconds> <windows file> <program> [arguments...] runs
# the program and, when it still runs after the seconds given, writes the titles of the display's
# windows into the file, ends the program and exits 124.
if [[ ${1:-} == --watch ]]; then
  limit=$2 windows=$3
  shift 3
  "$@" &
  pid=$!
  for ((tick = 0; tick < limit * 10; tick++)); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    xwininfo -root -tree | grep -oE '^ +0x[0-9a-f]+ "[^"]+"' | sed -E 's/^ +0x[0-9a-f]+ //' |
      sort -u >"$windows"
    kill -KILL "$pid"
    wait "$pid" 2>/dev/null
    exit 124
  fi
  wait "$pid"
  exit $?
fi

repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?usage: $0 <build dir> [work folder] [case...]}" && pwd)
work=${2:-$build/spoiled-packages}
shift $(($# < 2 ? $# : 2))
# shellcheck source=scripts/demo-common.sh
source "$repo/scripts/demo-common.sh"

program="$build/install/GUI/Uninstall/vantrel-uninstall"
engine_library="$build/install/engine/libEngine.so"
export VANTREL_PROGRAM="$package_workdir\\Uninstall.exe"
config='C:\Package\install\Config'
# Seconds a run may take: the demo's whole uninstall takes a few.
run_limit=60

# The cases: name, file spoiled, what the run must do (ends: it ends by itself with any status;
# waits: its script cannot start the demo, so it shows its window until the user closes it: a
# script that does not parse, or a refused section run that ends the chain of MAIN.Init), and
# the spoil, a Python expression over the file's text `s` (bytes for the binary cases).
# The line-based reader ends a block left open at its section's end, so that script runs.
cases=(
  "self-recursion|cgf|waits|s.replace('[MAIN.Init]\n', '[MAIN.Init]\nRunSection(Loop)\n') + '\n[Loop]\nRunSection(Loop)\n'"
  "mutual-recursion|cgf|waits|s.replace('[MAIN.Init]\n', '[MAIN.Init]\nRunSection(Ping)\n') + '\n[Ping]\nRunSection(Pong)\n\n[Pong]\nRunSection(Ping)\n'"
  "fan-out|cgf|waits|s.replace('[MAIN.Init]\n', '[MAIN.Init]\nRunSection(Fan)\n') + '\n[Fan]\nRunSection(Fan)\nRunSection(Fan)\n'"
  "recursion-in-a-page-load|cgf|ends|s.replace('[Components.Init]\n', '[Components.Init]\nRunSection(Loop)\n') + '\n[Loop]\nRunSection(Loop)\n'"
  "nested-ifs-100000|cgf|ends|s.replace('[MAIN.Init]\n', '[MAIN.Init]\nRunSection(Deep)\n') + '\n[Deep]\n' + 'if CheckVariable(demo,eq,1)\n{\n' * 100000 + '}\n' * 100000"
  "splitter-into-its-pane|cgf|ends|s.replace('[MAIN.Init]\n', '[MAIN.Init]\nChangeWindow(mainSplitter,mainSplitter.left)\n')"
  "main-into-the-splitter|cgf|ends|s.replace('[MAIN.Init]\n', '[MAIN.Init]\nChangeWindow(MAIN,mainSplitter.right)\n')"
  "page-to-the-other-pane|cgf|ends|s.replace('ChangeWindow(Welcome,mainSplitter.right)\n', 'ChangeWindow(Welcome,mainSplitter.right)\nChangeWindow(Welcome,mainSplitter.left)\n')"
  "remove-from-an-empty-list|both|ends|s.replace('[MAIN.Init]\n', '[MAIN.Init]\nRemoveData(EmptyList,0)\nRemoveData(EmptyList,first)\n')"
  "unterminated-block|cgf|ends|s[:s.rindex('}')]"
  "binary-script|cgf|waits|bytes((i * 7919 + 13) % 256 for i in range(4096))"
  "empty-script|cgf|waits|''"
  "cgf-self-recursion|cgf|waits|'[Version]\nScriptVersion=10.6.0\n\n[Main.Init]\nr = WindowChange(\"Banner\", \"mainSplitter.left\");\nr = WindowChange(\"Welcome\", \"mainSplitter.right\");\nr = RunSection(\"Loop\");\n\n[Loop]\nr = RunSection(\"Loop\");\n'"
  "cgf-unterminated-string|cgf|waits|'[Version]\nScriptVersion=10.6.0\n\n[Main.Init]\nr = WindowChange(\"Banner, \"mainSplitter.left\");\nr = WindowChange(\"Welcome\", \"mainSplitter.right\");\n'"
  "cgf-unterminated-block|cgf|waits|'[Version]\nScriptVersion=10.6.0\n\n[Main.Init]\nif (1 == 1) {\nr = WindowChange(\"Banner\", \"mainSplitter.left\");\nr = WindowChange(\"Welcome\", \"mainSplitter.right\");\n'"
  "cgf-remove-from-an-empty-list|both|waits|'[Version]\nScriptVersion=10.6.0\n\n[Main.Init]\nr = WindowChange(\"Banner\", \"mainSplitter.left\");\nr = WindowChange(\"Welcome\", \"mainSplitter.right\");\nr = CtrlRemoveItem(\"EmptyList\", 0);\nr = CtrlRemoveItem(\"EmptyList\", \"first\");\n'"
  "cgf-main-into-a-page|cgf|waits|'[Version]\nScriptVersion=10.6.0\n\n[Main.Init]\nr = WindowChange(\"Banner\", \"mainSplitter.left\");\nr = WindowChange(\"Welcome\", \"mainSplitter.right\");\nr = WindowChange(\"MAIN\", \"Welcome\");\n'"
  "cgf-right-page-to-the-left|cgf|waits|'[Version]\nScriptVersion=10.6.0\n\n[Main.Init]\nr = WindowChange(\"Banner\", \"mainSplitter.left\");\nr = WindowChange(\"Welcome\", \"mainSplitter.right\");\nr = WindowChange(\"Welcome\", \"mainSplitter.left\");\n'"
  "half-template|xml|ends|s[:len(s) // 2]"
  "binary-template|xml|ends|bytes((i * 7919 + 13) % 256 for i in range(4096))"
  "missing-include|xml|ends|s.replace('<GUI>', '<GUI>\n  <Include>Missing.xml</Include>\n  <Include>Missing.xml</Include>', 1)"
  "unknown-element-and-bad-numbers|xml|ends|s.replace('<SIZE>640,480</SIZE>', '<SIZE>-5,x</SIZE><Nonsense/>', 1)"
)
# The list that the remove-from-an-empty-list cases remove from, on the Welcome page.
empty_list='s.replace("<Window ID=\"Welcome\">\n    <PROPERTIES>", "<Window ID=\"Welcome\">\n    <ListBox ID=\"EmptyList\"><POSITION>16,160</POSITION><SIZE>200,40</SIZE></ListBox>\n    <PROPERTIES>", 1)'

# spoil <file> <expression>: applies the expression to the file's text (or bytes) in place.
spoil() {
  python3 - "$1" "$2" <<'EOF'
import sys
path, expression = sys.argv[1], sys.argv[2]
binary = expression.startswith('bytes(')
with open(path, 'rb') as f:
    data = f.read()
s = data if binary else data.decode('utf-8')
result = eval(expression, {'s': s})
with open(path, 'wb') as f:
    f.write(result if isinstance(result, bytes) else result.encode('utf-8'))
EOF
}

rm -rf "$work"
mkdir -p "$work"
summary="$work/summary.txt"
failed=0
for entry in "${cases[@]}"; do
  IFS='|' read -r name file expected expression <<<"$entry"
  if (($#)) && [[ " $* " != *" $name "* ]]; then
    continue
  fi
  export VANTREL_MACHINE="$work/$name/machine"
  snapshots="$work/$name/snapshots"
  mkdir -p "$work/$name"
  {
    fresh_machine
    copy_package
    cp "$engine_library" "$("$tool" resolve "$package_workdir\\engine.dll")"
    engine_run install 'C:\Package\install\x64\install.isf'
    reboot_when_asked
    # The script log's category 1: its errors (category 0) are written too.
    "$tool" reg set 'HKLM\Software\Quill' Log REG_DWORD 1
  } >"$work/$name/setup.txt" 2>&1 || {
    echo "spoiled-packages: the setup of $name failed, see $work/$name/setup.txt" >&2
    exit 1
  }
  case $file in
  cgf) spoil "$("$tool" resolve "$config\\uninstall.cgf")" "$expression" ;;
  xml) spoil "$("$tool" resolve "$config\\uninstall.xml")" "$expression" ;;
  both)
    spoil "$("$tool" resolve "$config\\uninstall.cgf")" "$expression"
    spoil "$("$tool" resolve "$config\\uninstall.xml")" "$empty_list"
    ;;
  esac
  log_file=$("$tool" resolve "$debug_log")
  since=$(stat -c %s "$log_file" 2>/dev/null || echo 0)
  status=0
  VANTREL_SCREENSHOTS="$work/$name/screens" "$repo/scripts/run-gui-tests.sh" \
    "$0" --watch "$run_limit" "$work/$name/windows.txt" "$program" demo=1 \
    >"$work/$name/output.txt" 2>&1 || status=$?
  # The run's lines of the debug log that name a mistake of the package.
  tail -c +"$((since + 1))" "$log_file" | tr -d '\r' >"$work/$name/log.txt"
  lines=$(grep -iE 'refus|nest|deep|pars|syntax|no section|no row|not found|invalid|unterminat|own |itself|inside|expat|xml|cannot|could not|failed|check' \
    "$work/$name/log.txt" | grep -v '^\[--' | sort | uniq -c | sed -E 's/^ +//' | head -n 6)
  if ((status == 124)); then
    outcome="waits, windows: $(paste -sd, "$work/$name/windows.txt")"
  elif ((status > 128)); then
    outcome="SIGNAL $((status - 128))"
  else
    outcome="status $status"
  fi
  # A sanitizer's report of the check build is a fault too, whatever the status.
  if grep -qE 'runtime error|ERROR: (Address|Leak)Sanitizer' "$work/$name/output.txt"; then
    outcome="$outcome, SANITIZER REPORT (see $work/$name/output.txt)"
    status=255
  fi
  verdict=ok
  if ((status > 128 && status != 124)) || [[ $expected == ends && $status == 124 ]] ||
    [[ $expected == waits && $status != 124 ]] ||
    grep -qiE 'debug alert|assert' "$work/$name/windows.txt" 2>/dev/null; then
    verdict=FAILED
    failed=1
  fi
  {
    printf '%-34s %-6s %s (expected: %s)\n' "$name" "$verdict" "$outcome" "$expected"
    printf '%s\n' "$lines" | sed 's/^/    /'
  } | tee -a "$summary"
done
echo "summary: $summary"
exit "$failed"
