#!/usr/bin/env bash
# Compiles the locales that the window tests under Wine start programs in (Wine maps
# LANG to a Windows interface language only when the locale exists) into a folder of
# the project's own, for LOCPATH; nothing is installed system-wide. Idempotent.
#   scripts/make-test-locales.sh FOLDER
set -euo pipefail
folder="${1:?usage: $0 FOLDER}"
locales=(en_US de_DE zh_CN ja_JP ar_EG)
mkdir -p "$folder"
# Tests started side by side may ask at the same moment: one compiles, the others wait.
exec 9>"$folder/.lock"
flock 9
for locale in "${locales[@]}"; do
  [ -f "$folder/$locale.UTF-8/LC_CTYPE" ] && continue
  # localedef warns about details of some locale sources; the locale is usable all the same.
  localedef -i "$locale" -f UTF-8 "$folder/$locale.UTF-8" >/dev/null 2>&1 || [ -f "$folder/$locale.UTF-8/LC_CTYPE" ] || {
    echo "$0: could not compile $locale.UTF-8" >&2
    exit 1
  }
done
