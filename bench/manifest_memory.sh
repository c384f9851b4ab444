#!/usr/bin/env bash
# Peak memory of the launcher reading a manifest of LINES file lines
# (default 1,000,000, paths like data/d0001/file0001234.bin): "/prunecheck"
# parses it and builds what the prune needs, with no game file on disk.
# Usage: bench/manifest_memory.sh [LAUNCHER] [LINES]   (LAUNCHER defaults to
# build/release/bin/Launcher). Prints the peak resident size in MiB.
set -euo pipefail
launcher=$(realpath "${1:-build/release/bin/Launcher}")
lines=${2:-1000000}
work=$(mktemp -d "${TMPDIR:-/tmp}/miren-manifest-memory-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/launcher"
cp "$launcher" "$work/Launcher"
awk -v n="$lines" 'BEGIN {
  print "version 3"; print "maintenance 0"; print "prune data"
  for (i = 0; i < n; i++)
    printf "file d41d8cd98f00b204e9800998ecf8427e 0 data/d%04d/file%07d.bin\n", int(i / 1000), i
  printf "end %d\n", n
}' >"$work/manifest.txt"
peak=$(cd "$work" && /usr/bin/time -f %M ./Launcher /prunecheck manifest.txt 2>&1 >/dev/null | tail -1)
head -1 "$work/launcher/prune-check.txt"
echo "peak $((peak / 1024)) MiB for $lines lines ($(stat -c %s "$work/manifest.txt") bytes)"
