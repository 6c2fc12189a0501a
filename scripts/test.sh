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

# Wine: a prefix of the project's own, quiet, without the Mono and Gecko prompts and
# without menu entries written into the home folder.
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export WINEPREFIX="${WINEPREFIX:-$PWD/build/wine-prefix}"

# The real home folder must be as it was afterwards, nothing new, changed or deleted:
# every test runs with a home of its own (tests/support/isolated-test.sh).
homeBefore=$(mktemp)
scripts/home-snapshot.sh >"$homeBefore"

# The tests that ctest lists as not run (skipped, disabled) in a run's output.
skipped_tests() {
  sed -n '/^The following tests did not run:/,/^$/p' "$1" |
    sed -nE 's/^[[:space:]]*[0-9]+ - (.*) \((Skipped|Disabled)\)$/\1/p'
}
# Whether a test may skip in CI on this preset: scripts/expected-skips.txt.
expected_skip() {
  local preset pattern
  while read -r preset pattern; do
    [[ -z $preset || $preset == \#* ]] && continue
    # shellcheck disable=SC2053  # the pattern is a glob
    [[ $preset == "$1" && $2 == $pattern ]] && return 0
  done <scripts/expected-skips.txt
  return 1
}

jobs=$(nproc)
summary=()
passed=0
failed=0
skipped=0
unexpectedSkips=()
for preset in "${presets[@]}"; do
  echo "=== $preset: configure and build"
  cmake --preset "$preset"
  cmake --build --preset "$preset" -j "$jobs"
  if [[ $preset == windows && ! -f $WINEPREFIX/system.reg ]]; then
    echo "=== creating the Wine prefix (first start only)"
    wineHome=$(mktemp -d)
    HOME=$wineHome /usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1 || true
    HOME=$wineHome /usr/lib/wine/wineserver64 -w || true
    rm -rf "$wineHome"
  fi
  if [[ $preset == windows && -d $WINEPREFIX/drive_c/users ]]; then
    # Wine links the profile's folders (Desktop, Pictures...) to the home folder of
    # whoever made the prefix; the tests get folders in the prefix instead.
    find "$WINEPREFIX/drive_c/users" -mindepth 2 -maxdepth 2 -type l \
      -exec sh -c 'for link; do rm "$link" && mkdir "$link"; done' sh {} +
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
  # ctest counts a skipped test as not failed; it is not a pass either. In CI
  # (PELLOKIN_STRICT_SKIPS=1, set by .ci/run) a skip hides a promise that was never
  # checked: it counts as failed unless the machine is known not to offer what the test
  # needs (scripts/expected-skips.txt).
  mapfile -t skips < <(skipped_tests "$log")
  passed=$((passed + total - bad - ${#skips[@]}))
  failed=$((failed + bad))
  for name in "${skips[@]}"; do
    if [[ ${PELLOKIN_STRICT_SKIPS:-0} == 1 ]] && ! expected_skip "$preset" "$name"; then
      unexpectedSkips+=("$preset: $name")  # counted as failed below
    else
      skipped=$((skipped + 1))
    fi
  done
  summary+=("$preset: $line, ${#skips[@]} of them skipped")
done

homeAfter=$(mktemp)
scripts/home-snapshot.sh >"$homeAfter"
homeChanges=$(scripts/home-snapshot.sh compare "$homeBefore" "$homeAfter" || true)
rm -f "$homeBefore" "$homeAfter"

echo
printf '%s\n' "${summary[@]}"
if [[ -n $homeChanges ]]; then
  echo "the run changed the home folder ($HOME):"
  sed 's/^/  /' <<<"$homeChanges"
  failed=$((failed + 1))
fi
if [[ ${#unexpectedSkips[@]} -gt 0 ]]; then
  echo "skipped in CI and not expected to be (counted as failed):"
  printf '  %s\n' "${unexpectedSkips[@]}"
  failed=$((failed + ${#unexpectedSkips[@]}))
fi
echo "$passed passed, $failed failed, $skipped skipped"
[[ $failed -eq 0 ]]
