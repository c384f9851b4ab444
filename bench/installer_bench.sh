#!/usr/bin/env bash
# The Windows installer's figures: its size against Launcher.exe's, and the
# time of a silent install under Wine (each run into a new folder with a blank
# and non-ASCII letters, in a Wine prefix of its own, after one run that
# starts Wine's server). Needs ./scripts/build and ./scripts/build windows.
# Usage: bench/installer_bench.sh [RUNS]   (9 by default)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-9}
launcher=$root/build/windows/bin/Launcher.exe
run_line=$root/build/windows/tests/run_line.exe
patchtool=$root/build/release/bin/patchtool
for needed in "$launcher" "$run_line" "$patchtool"; do
  [ -f "$needed" ] || { echo "installer_bench: no $needed (build both presets first)" >&2; exit 1; }
done
work=$(mktemp -d)
export WINEPREFIX=$work/prefix
trap 'wineserver -k >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
printf '[Launcher]\r\nServerName = Bench Ünited\r\n[Patch]\r\nUrl = http://127.0.0.1:9/\r\n' >"$work/launcher.ini"
"$patchtool" installer --launcher "$launcher" --ini "$work/launcher.ini" --out "$work/setup.exe" >/dev/null
installer_size=$(stat -c %s "$work/setup.exe")
launcher_size=$(stat -c %s "$launcher")
awk -v i="$installer_size" -v l="$launcher_size" \
  'BEGIN { printf "installer %d bytes, Launcher.exe %d bytes: %.2f x\n", i, l, i / l }'

setup=$(printf 'Z:%s' "${work//\//\\}\\setup.exe")
install() { "$root/scripts/wine-run" "$run_line" "\"$setup\" /S /D=C:\\Bench Ü\\run $1"; }
install warm-up
times=()
for run in $(seq "$runs"); do
  start=$(date +%s%N)
  install "$run"
  times+=($((($(date +%s%N) - start) / 1000000)))
done
printf '%s\n' "${times[@]}" | sort -n | awk '{ t[NR] = $1 } END {
  printf "silent install under Wine, %d runs: min %d ms, median %d ms, max %d ms\n", NR, t[1], t[int((NR + 1) / 2)], t[NR] }'
