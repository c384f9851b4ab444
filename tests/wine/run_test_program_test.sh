#!/usr/bin/env bash
# run_test_program.sh starts a program once more only when Wine dropped it
# (a failure with no output at all), with a stand-in for scripts/wine-run
# whose first run behaves as each case says and whose second run passes.
set -euo pipefail
runner=$(cd "$(dirname "$0")" && pwd)/run_test_program.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/wine-run" <<'STANDIN'
#!/usr/bin/env bash
runs=$(($(cat "$RUNS" 2>/dev/null || echo 0) + 1))
echo "$runs" >"$RUNS"
[ "$runs" -gt 1 ] && { echo "[  PASSED  ] 1 test."; exit 0; }
case "$1" in
  dropped) exit 3 ;;
  failed) echo "[  FAILED  ] 1 test." ;;
  crashed) echo "wine: Unhandled page fault" >&2 ;;
  passed) echo "[  PASSED  ] 1 test."; exit 0 ;;
esac
exit 1
STANDIN
chmod +x "$work/wine-run"
failures=0
# case, runs expected, exit status expected
while read -r name runs status; do
  export RUNS=$work/$name.runs
  got=0
  MIREN_TEST_WINE_RUNNER=$work/wine-run "$runner" "$name" >"$work/$name.out" 2>&1 || got=$?
  if [ "$(cat "$RUNS")" != "$runs" ] || [ "$got" != "$status" ]; then
    echo "FAIL ($name): $(cat "$RUNS") runs, status $got; wanted $runs runs, status $status"
    cat "$work/$name.out"
    failures=$((failures + 1))
  fi
done <<'CASES'
dropped 2 0
failed 1 1
crashed 1 1
passed 1 0
CASES
[ "$failures" -eq 0 ]
