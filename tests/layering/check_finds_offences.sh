#!/usr/bin/env bash
# check_finds_offences.sh CHECKER WORKDIR
# Runs the layering checker on one-file trees: each case is one include line in
# one file, and whether the checker must refuse it. A refused case must fail
# with a message naming the file and line; an allowed one must pass.
set -u
checker=$1 work=$2
failures=0
# file | include line | refused (1) or allowed (0)
cases=(
  'install/a.cpp|#include "wizard/globals.h"|1'
  'uninstall_log/a.h|#include "install/unpack.h"|1'
  'platform/a.cpp|#include "uninstall_log/table_engine.h"|1'
  'platform/ui/a.cpp|#include "wizard/control_ids.h"|1'
  'wizard/a.cpp|#include "tests/automation/automation.h"|1'
  'payloads/check/a.cpp|#include "install/payloads.h"|1'
  'uninstall_log/tools/a.cpp|  #  include "wizard/layout.h"|1'
  'wizard/a.cpp|#include <windows.h>|1'
  'install/a.h|#include <Windows.h>|1'
  'uninstall_log/a.cpp|#include "windows.h"|1'
  'wizard/a.rc|#include <winuser.h>|1'
  'install/a.cpp|#include <shlobj.h>|1'
  'payloads/check/a.cpp|#include <commctrl.h>|1'
  'wizard/a.cpp|#include "install/unpack.h"|0'
  'wizard/a.cpp|#include "uninstall_log/table_engine.h"|0'
  'install/a.cpp|#include "platform/files.h"|0'
  'uninstall_log/a.cpp|#include "platform/table_file.h"|0'
  'platform/a.cpp|#include <windows.h>|0'
  'platform/ui/a.cpp|#include <commctrl.h>|0'
  'platform/ui/a.cpp|#include "platform/resources.h"|0'
  'payloads/check/a.cpp|#include "platform/zip_format.h"|0'
  'wizard/a.cpp|#include <string>|0'
  'wizard/a.cpp|#include <cwchar>|0'
  'wizard/a.rc|#include "resource_ids.h"|0'
  'wizard/a.cpp|// #include <windows.h> is not an include|0'
)
for entry in "${cases[@]}"; do
  IFS='|' read -r file line refused <<<"$entry"
  rm -rf "$work" && mkdir -p "$work"
  for folder in platform/ui uninstall_log/tools install wizard payloads/check tests/automation; do
    mkdir -p "$work/$folder"
  done
  printf '// a file\n%s\n' "$line" >"$work/$file"
  output=$(bash "$checker" "$work" 2>&1)
  rc=$?
  if [ "$refused" = 1 ]; then
    if [ "$rc" -ne 1 ] || [[ $output != *"$file:2:"* ]]; then
      echo "not refused as it should be: $file: $line (exit $rc): $output"
      failures=$((failures + 1))
    fi
  elif [ "$rc" -ne 0 ]; then
    echo "refused but allowed: $file: $line (exit $rc): $output"
    failures=$((failures + 1))
  fi
done
rm -rf "$work"
[ "$failures" -eq 0 ]
