#!/usr/bin/env bash
# The launcher over a far link: "/patchnow" from an empty folder across two
# network namespaces whose link delays every packet (wan-link: vde_switch +
# wirefilter), next to `curl --parallel --parallel-max 16` and aria2c on the
# same URLs. The server is nginx, as operators serve releases: plain HTTP, and
# HTTPS both without and with http2, so HTTP/2's effect shows. Two sets:
# 2,000 files of 16-256 KiB and 8 files of 64 MiB. Prints the median of RUNS
# wall times per client and its ratio to curl's.
#
# Usage: bench/far_link.sh [RTT_MS] [RUNS] [LAUNCHER]
#   (defaults 50, 5, build/release/bin/Launcher; MIREN_FAR_SETS="small large",
#   MIREN_FAR_SCHEMES="http https https2", MIREN_FAR_THREADS="16 32" pick less;
#   MIREN_FAR_ARIA2=0 leaves aria2c out; MIREN_FAR_BEFORE=LAUNCHER adds another
#   launcher build, such as the one before a change, as "before-16")
# Needs root (network namespaces) and Debian's vde2, nginx, curl, aria2c;
# without them it says so and exits 0. Runs everything under taskset -c 2-14
# (MIREN_FAR_CPUS names other processors).
set -euo pipefail
cd "$(dirname "$0")/.."
rtt=${1:-50}
runs=${2:-5}
launcher=$(realpath "${3:-build/release/bin/Launcher}")
sets=${MIREN_FAR_SETS:-small large}
schemes=${MIREN_FAR_SCHEMES:-http https https2}
thread_counts=${MIREN_FAR_THREADS:-16 32}
wan=/work/shared/tools/wan-link
[ -x "$wan" ] || wan=$(dirname "$0")/../../shared/tools/wan-link
link=mirenfar
cpus=${MIREN_FAR_CPUS:-2-14}

skip() { echo "far_link: skipped: $*"; exit 0; }
[ "$(id -u)" -eq 0 ] || skip "network namespaces need root"
[ -x "$wan" ] || skip "no wan-link script"
for tool in ip nginx curl openssl md5sum taskset; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done
[ -x "$launcher" ] || skip "no launcher at $launcher (build it first)"
ip netns add mirenfar-probe 2>/dev/null || skip "network namespaces cannot be made here"
ip netns del mirenfar-probe

