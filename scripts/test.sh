#!/usr/bin/env bash
# Sets up, builds and runs every test on every preset: Linux, sanitizers (with the
# fuzz corpora replayed), the Linux release build with its .deb and the package's
# checks, and Windows (cross-compiled, run under Wine).
# Usage: scripts/test.sh [preset...]   (default: linux sanitize release windows)
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh

presets=("$@")
((${#presets[@]})) || presets=(linux sanitize release windows)

# Wine: a prefix of the project's own, quiet, without the Mono and Gecko prompts.
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPREFIX="${WINEPREFIX:-$PWD/build/wine-prefix}"

jobs=$(nproc)
summary=()
passed=0
failed=0
for preset in "${presets[@]}"; do
  echo "=== $preset: configure and build"
  cmake --preset "$preset"
  cmake --build --preset "$preset" -j "$jobs"
  if [[ $preset == windows && ! -f $WINEPREFIX/system.reg ]]; then
    echo "=== creating the Wine prefix (first start only)"
    /usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1 || true
  fi
  echo "=== $preset: tests"
  log="build/$preset/ctest-output.log"
  set +e
  ctest --preset "$preset" -j "$jobs" 2>&1 | tee "$log"
  set -e
  line=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1 || true)
  if [[ -z $line ]]; then
    summary+=("$preset: no result")
    failed=$((failed + 1))
    continue
  fi
  total=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line")
  bad=$(sed -E 's/.* ([0-9]+) tests failed.*/\1/' <<<"$line")
  passed=$((passed + total - bad))
  failed=$((failed + bad))
  summary+=("$preset: $line")
done

echo
printf '%s\n' "${summary[@]}"
echo "$passed passed, $failed failed"
[[ $failed -eq 0 ]]
