#!/usr/bin/env bash
# Peak memory of a whole "/patchnow" run against a manifest of LINES file
# lines (default 1,000,000, paths like data/d0001/file0001234.bin, an "end"
# line, "prune data"), served on loopback by the built patchtool. MODE:
#   current  every file is on disk and in launcher\filecache.txt: the check
#            vouches for each from the cache, the cache is left as it is,
#            the prune walks every folder (what an unchanged game costs)
#   fresh    no file is on disk, and the file cache of an older release
#            names them all: the run needs every file, the server has none,
#            so it fails on its first download, then saves the cache
# Usage: bench/patch_memory.sh [MODE] [LINES] [BUILD]   (BUILD defaults to
# build/release). Prints the run's result and its peak resident size in MiB.
set -euo pipefail
mode=${1:-current}
lines=${2:-1000000}
build=$(realpath "${3:-build/release}")
work=$(mktemp -d "${TMPDIR:-/tmp}/miren-patch-memory-XXXXXX")
server=
cleanup() {
  [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/served" "$work/game/launcher"
cp "$build/bin/Launcher" "$work/game/Launcher"

awk -v n="$lines" 'BEGIN {
  print "version 3"; print "maintenance 0"; print "prune data"
  for (i = 0; i < n; i++)
    printf "file d41d8cd98f00b204e9800998ecf8427e 0 data/d%04d/file%07d.bin\n", int(i / 1000), i
  printf "end %d\n", n
}' >"$work/served/manifest.txt"

# The game folder: empty files and their cache lines (the last-write time
# as a FILETIME count, as the launcher writes it).
python3 - "$work/game" "$lines" "$mode" <<'EOF'
import os, sys
game, lines, mode = sys.argv[1], int(sys.argv[2]), sys.argv[3]
with open(os.path.join(game, "launcher", "filecache.txt"), "w", newline="") as cache:
    for i in range(lines):
        rel = "data/d%04d/file%07d.bin" % (i // 1000, i)
        time = 0
        if mode == "current":
            path = os.path.join(game, rel)
            if i % 1000 == 0:
                os.makedirs(os.path.dirname(path), exist_ok=True)
            os.close(os.open(path, os.O_CREAT | os.O_WRONLY, 0o644))
            time = os.stat(path).st_mtime_ns // 100 + 116444736000000000
        cache.write("d41d8cd98f00b204e9800998ecf8427e 0 %d %s\r\n" % (time, rel.replace("/", "\\")))
EOF

"$build/bin/patchtool" serve "$work/served" --port 0 --quiet >"$work/serve.log" 2>&1 &
server=$!
for _ in $(seq 100); do
  grep -q '^serving' "$work/serve.log" && break
  sleep 0.1
done
url=$(sed -n 's/^serving .* at \(http:[^ ]*\) .*/\1/p' "$work/serve.log")
printf '[Patch]\r\nUrl=%s\r\n' "$url" >"$work/game/launcher/launcher.ini"

peak=$(cd "$work/game" && /usr/bin/time -f %M ./Launcher /patchnow 2>&1 >/dev/null | tail -1)
grep -E '^(result|needed|error|ms) ' "$work/game/launcher/patchnow.txt" | tr '\n' ' '
echo
echo "peak $((peak / 1024)) MiB for /patchnow ($mode) of $lines lines"
