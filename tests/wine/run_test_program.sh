#!/usr/bin/env bash
# Runs a test program of the Windows build under Wine: ctest's emulator for
# the GoogleTest binaries, for their listing and for each test.
#   run_test_program.sh PROGRAM.exe ARGUMENTS...
# MIREN_TEST_WINE_RUNNER names the runner (scripts/wine-run by default).
# Wine's server now and then drops a program that starts just as another
# ends: it fails before the program's main() ran, with nothing written. A
# GoogleTest program always writes its first line ("Running main() from"),
# so a failure with no output at all is that drop, and only it is run once
# more. Every other failure, a flaky test's too, counts as it is.
set -uo pipefail
wine_run=${MIREN_TEST_WINE_RUNNER:-$(cd "$(dirname "$0")/../.." && pwd)/scripts/wine-run}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkfifo "$scratch/stderr"
for attempt in 1 2; do
  # Both streams pass through as they come and are kept to be looked at.
  tee "$scratch/err" <"$scratch/stderr" >&2 &
  copier=$!
  "$wine_run" "$@" 2>"$scratch/stderr" | tee "$scratch/out"
  status=${PIPESTATUS[0]}
  wait "$copier"
  if [ "$status" -eq 0 ] || [ -s "$scratch/out" ] || [ -s "$scratch/err" ] || [ "$attempt" -eq 2 ]; then
    break
  fi
  echo "Wine ended $(basename "$1") with status $status before it wrote anything; starting it once more" >&2
done
exit "$status"
