#!/usr/bin/env bash
# Makes the locales that the Windows end-to-end tests run Wine in, in a folder of the
# build (LOCPATH): Wine maps LANG to a Windows user-interface language and ANSI code
# page only when the locale exists on the machine.
#   make-test-locales.sh FOLDER LOCALE...   (LOCALE as in zh_CN.UTF-8)
set -euo pipefail
folder=$1
shift
mkdir -p "$folder"
for locale in "$@"; do
  [ -d "$folder/$locale" ] && continue
  localedef -i "${locale%%.*}" -f "${locale##*.}" "$folder/$locale"
done
