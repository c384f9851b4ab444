#!/usr/bin/env bash
# The Windows launcher's windows under Wine, on a private Xvfb display that
# this test starts and stops, driven with xdotool from a temporary game
# folder. One case per run:
#   window_test.sh CASE LAUNCHER_EXE GAME_STAND_IN_EXE ARTIFACT_FOLDER
# CASE: play, enter, start_error, close, move, second_start, dpi144, options
# or uishot.
set -euo pipefail
case_name=$1
launcher_exe=$2
stand_in_exe=$3
artifacts=$4
root=$(cd "$(dirname "$0")/../.." && pwd)
wine_run=$root/scripts/wine-run
# A Wine prefix of these tests' own: the desktop of a prefix takes the display
# of the first program that starts in it, and the rest of the suite runs
# without one. Each case stops everything of the prefix when it ends.
export WINEPREFIX=$(dirname "$artifacts")/wine-prefix-display

work=$(mktemp -d)
game=$work/game
mkdir -p "$game/launcher" "$artifacts"
xvfb_pid=
wm_pid=
launcher_pid=

cleanup() {
  if [ -n "$launcher_pid" ] && kill -0 "$launcher_pid" 2>/dev/null; then kill "$launcher_pid"; fi
  if [ -n "${dpi_set:-}" ]; then
    "$wine_run" reg delete 'HKCU\Control Panel\Desktop' /v LogPixels /f >/dev/null 2>&1 || true
  fi
  WINEPREFIX=$WINEPREFIX wineserver -k 2>/dev/null || true
  if [ -n "$wm_pid" ]; then kill "$wm_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL ($case_name): $*" >&2
  exit 1
}

# The folder as the Windows side names it (Wine maps / to Z:).
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

start_display() {
  # Xvfb picks a free display number itself and writes it to descriptor 3.
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  [ -s "$work/display" ] || fail "Xvfb did not start"
  display=":$(head -n 1 "$work/display")"
}

# A window manager, for what only one does: iconifying a window. It runs its
# start-up command once it manages the screen.
start_window_manager() {
  DISPLAY=$display openbox --sm-disable --startup "touch '$work/wm-ready'" >/dev/null 2>&1 &
  wm_pid=$!
  for _ in $(seq 300); do
    [ -f "$work/wm-ready" ] && return 0
    sleep 0.1
  done
  fail "openbox did not start"
}

xdo() { DISPLAY=$display xdotool "$@"; }

# The id of the visible window whose whole name is $1, waiting up to $2 s.
wait_for_window() {
  local id=
  for _ in $(seq $((${2:-30} * 10))); do
    id=$(xdo search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 || true)
    [ -n "$id" ] && break
    sleep 0.1
  done
  printf '%s' "$id"
}

# Sets X, Y, WIDTH and HEIGHT of a window.
geometry() { eval "$(xdo getwindowgeometry --shell "$1")"; }

click_at() {
  xdo mousemove --sync "$1" "$2"
  sleep 0.2
  xdo click 1
}

