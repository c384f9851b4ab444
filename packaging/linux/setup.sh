#!/bin/sh
# The Linux installer's own step, run by makeself from the unpacked payload
# (filled in by "patchtool installer" with the operator's values, quoted for
# the shell). Installs for the current user, without root:
#   the launcher and its settings   ${XDG_DATA_HOME:-~/.local/share}/<title>/
#   one desktop entry               .../applications/<id>.desktop
#   the icon at 48, 128 and 256 px  .../icons/hicolor/<size>/apps/<id>.png
# --silent asks nothing (nor does a run without a terminal).
set -eu
title={{TITLE_SH}}
folder_name={{FOLDER_SH}}
app_id={{APP_ID}}
version={{VERSION_SH}}

silent=0
for argument in "$@"; do
  case $argument in
    --silent) silent=1 ;;
    *)
      echo "unknown option: $argument (the installer takes --silent)" >&2
      exit 2
      ;;
  esac
done
[ -t 0 ] || silent=1

# A desktop entry's value (reserved characters of Exec quoted when $2 is set).
desktop_value() {
  if [ -n "${2:-}" ]; then
    printf '%s' "$1" | sed -e 's/[\\"`$]/\\&/g' -e 's/\\/\\\\/g' -e 's/%/%%/g'
  else
    printf '%s' "$1" | sed -e 's/\\/\\\\/g'
  fi
}

data=${XDG_DATA_HOME:-$HOME/.local/share}
target=$data/$folder_name
case $target in
  *'
'*)
    echo "cannot install into a folder whose name holds a line break: $target" >&2
    exit 1
    ;;
esac

if [ "$silent" = 0 ]; then
  printf 'Install %s into %s? [Y/n] ' "$title" "$target"
  read -r answer || answer=n
  case $answer in
    '' | y | Y | yes | Yes) ;;
    *)
      echo "Nothing was installed."
      exit 1
      ;;
  esac
fi

mkdir -p "$target/launcher"
# The folder as the uninstall will see it, without doubled or trailing slashes.
target=$(cd "$target" && pwd)
# A launcher the self-update already made newer stays.
if [ -f "$target/Launcher" ] && [ "$target/Launcher" -nt ./Launcher ]; then
  echo "Kept the newer launcher in $target."
else
  cp ./Launcher "$target/Launcher.new"
  chmod 755 "$target/Launcher.new"
  mv -f "$target/Launcher.new" "$target/Launcher"
fi
cp ./launcher.ini "$target/launcher/launcher.ini.new"
mv -f "$target/launcher/launcher.ini.new" "$target/launcher/launcher.ini"
# The mark the launcher's uninstall looks for: this folder is an install.
printf 'installer %s\n' "$version" >"$target/launcher/installed.txt"
cp ./uninstall "$target/uninstall"
chmod 755 "$target/uninstall"

for size in 48 128 256; do
  mkdir -p "$data/icons/hicolor/${size}x$size/apps"
  cp "./icons/$size.png" "$data/icons/hicolor/${size}x$size/apps/$app_id.png"
done
mkdir -p "$data/applications"
entry=$data/applications/$app_id.desktop
{
  echo '[Desktop Entry]'
  echo 'Type=Application'
  echo "Name=$(desktop_value "$title")"
  echo "Comment=$(desktop_value "Updates and starts $title")"
  echo "Exec=\"$(desktop_value "$target/Launcher" exec)\""
  echo "Path=$(desktop_value "$target")"
  echo "Icon=$app_id"
  echo 'Terminal=false'
  echo 'Categories=Game;'
} >"$entry.new"
mv -f "$entry.new" "$entry"

echo "$title is installed in $target. To remove it, run $target/uninstall."
if [ "$silent" = 0 ]; then
  printf 'Start %s now? [Y/n] ' "$title"
  read -r answer || answer=n
  case $answer in
    '' | y | Y | yes | Yes) (cd "$target" && nohup ./Launcher >/dev/null 2>&1 &) ;;
  esac
fi
