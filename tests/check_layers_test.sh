#!/usr/bin/env bash
# Runs check_layers.sh on a small tree whose only fault is a header of storage (the ground
# floor) including a header of mainwindow (the top): the check must fail (status 1) and
# name that line. A check that stops early, or reads only .cpp files, lets it through.
# Usage: check_layers_test.sh CHECK_LAYERS_SCRIPT
set -u
check="${1:?usage: check_layers_test.sh CHECK_LAYERS_SCRIPT}"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/storage" "$tree/dialogs" "$tree/mainwindow"
printf '#pragma once\n#include <string>\n#include "mainwindow/frmZELMain.h"\n' >"$tree/storage/files.h"
printf '#include "storage/files.h"\n' >"$tree/storage/files.cpp"
printf '#include "storage/files.h"\n#include "dialogs/kit.h"\n' >"$tree/dialogs/kit.cpp"
printf '#include "dialogs/kit.h"\n#include "storage/files.h"\n' >"$tree/mainwindow/main.cpp"

out=$(bash "$check" "$tree" 2>&1)
status=$?
echo "$out"
if [ "$status" -ne 1 ]; then
  echo "check_layers_test: the check answered $status, not 1, on an upward include in a header"
  exit 1
fi
if ! grep -q '^storage/files\.h:3: ' <<<"$out"; then
  echo "check_layers_test: the check did not name storage/files.h line 3"
  exit 1
fi
if [ "$(grep -c . <<<"$out")" -ne 1 ]; then
  echo "check_layers_test: the check named more than the one upward include"
  exit 1
fi
echo "check_layers_test: the upward include in a header fails the check"