work=$(mktemp -d "${TMPDIR:-/tmp}/miren-far-link-XXXXXX")
chmod 755 "$work"  # nginx's workers read the release as nobody
cleanup() {
  [ -f "$work/nginx.pid" ] && kill "$(cat "$work/nginx.pid")" 2>/dev/null || true
  "$wan" down "$link" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

taskset -c "$cpus" "$wan" up "$link" "$rtt" >"$work/link.txt" 2>&1 || {
  cat "$work/link.txt"
  skip "the delayed link could not be made (vde2 missing?)"
}
srv=$(sed -n 's/^server \([0-9.]*\) .*/\1/p' "$work/link.txt")
echo "link: $(tail -1 "$work/link.txt") (asked for ${rtt} ms)"
on() { local side=$1; shift; "$wan" exec "$link" "$side" taskset -c "$cpus" "$@"; }

# The release: sizes from a fixed seed, noise from /dev/urandom.
make_set() {
  local name=$1 count=$2 min=$3 max=$4 root=$work/www/$1
  mkdir -p "$root/data"
  awk -v n="$count" -v lo="$min" -v hi="$max" 'BEGIN { srand(12345);
    for (i = 0; i < n; i++) printf "%d data/f%04d.bin\n", lo + int(rand() * (hi - lo + 1)), i }' \
    >"$work/$name.sizes"
  while read -r size path; do head -c "$size" /dev/urandom >"$root/$path"; done <"$work/$name.sizes"
  { echo "version 1"
    (cd "$root" && md5sum data/*) | while read -r md5 path; do
      echo "file $md5 $(stat -c %s "$root/$path") $path"
    done
  } >"$root/manifest.txt"
  (cd "$root" && ls data) >"$work/$name.list"
  echo "$name: $count files, $(du -sm "$root" | cut -f1) MiB"
}
for set in $sets; do
  case $set in
    small) make_set small 2000 16384 262144 ;;
    large) make_set large 8 67108864 67108864 ;;
  esac
done

# A throw-away authority and a certificate for the server's address.
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 \
  -keyout "$work/ca.key" -out "$work/ca.pem" -subj "/CN=Miren far-link authority" 2>/dev/null
openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
  -keyout "$work/server.key" -out "$work/server.csr" -subj "/CN=$srv" 2>/dev/null
printf 'subjectAltName=IP:%s\nbasicConstraints=CA:FALSE\n' "$srv" >"$work/server.ext"
openssl x509 -req -in "$work/server.csr" -CA "$work/ca.pem" -CAkey "$work/ca.key" \
  -CAcreateserial -out "$work/server.pem" -days 2 -extfile "$work/server.ext" 2>/dev/null
cat /etc/ssl/certs/ca-certificates.crt "$work/ca.pem" >"$work/bundle.pem"

mkdir -p "$work/nginx"
cat >"$work/nginx.conf" <<EOF
daemon off;
worker_processes 4;
pid $work/nginx.pid;
error_log $work/nginx/error.log;
events { worker_connections 4096; }
http {
  access_log off;
  sendfile on;
  tcp_nopush on;
  keepalive_requests 100000;
  default_type application/octet-stream;
  client_body_temp_path $work/nginx; proxy_temp_path $work/nginx;
  fastcgi_temp_path $work/nginx; uwsgi_temp_path $work/nginx; scgi_temp_path $work/nginx;
  ssl_certificate $work/server.pem;
  ssl_certificate_key $work/server.key;
  ssl_protocols TLSv1.2 TLSv1.3;
  server { listen $srv:8080; root $work/www; }
  server { listen $srv:8443 ssl; root $work/www; }
  server { listen $srv:8444 ssl http2; root $work/www; }
}
EOF
on srv nginx -p "$work/nginx" -c "$work/nginx.conf" </dev/null >/dev/null 2>&1 &
for _ in $(seq 50); do [ -f "$work/nginx.pid" ] && break; sleep 0.1; done
[ -f "$work/nginx.pid" ] || { cat "$work/nginx/error.log"; skip "nginx did not start"; }
sleep 0.3

base_url() {
  case $1 in
    http) echo "http://$srv:8080/$2/" ;;
    https) echo "https://$srv:8443/$2/" ;;
    https2) echo "https://$srv:8444/$2/" ;;
  esac
}

# Milliseconds of wall time that "$@" takes on the client side.
timed() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1 || echo "far_link: failed: $*" >&2
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}

# Where the client trusts the authority: the bundle bound over the system's.
trusting() {
  on cli unshare --mount --propagation private sh -c \
    'mount --bind "$0" /etc/ssl/certs/ca-certificates.crt && exec "$@"' "$work/bundle.pem" "$@"
}

run_launcher() {  # scheme set threads [program] -> ms; checks the report
  local game=$work/game
  rm -rf "$game"; mkdir -p "$game/launcher"
  cp "${4:-$launcher}" "$game/Launcher"
  printf '[Patch]\nUrl=%s\n' "$(base_url "$1" "$2")" >"$game/launcher/launcher.ini"
  local ms
  ms=$(timed trusting "$game/Launcher" /patchnow "$3")
  grep -q '^result ok' "$game/launcher/patchnow.txt" ||
    echo "far_link: launcher run failed: $(tr '\r\n' '  ' <"$game/launcher/patchnow.txt")" >&2
  echo "$ms"
}

run_curl() {  # scheme set -> ms
  local out=$work/out url
  rm -rf "$out"; mkdir -p "$out"
  url=$(base_url "$1" "$2")
  awk -v u="$url" -v o="$out" '{ printf "url = \"%sdata/%s\"\noutput = \"%s/%s\"\n", u, $1, o, $1 }' \
    "$work/$2.list" >"$work/curl.cfg"
  local version=--http1.1
  [ "$1" = https2 ] && version=--http2
  timed on cli curl -sS --fail --parallel --parallel-max 16 "$version" --cacert "$work/ca.pem" \
    -K "$work/curl.cfg"
}

run_aria2() {  # scheme set -> ms
  local out=$work/out url
  rm -rf "$out"; mkdir -p "$out"
  url=$(base_url "$1" "$2")
  awk -v u="$url" '{ printf "%sdata/%s\n", u, $1 }' "$work/$2.list" >"$work/aria2.list"
  timed on cli aria2c -q -j 16 -x 1 --ca-certificate="$work/ca.pem" --dir="$out" \
    --allow-overwrite=true --auto-file-renaming=false -i "$work/aria2.list"
}

median() { tr ' ' '\n' | grep -v '^$' | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

echo "median of $runs runs, wall ms, from an empty folder; ratio to curl --parallel-max 16"
printf '%-6s %-7s %-16s %8s %7s   %s\n' set scheme client median ratio runs
for set in $sets; do
  for scheme in $schemes; do
    clients="curl"
    # aria2c speaks no HTTP/2.
    [ "${MIREN_FAR_ARIA2:-1}" != 0 ] && command -v aria2c >/dev/null && [ "$scheme" != https2 ] &&
      clients="$clients aria2c"
    for threads in $thread_counts; do clients="$clients launcher-$threads"; done
    [ -n "${MIREN_FAR_BEFORE:-}" ] && clients="$clients before-16"
    declare -A times=()
    for _ in $(seq "$runs"); do  # clients take turns, so a busy moment hits each
      for client in $clients; do
        case $client in
          curl) ms=$(run_curl "$scheme" "$set") ;;
          aria2c) ms=$(run_aria2 "$scheme" "$set") ;;
          launcher-*) ms=$(run_launcher "$scheme" "$set" "${client#launcher-}") ;;
          before-*) ms=$(run_launcher "$scheme" "$set" "${client#before-}" "$MIREN_FAR_BEFORE") ;;
        esac
        times[$client]="${times[$client]:-} $ms"
      done
    done
    curl_median=$(echo "${times[curl]}" | median)
    for client in $clients; do
      m=$(echo "${times[$client]}" | median)
      printf '%-6s %-7s %-16s %8d %7s  %s\n' "$set" "$scheme" "$client" "$m" \
        "$(awk -v a="$m" -v b="$curl_median" 'BEGIN { printf "%.2fx", a / b }')" "${times[$client]}"
    done
    unset times
  done
done
echo "link after the runs: $(on cli ping -c5 -i0.2 -q "$srv" | tail -1)"
