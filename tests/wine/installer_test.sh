#!/usr/bin/env bash
# The Windows installer that "patchtool installer" makes, run under Wine as a
# player would: silent installs into folders with blanks and non-ASCII
# letters, the launcher it installed, silent uninstalls. One case per run:
#   installer_test.sh CASE LAUNCHER_EXE RUN_LINE_EXE NEWER_LAUNCHER_EXE PATCHTOOL
# CASE: install_patch_uninstall, copied_uninstaller, over_newer, busy or signed.
# PATCHTOOL is the Linux build's (makensis is a Linux program here).
set -euo pipefail
case_name=$1
launcher_exe=$2
run_line_exe=$3
newer_launcher_exe=$4
patchtool=$5
root=$(cd "$(dirname "$0")/../.." && pwd)
wine_run=$root/scripts/wine-run
# The prefix of the run (scripts/test windows makes a fresh one), else the
# build's own.
export WINEPREFIX=${WINEPREFIX:-$root/build/windows/wine-prefix}

work=$(mktemp -d)
server_pid=
background_pid=
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; fi
  if [ -n "$background_pid" ]; then kill "$background_pid" 2>/dev/null || true; fi
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL ($case_name): $*" >&2
  exit 1
}

[ -x "$patchtool" ] || fail "no Linux patchtool at $patchtool (./scripts/build makes it)"

# Every case installs a game of its own title: its own folder, entry and shortcut.
title="Mirén Test ${case_name//_/ }"
# The install folder on both sides (Wine maps C: to drive_c).
folder_windows="C:\\Spiele mit Ümlaut\\$title"
folder="$WINEPREFIX/drive_c/Spiele mit Ümlaut/$title"
key="HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$title"

windows_path() { printf 'Z:%s' "${1//\//\\}"; }

# Runs one Windows command line exactly as written; its exit code is ours.
run_line() { "$wine_run" "$run_line_exe" "$1"; }

write_ini() {
  printf '[Launcher]\r\nServerName = %s\r\nVersion = 3.2\r\n[Patch]\r\nUrl = %s\r\nThreads = 4\r\n[Notice]\r\nFeedUrl = off\r\n[ClubWar]\r\nFeedUrl = off\r\n' \
    "$title" "$1" >"$work/launcher.ini"
}

build_installer() {
  "$patchtool" installer --launcher "$launcher_exe" --ini "$work/launcher.ini" \
    --out "$work/setup.exe" --publisher "Miren Test Publisher" "$@" >"$work/build.log" 2>&1 ||
    fail "patchtool installer: $(cat "$work/build.log")"
}

install_silently() {
  local code=0
  run_line "\"$(windows_path "$work/setup.exe")\" /S /D=$folder_windows" || code=$?
  [ "$code" = 0 ] || fail "the silent install exited with $code"
}

# The uninstall entry as "name=value" lines, or nothing when there is none.
entry_values() {
  rm -f "$work/entry.reg"
  "$wine_run" reg export "$key" "$(windows_path "$work/entry.reg")" >/dev/null 2>&1 || return 0
  iconv -f UTF-16LE -t UTF-8 "$work/entry.reg" | tr -d '\r' | sed -n 's/^"\([^"]*\)"=/\1=/p'
}

expect_value() {
  grep -qxF -- "$1=$2" <<<"$3" || fail "entry value $1 is not $2: $3"
}

shortcut() { find "$WINEPREFIX/drive_c/users" -path "*/Start Menu/Programs/$title.lnk" | head -n 1; }

tree() { (cd "$1" && find . -type f | LC_ALL=C sort); }

# The pictures of a program's icon, one MD5 per size.
icon_pictures() {
  local pictures="$work/icon-$(basename "$1")"
  mkdir -p "$pictures"
  wrestool -x -t 14 "$1" >"$pictures/icon.ico" || fail "no icon in $1"
  (cd "$pictures" && icotool -x icon.ico && md5sum icon_*.png)
}

# Installer and uninstaller: the launcher's icon, a version resource, and
# (the installer) a manifest that asks for no elevation.
check_resources() {
  local launcher_icon program
  launcher_icon=$(icon_pictures "$launcher_exe")
  for program in "$work/setup.exe" "$folder/uninstall.exe"; do
    [ "$(icon_pictures "$program")" = "$launcher_icon" ] || fail "$program lacks the launcher's icon"
    wrestool -l "$program" | grep -q 'type=version' || fail "$program has no version resource"
  done
  wrestool -x --raw -t 24 "$work/setup.exe" | grep -q 'level="asInvoker"' ||
    fail "the installer's manifest asks for elevation"
}

