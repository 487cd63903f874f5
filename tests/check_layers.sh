#!/usr/bin/env bash
# Fails when a file of src/ includes a header of an area above its own. The areas stand in
# layers; a file may include its own layer's areas and those below, never those above:
#   0 storage platform   1 dialogs entry   2 dbase search reports maintenance   3 mainwindow app
# A folder of src/ that has no layer here fails too, so that a new area is given its place.
# Usage: check_layers.sh SRCDIR
set -u
src="${1:?usage: check_layers.sh SRCDIR}"
src=${src%/}
if [ ! -d "$src" ]; then
  echo "$src: no such folder"
  exit 2
fi
declare -A layer=(
  [storage]=0 [platform]=0
  [dialogs]=1 [entry]=1
  [dbase]=2 [search]=2 [reports]=2 [maintenance]=2
  [mainwindow]=3 [app]=3
)
# An include naming an area's folder: "area/x.h" or <area/x.h>, also reached through "../".
include_re='^[[:space:]]*#[[:space:]]*include[[:space:]]*["<](\.\./)*([a-z]+)/'
bad=0
areas=0
for dir in "$src"/*/; do
  [ -d "$dir" ] || continue
  area=$(basename "$dir")
  areas=$((areas + 1))
  own=${layer[$area]:-}
  if [ -z "$own" ]; then
    echo "$area: a folder of src/ with no layer"
    bad=1
    continue
  fi
  while IFS= read -r hit; do
    file=${hit%%:*}
    rest=${hit#*:}; line=${rest%%:*}; text=${rest#*:}
    [[ $text =~ $include_re ]] || continue
    target=${BASH_REMATCH[2]}
    theirs=${layer[$target]:-}
    [ -n "$theirs" ] || continue
    if [ "$theirs" -gt "$own" ]; then
      echo "${file#"$src"/}:$line: $area (layer $own) includes $target (layer $theirs): $text"
      bad=1
    fi
  done < <(grep -rn -E '^[[:space:]]*#[[:space:]]*include' "$dir")
done
if [ "$areas" -eq 0 ]; then
  echo "$src: no areas to check"
  exit 2
fi
exit $bad
