#!/usr/bin/env bash
# check_layering.sh [SOURCE_ROOT]
# Fails (exit 1, one line per offence) when the product's code breaks the
# layering: wizard -> install -> uninstall_log -> platform, and only platform/
# talks to Win32. Checked in every C/C++ source, header and resource script of
# wizard/, uninstaller/ (beside the wizard: it may use install/ and below),
# install/, uninstall_log/ (with its tools) and payloads/check/:
#   - an #include "folder/..." of a project folder that is not the file's own
#     folder or one below it (upward, or into tests/, bench/, ...);
#   - an #include of windows.h or another Win32 SDK header outside platform/.
# platform/ itself may include any Win32 header and only platform/.
set -u
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root" || exit 2

# What each area may include, besides system headers.
declare -A allowed=(
  [platform]="platform"
  [uninstall_log]="uninstall_log platform"
  [install]="install uninstall_log platform"
  [wizard]="wizard install uninstall_log platform"
  [uninstaller]="uninstaller install uninstall_log platform"
  [payloads]="payloads platform"
)
# Win32 SDK headers (case-insensitive); the C and C++ libraries' own headers
# are not in this list.
win32='(windows|win[a-z0-9_]*|commctrl|commdlg|shlobj|shellapi|shlwapi|shobjidl|objbase|objidl|ole2|olectl|oleauto|unknwn|bcrypt|ntsecapi|tlhelp32|psapi|msi|msiquery)\.h'

status=0
offence() {
  echo "$1" >&2
  status=1
}

include_re='^[[:space:]]*#[[:space:]]*include[[:space:]]*'
project_re=${include_re}'"([^"/]+)/'
win32_re=${include_re}'[<"]'$win32'[>"]'
shopt -s nocasematch
while IFS= read -r hit; do
  file=${hit%%:*}
  rest=${hit#*:}
  line=${rest%%:*}
  text=${rest#*:}
  area=${file%%/*}
  if [[ $text =~ $project_re ]]; then
    target=${BASH_REMATCH[1]}
    if [ -d "$target" ]; then
      case " ${allowed[$area]} " in
        *" $target "*) ;;
        *) offence "$file:$line: includes $target/, which $area/ must not depend on" ;;
      esac
    fi
  fi
  if [ "$area" != platform ] && [[ $text =~ $win32_re ]]; then
    offence "$file:$line: includes a Win32 header; only platform/ may"
  fi
done < <(find platform wizard install uninstaller uninstall_log payloads/check -type f \
           \( -name '*.h' -o -name '*.hpp' -o -name '*.c' -o -name '*.cpp' -o -name '*.rc' \) -print0 2>/dev/null |
         sort -z | xargs -0 grep -nHE "$include_re")

if [ "$status" -ne 0 ]; then
  echo "layering broken: wizard -> install -> uninstall_log -> platform; Win32 headers only in platform/" >&2
fi
exit "$status"