# A release on a loopback server, served by patchtool itself.
serve_release() {
  mkdir -p "$work/release/data"
  printf 'game' >"$work/release/GameClient.exe"
  printf 'map data' >"$work/release/data/Map 01.dat"
  "$patchtool" manifest "$work/release" --version 5 >/dev/null ||
    fail "patchtool manifest failed"
  "$patchtool" serve "$work/release" --port 0 --quiet >"$work/serve.log" 2>&1 &
  server_pid=$!
  for _ in $(seq 100); do
    grep -q 'http://' "$work/serve.log" && break
    sleep 0.05
  done
  url=$(grep -o 'http://[^ ]*' "$work/serve.log" | head -n 1)
  [ -n "$url" ] || fail "the release server did not start: $(cat "$work/serve.log")"
}

case_install_patch_uninstall() {
  serve_release
  write_ini "$url"
  build_installer
  install_silently
  cmp "$launcher_exe" "$folder/Launcher.exe" || fail "Launcher.exe is not the one built"
  cmp "$work/launcher.ini" "$folder/launcher/launcher.ini" || fail "launcher.ini changed on its way"
  [ -f "$folder/uninstall.exe" ] || fail "no uninstall.exe"
  local values
  values=$(entry_values)
  expect_value DisplayName "\"$title\"" "$values"
  expect_value Publisher '"Miren Test Publisher"' "$values"
  expect_value DisplayVersion '"3.2"' "$values"
  expect_value InstallLocation "\"${folder_windows//\\/\\\\}\"" "$values"
  expect_value DisplayIcon "\"${folder_windows//\\/\\\\}\\\\Launcher.exe,0\"" "$values"
  expect_value UninstallString "\"\\\"${folder_windows//\\/\\\\}\\\\uninstall.exe\\\"\"" "$values"
  expect_value QuietUninstallString "\"\\\"${folder_windows//\\/\\\\}\\\\uninstall.exe\\\" /S\"" "$values"
  expect_value NoModify dword:00000001 "$values"
  expect_value NoRepair dword:00000001 "$values"
  grep -q '^EstimatedSize=dword:' <<<"$values" || fail "no EstimatedSize: $values"
  [ -n "$(shortcut)" ] || fail "no Start-menu shortcut"
  check_resources

  # The installed launcher brings the game folder up to date.
  (cd "$folder" && "$wine_run" Launcher.exe /patchnow) || fail "Launcher.exe /patchnow did not run"
  head -n 1 "$folder/launcher/patchnow.txt" | grep -q '^result ok' ||
    fail "patchnow: $(cat "$folder/launcher/patchnow.txt")"
  [ "$(cat "$folder/data/Map 01.dat")" = "map data" ] || fail "the game was not installed"
  mkdir -p "$folder/screenshots"
  printf 'mine' >"$folder/screenshots/shot 1.png"
  printf 'mine' >"$folder/data/notes.txt"

  local code=0
  run_line "\"$folder_windows\\uninstall.exe\" /S" || code=$?
  [ "$code" = 0 ] || fail "the silent uninstall exited with $code"
  [ "$(tree "$folder")" = "$(printf './data/notes.txt\n./screenshots/shot 1.png')" ] ||
    fail "after the uninstall the folder holds: $(tree "$folder")"
  [ -z "$(entry_values)" ] || fail "the uninstall entry is still there"
  [ -z "$(shortcut)" ] || fail "the shortcut is still there"
}

# An uninstaller copied into a folder of other files deletes nothing, even
# beside a launcher and its file list.
case_copied_uninstaller() {
  write_ini "http://127.0.0.1:9/"
  build_installer
  install_silently
  local other="$WINEPREFIX/drive_c/Other Games/Ötztal"
  mkdir -p "$other/launcher" "$other/data"
  cp "$folder/uninstall.exe" "$folder/Launcher.exe" "$other/"
  printf 'theirs' >"$other/data/file.bin"
  printf 'd41d8cd98f00b204e9800998ecf8427e 6 0 data\\file.bin\r\n' >"$other/launcher/filecache.txt"
  printf 'installer 3.2\r\n' >"$other/launcher/installed.txt"
  local before code=0
  before=$(tree "$other")
  run_line "\"C:\\Other Games\\Ötztal\\uninstall.exe\" /S _?=C:\\Other Games\\Ötztal" || code=$?
  [ "$code" = 2 ] || fail "the copied uninstaller exited with $code"
  [ "$(tree "$other")" = "$before" ] || fail "the copied uninstaller deleted: $(tree "$other")"
  [ -n "$(entry_values)" ] || fail "the copied uninstaller removed the real install's entry"
  [ -f "$folder/Launcher.exe" ] || fail "the copied uninstaller touched the real install"
}

# Installing over an install keeps the state, the game and a newer launcher,
# and replaces launcher.ini.
case_over_newer() {
  write_ini "http://127.0.0.1:9/"
  build_installer
  install_silently
  cp "$newer_launcher_exe" "$folder/Launcher.exe"
  printf '7\r\n' >"$folder/launcher/version.txt"
  printf 'game' >"$folder/GameClient.exe"
  write_ini "http://127.0.0.1:10/"
  build_installer
  install_silently
  cmp "$newer_launcher_exe" "$folder/Launcher.exe" || fail "the newer launcher was replaced"
  cmp "$work/launcher.ini" "$folder/launcher/launcher.ini" || fail "launcher.ini was not replaced"
  [ "$(cat "$folder/launcher/version.txt")" = $'7\r' ] || fail "the state was lost"
  [ "$(cat "$folder/GameClient.exe")" = game ] || fail "the game was lost"
}