# True when one of the first 8 pixels of row $3 + 1 from column $2 lies
# strictly between black and the brightness of the pixel 16 further in.
smooth_edge() {
  local reference x value brightness
  reference=$(pixel "$1" $(($2 + 16)) $(($3 + 1)))
  reference=$((16#${reference:0:2} + 16#${reference:2:2} + 16#${reference:4:2}))
  for x in $(seq "$2" $(($2 + 7))); do
    value=$(pixel "$1" "$x" $(($3 + 1)))
    brightness=$((16#${value:0:2} + 16#${value:2:2} + 16#${value:4:2}))
    [ "$brightness" -gt 0 ] && [ $((brightness * 5)) -lt $((reference * 4)) ] && return 0
  done
  return 1
}

# "RRGGBB" of a screenshot's pixel.
pixel() { convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}' | tr -d '#'; }

install_game() {
  cp "$launcher_exe" "$game/Launcher.exe"
  cp "$stand_in_exe" "$game/GameClient.exe"
  # No feed of the project's web host is asked for: there is no network here.
  printf '[Notice]\r\nFeedUrl=off\r\n[ClubWar]\r\nFeedUrl=off\r\n' >"$game/launcher/launcher.ini"
}

write_options() {
  printf '%s\r\n' "[SCREEN OPTION]" "dwScrWidth= 1600" "dwScrHeight= 900" "uScrRefreshHz= 60" \
    "bScrWindowed= 0" "bScrWndFullSize= 0" "[GRAPHIC OPTION]" "bGlow= 0" "bShadowLand= 1" \
    "[SOUND OPTION]" "nSndSfx= 0" "nSndMusic= -1000" >"$game/option.ini"
  printf '[PERF]\r\nMaxFps=144\r\nHardwareVP=1\r\n' >"$game/perf.ini"
}

start_launcher() {
  (cd "$game" && MIREN_WINE_DISPLAY=$display exec "$wine_run" Launcher.exe "$@") \
    >"$work/launcher.log" 2>&1 &
  launcher_pid=$!
  main_window=$(wait_for_window "TARV Online - Launcher" 60)
  [ -n "$main_window" ] || fail "no window \"TARV Online - Launcher\": $(cat "$work/launcher.log")"
  geometry "$main_window"
  main_x=$X main_y=$Y
}

# True when the launcher ended within $1 seconds.
launcher_ends() {
  for _ in $(seq $(($1 * 10))); do
    kill -0 "$launcher_pid" 2>/dev/null || return 0
    sleep 0.1
  done
  return 1
}

recorded() { if [ -f "$game/ran.txt" ]; then cat "$game/ran.txt"; fi; }

# The game ran once, in the game folder, named by its full path in quotes.
expect_game_started() {
  local folder
  folder=$(windows_path "$game")
  [ "$(recorded)" = "$folder|\"$folder\\GameClient.exe\" /app_run" ] ||
    fail "the game recorded: $(recorded)"
}

case_play() {
  start_display
  install_game
  start_launcher
  # 1100 x 700, centred on the 1920 x 1080 screen, which is all work area.
  [ "$X,$Y,$WIDTH,$HEIGHT" = "410,190,1100,700" ] || fail "window at $X,$Y size ${WIDTH}x$HEIGHT"
  sleep 1
  import -display "$display" -window root "$artifacts/wine-main-window.png"
  # The rounded corner shows the screen behind; inside is the painted frame.
  [ "$(pixel "$artifacts/wine-main-window.png" 410 190)" = 000000 ] || fail "corner not cut"
  [ "$(pixel "$artifacts/wine-main-window.png" 420 200)" != 000000 ] || fail "frame not shown"
  # The corner's edge is smooth: along the top row some pixel is neither
  # the black behind the window nor as bright as the frame beside it.
  smooth_edge "$artifacts/wine-main-window.png" 410 190 || fail "the corner's edge is not smooth"
  click_at $((main_x + 954)) $((main_y + 626))  # PLAY
  launcher_ends 20 || fail "the launcher is still running after PLAY"
  expect_game_started
}

case_enter() {
  start_display
  install_game
  start_launcher
  xdo mousemove --sync $((main_x + 600)) $((main_y + 300))
  xdo windowactivate --sync "$main_window" 2>/dev/null || true
  xdo key Return
  launcher_ends 20 || fail "the launcher is still running after Enter"
  expect_game_started
}

# Under a window manager: the strip along the top moves the window; a press
# elsewhere does not; the minimise button hides it without ending the launcher.
case_move() {
  start_display
  start_window_manager
  install_game
  start_launcher
  local grab_x=$((main_x + 500)) grab_y=$((main_y + 30)) step
  xdo mousemove --sync "$grab_x" "$grab_y"
  sleep 0.2
  xdo mousedown 1
  for step in $(seq 10); do
    xdo mousemove --sync $((grab_x + 12 * step)) $((grab_y + 5 * step))
    sleep 0.05
  done
  # The launcher hands the drag to the window manager when it handles the
  # press, which a busy launcher does after the pointer has stopped; the
  # window then follows the next motion. So the held pointer steps a pixel
  # aside and back until the window is where the drag puts it.
  for _ in $(seq 100); do
    geometry "$main_window"
    [ "$X,$Y" = "$((main_x + 120)),$((main_y + 50))" ] && break
    xdo mousemove --sync $((grab_x + 121)) $((grab_y + 50))
    xdo mousemove --sync $((grab_x + 120)) $((grab_y + 50))
    sleep 0.1
  done
  xdo mouseup 1
  geometry "$main_window"
  [ "$X,$Y,$WIDTH,$HEIGHT" = "$((main_x + 120)),$((main_y + 50)),1100,700" ] ||
    fail "after the drag the window is at $X,$Y size ${WIDTH}x$HEIGHT"
  local moved_x=$X moved_y=$Y
  xdo mousemove --sync $((moved_x + 600)) $((moved_y + 300))
  xdo mousedown 1
  xdo mousemove --sync $((moved_x + 680)) $((moved_y + 340))
  xdo mouseup 1
  sleep 0.5
  geometry "$main_window"
  [ "$X,$Y" = "$moved_x,$moved_y" ] || fail "a press outside the strip moved the window to $X,$Y"
  click_at $((moved_x + 1022)) $((moved_y + 34))  # minimise
  for _ in $(seq 50); do
    [ -z "$(xdo search --onlyvisible --name '^TARV Online - Launcher$' 2>/dev/null || true)" ] && break
    sleep 0.1
  done
  [ -z "$(xdo search --onlyvisible --name '^TARV Online - Launcher$' 2>/dev/null || true)" ] ||
    fail "the window is still shown after minimise"
  kill -0 "$launcher_pid" 2>/dev/null || fail "minimise ended the launcher"
  [ -z "$(recorded)" ] || fail "the game was started: $(recorded)"
}

# Under a window manager: a second start in the same folder opens no second
# window; it ends, and the first window, minimised before, shows again.
case_second_start() {
  start_display
  start_window_manager
  install_game
  start_launcher
  click_at $((main_x + 1022)) $((main_y + 34))  # minimise
  for _ in $(seq 50); do
    [ -z "$(xdo search --onlyvisible --name '^TARV Online - Launcher$' 2>/dev/null || true)" ] && break
    sleep 0.1
  done
  (cd "$game" && MIREN_WINE_DISPLAY=$display exec "$wine_run" Launcher.exe) >"$work/second.log" 2>&1 &
  local second_pid=$! ended=
  for _ in $(seq 300); do
    if ! kill -0 "$second_pid" 2>/dev/null; then ended=1 && break; fi
    sleep 0.1
  done
  [ -n "$ended" ] || fail "the second launcher is still running: $(cat "$work/second.log")"
  local shown=
  for _ in $(seq 100); do
    shown=$(xdo search --onlyvisible --name '^TARV Online - Launcher$' 2>/dev/null || true)
    [ -n "$shown" ] && break
    sleep 0.1
  done
  [ "$shown" = "$main_window" ] || fail "the windows shown after the second start: '$shown'"
  kill -0 "$launcher_pid" 2>/dev/null || fail "the first launcher ended"
  click_at $((main_x + 1062)) $((main_y + 34))  # close
  launcher_ends 20 || fail "the launcher did not close"
}

# The desktop at 144 DPI (150 %): the window is drawn at 1.5 times its
# layout, 1650 x 1050, centred, with its rounded corners scaled, and a click
# at the scaled place of PLAY starts the game.
case_dpi144() {
  dpi_set=1
  "$wine_run" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1
  start_display
  install_game
  start_launcher
  [ "$X,$Y,$WIDTH,$HEIGHT" = "135,15,1650,1050" ] || fail "window at $X,$Y size ${WIDTH}x$HEIGHT"
  sleep 1
  import -display "$display" -window root "$artifacts/wine-main-window-144dpi.png"
  # The corner is cut at the scaled radius: 4 pixels in along the diagonal
  # is still outside at 1.5 (12 x 12 ellipse), inside at 1 (8 x 8).
  [ "$(pixel "$artifacts/wine-main-window-144dpi.png" 137 17)" = 000000 ] || fail "corner not cut"
  [ "$(pixel "$artifacts/wine-main-window-144dpi.png" 150 30)" != 000000 ] || fail "frame not shown"
  click_at $((main_x + 1431)) $((main_y + 939))  # PLAY at (954, 626) times 1.5
  launcher_ends 20 || fail "the launcher is still running after PLAY"
  expect_game_started
}

# A game file the system refuses: the box captioned with the game title,
# over the launcher, which stays open in the same state.
case_start_error() {
  start_display
  install_game
  printf 'not a program' >"$game/GameClient.exe"
  start_launcher
  click_at $((main_x + 954)) $((main_y + 626))  # PLAY
  local box
  box=$(wait_for_window "TARV Online" 20)
  [ -n "$box" ] || fail "no error box: $(cat "$work/launcher.log")"
  sleep 0.5
  import -display "$display" -window root "$artifacts/wine-start-error.png"
  geometry "$box"
  # In front of the launcher's window, which it belongs to.
  [ "$X" -gt "$main_x" ] && [ "$Y" -gt "$main_y" ] || fail "the box is at $X,$Y"
  xdo windowactivate --sync "$box" 2>/dev/null || true
  xdo key Return
  for _ in $(seq 50); do
    [ -z "$(xdo search --onlyvisible --name '^TARV Online$' 2>/dev/null || true)" ] && break
    sleep 0.1
  done
  [ -z "$(xdo search --onlyvisible --name '^TARV Online$' 2>/dev/null || true)" ] ||
    fail "the box did not go with Return"
  kill -0 "$launcher_pid" 2>/dev/null || fail "the launcher ended after the failed start"
  click_at $((main_x + 1062)) $((main_y + 34))
  launcher_ends 20 || fail "the launcher did not close after the box"
}

case_close() {
  start_display
  install_game
  start_launcher
  click_at $((main_x + 1062)) $((main_y + 34))  # close button
  launcher_ends 20 || fail "the launcher is still running after the close button"
  [ -z "$(recorded)" ] || fail "the game was started: $(recorded)"
}

case_options() {
  start_display
  install_game
  write_options
  start_launcher
  click_at $((main_x + 982)) $((main_y + 34))  # Options
  local dialog
  dialog=$(wait_for_window "Options" 20)
  [ -n "$dialog" ] || fail "no options dialog: $(cat "$work/launcher.log")"
  geometry "$dialog"
  # 760 x 640, centred on the main window.
  [ "$X,$Y,$WIDTH,$HEIGHT" = "$((main_x + 170)),$((main_y + 30)),760,640" ] ||
    fail "dialog at $X,$Y size ${WIDTH}x$HEIGHT"
  local dialog_x=$X dialog_y=$Y
  sleep 1
  import -display "$display" -window root "$artifacts/wine-options.png"
  # The owner takes no input while the dialog runs: PLAY, outside the
  # dialog, starts nothing.
  click_at $((main_x + 954)) $((main_y + 626))
  sleep 1
  [ -z "$(recorded)" ] || fail "the disabled main window started the game"
  click_at $((dialog_x + 300)) $((dialog_y + 508))  # Glow
  click_at $((dialog_x + 676)) $((dialog_y + 605))  # Save
  for _ in $(seq 100); do
    [ -z "$(xdo search --onlyvisible --name '^Options$' 2>/dev/null || true)" ] && break
    sleep 0.1
  done
  [ -z "$(xdo search --onlyvisible --name '^Options$' 2>/dev/null || true)" ] ||
    fail "the dialog is still open after Save"
  grep -q '^bGlow= 1' "$game/option.ini" || fail "option.ini: $(cat "$game/option.ini")"
  grep -q '^bShadowLand= 1' "$game/option.ini" || fail "option.ini lost a line"
  # The main window takes input again.
  click_at $((main_x + 1062)) $((main_y + 34))
  launcher_ends 20 || fail "the main window did not close after the dialog"
}

case_uishot() {
  install_game
  write_options
  # No display at all: the unattended case.
  (cd "$game" && exec "$wine_run" Launcher.exe /uishot shots) >"$work/launcher.log" 2>&1 &
  launcher_pid=$!
  launcher_ends 90 || fail "snapshot mode did not end: $(cat "$work/launcher.log")"
  local shots=(01-home 02-play-hover 03-tab-hover 04-clubwar-soon-updating 04b-download-slow
    04c-download-measuring 05-maintenance-no-clubwar 06-failed-offline 07-discord-panel
    08-options-video 09-options-audio 10-options-gameplay 11-options-interface 12-options-list)
  rm -rf "$artifacts/wine-uishot"
  mkdir -p "$artifacts/wine-uishot"
  local shot size
  for shot in "${shots[@]}"; do
    [ -f "$game/shots/$shot.png" ] || fail "no $shot.png: $(ls "$game/shots" 2>&1)"
    cp "$game/shots/$shot.png" "$artifacts/wine-uishot/"
    size=$(identify -format '%wx%h' "$game/shots/$shot.png")
    case $shot in
      0[89]-* | 1*) [ "$size" = 760x640 ] || fail "$shot.png is $size" ;;
      *) [ "$size" = 1100x700 ] || fail "$shot.png is $size" ;;
    esac
  done
  [ "$(find "$game/shots" -name '*.png' | wc -l)" = 14 ] || fail "not 14 pictures"
  [ -f "$game/shots/options-read.txt" ] || fail "no options-read.txt"
  cp "$game/shots/options-read.txt" "$artifacts/wine-uishot/"
  grep -q '^option.ini volumes: sfx 0, map .*, music -1000' "$game/shots/options-read.txt" ||
    fail "options-read.txt: $(cat "$game/shots/options-read.txt")"
  # The home picture is the painted window, not an empty frame.
  [ "$(pixel "$game/shots/01-home.png" 550 350)" != 000000 ] || fail "01-home.png is empty"
}

"case_$case_name"
echo "PASS ($case_name)"
