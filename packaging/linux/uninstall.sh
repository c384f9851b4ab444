#!/bin/sh
# Removes this install of the launcher (filled in by "patchtool installer").
# What goes inside the folder is decided by the launcher itself
# ("Launcher /uninstall": the game files it installed and its own folder);
# this script then removes the desktop entry and the icon this install made,
# the launcher and itself. --silent asks nothing.
set -eu
title={{TITLE_SH}}
app_id={{APP_ID}}

silent=0
for argument in "$@"; do
  case $argument in
    --silent) silent=1 ;;
    *)
      echo "unknown option: $argument (uninstall takes --silent)" >&2
      exit 2
      ;;
  esac
done
[ -t 0 ] || silent=1

here=$(cd "$(dirname "$0")" && pwd)
# A copy of this script outside an install removes nothing.
if [ ! -x "$here/Launcher" ] || [ ! -f "$here/launcher/installed.txt" ]; then
  echo "$title is not installed in $here. Nothing was removed." >&2
  exit 2
fi
if [ "$silent" = 0 ]; then
  printf 'Remove %s from %s? [y/N] ' "$title" "$here"
  read -r answer || answer=n
  case $answer in
    y | Y | yes | Yes) ;;
    *)
      echo "Nothing was removed."
      exit 1
      ;;
  esac
fi

status=0
"$here/Launcher" /uninstall || status=$?
case $status in
  0 | 1) ;;
  3)
    echo "$title or the game is running from $here. Close them, then run uninstall again. Nothing was removed." >&2
    exit 3
    ;;
  *)
    echo "$title is not installed in $here. Nothing was removed." >&2
    exit 2
    ;;
esac

# The desktop entry and the icon, when they are this install's own.
data=${XDG_DATA_HOME:-$HOME/.local/share}
entry=$data/applications/$app_id.desktop
path_line="Path=$(printf '%s' "$here" | sed -e 's/\\/\\\\/g')"
if [ -f "$entry" ] && grep -qxF -- "$path_line" "$entry"; then
  rm -f "$entry"
  for size in 48 128 256; do
    rm -f "$data/icons/hicolor/${size}x$size/apps/$app_id.png"
  done
fi
rm -f "$here/Launcher" "$here/Launcher.old" "$here/uninstall"
if rmdir "$here" 2>/dev/null; then
  echo "$title is removed."
else
  echo "$title is removed. $here was kept: it holds files that are not part of $title."
fi