# While the game runs from the folder a silent uninstall deletes nothing and
# says so with its exit code.
case_busy() {
  write_ini "http://127.0.0.1:9/"
  build_installer
  install_silently
  cp "$run_line_exe" "$folder/GameClient.exe"
  printf 'd41d8cd98f00b204e9800998ecf8427e 1 0 GameClient.exe\r\n' >"$folder/launcher/filecache.txt"
  local stop="$work/stop"
  (cd "$folder" && exec "$wine_run" GameClient.exe --until "$(windows_path "$stop")") &
  background_pid=$!
  for _ in $(seq 600); do
    [ -f "$stop.running" ] && break
    sleep 0.05
  done
  [ -f "$stop.running" ] || fail "the game stand-in did not start"
  local before code=0
  before=$(tree "$folder")
  run_line "\"$folder_windows\\uninstall.exe\" /S _?=$folder_windows" || code=$?
  [ "$code" = 3 ] || fail "the uninstall beside a running game exited with $code"
  [ "$(tree "$folder")" = "$before" ] || fail "files went while the game ran: $(tree "$folder")"
  [ -n "$(entry_values)" ] || fail "the entry went while the game ran"
  touch "$stop"
  wait "$background_pid" || true
  background_pid=
}

# Installer and uninstaller carry Authenticode signatures that a throwaway CA
# vouches for; one changed byte breaks them. The password shows nowhere.
case_signed() {
  local ca=$work/ca
  mkdir -p "$ca"
  openssl req -x509 -newkey rsa:2048 -nodes -keyout "$ca/ca.key" -out "$ca/ca.pem" -days 2 \
    -subj "/CN=Miren Test CA" >/dev/null 2>&1
  openssl req -newkey rsa:2048 -nodes -keyout "$ca/signer.key" -out "$ca/signer.csr" \
    -subj "/CN=Miren Test Publisher" >/dev/null 2>&1
  printf 'extendedKeyUsage=codeSigning\nkeyUsage=digitalSignature\n' >"$ca/ext.cnf"
  openssl x509 -req -in "$ca/signer.csr" -CA "$ca/ca.pem" -CAkey "$ca/ca.key" -CAcreateserial \
    -out "$ca/signer.pem" -days 2 -extfile "$ca/ext.cnf" >/dev/null 2>&1
  local password="Sesam öffne dich 42"
  printf '%s\n' "$password" >"$ca/password.txt"
  openssl pkcs12 -export -out "$ca/signer.p12" -inkey "$ca/signer.key" -in "$ca/signer.pem" \
    -passout "file:$ca/password.txt" >/dev/null 2>&1 || fail "openssl pkcs12 failed"
  write_ini "http://127.0.0.1:9/"
  build_installer --sign-pkcs12 "$ca/signer.p12" --sign-password-file "$ca/password.txt"
  ! grep -qF "$password" "$work/build.log" || fail "the password shows in the output"
  osslsigncode verify -CAfile "$ca/ca.pem" -in "$work/setup.exe" >"$work/verify.log" 2>&1 ||
    fail "the installer's signature does not verify: $(cat "$work/verify.log")"
  install_silently
  osslsigncode verify -CAfile "$ca/ca.pem" -in "$folder/uninstall.exe" >"$work/verify.log" 2>&1 ||
    fail "the uninstaller's signature does not verify: $(cat "$work/verify.log")"
  # One byte of the program's code changed, well before the signature.
  cp "$work/setup.exe" "$work/changed.exe"
  local byte
  byte=$(od -An -tu1 -j 4096 -N 1 "$work/changed.exe" | tr -d ' ')
  printf "$(printf '\\%03o' $(((byte + 1) % 256)))" |
    dd of="$work/changed.exe" bs=1 seek=4096 count=1 conv=notrunc 2>/dev/null
  ! osslsigncode verify -CAfile "$ca/ca.pem" -in "$work/changed.exe" >/dev/null 2>&1 ||
    fail "a changed byte still verifies"
  # Another CA does not vouch for it.
  openssl req -x509 -newkey rsa:2048 -nodes -keyout "$ca/other.key" -out "$ca/other.pem" -days 2 \
    -subj "/CN=Someone Else" >/dev/null 2>&1
  ! osslsigncode verify -CAfile "$ca/other.pem" -in "$work/setup.exe" >/dev/null 2>&1 ||
    fail "the signature verifies against a CA that never signed it"
}

"case_$case_name"
echo "PASS ($case_name)"
