#!/usr/bin/env bash
# Takes into the committed corpus (fuzz/corpus/<target>/) what the fuzzing runs found
# (BUILD/fuzz/grown/<target>/, kept between runs by fuzz/run-fuzzer.sh): libFuzzer's
# -merge=1 adds only the inputs that reach code the corpus does not reach yet. Prints
# each target's inputs and size before and after; commit the result by hand. The
# targets run with a home of their own, as under ctest.
#   fuzz/merge-corpus.sh [BUILD_DIR] [TARGET...]   (default: build/sanitize, every target)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/sanitize}" && pwd)
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for folder in "$root"/fuzz/corpus/*/; do targets+=("$(basename "$folder")"); done
fi

figures() { echo "$(find "$1" -type f | wc -l) inputs, $(du -sb "$1" | cut -f1) bytes"; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '%-32s %-32s %-32s %s\n' target before after grown
for target in "${targets[@]}"; do
  fuzzer="$build/fuzz/$target"
  corpus="$root/fuzz/corpus/$target"
  grown="$build/fuzz/grown/$target"
  [ -x "$fuzzer" ] || { echo "$target: no $fuzzer (build the sanitize preset)" >&2; exit 1; }
  mkdir -p "$grown"
  before=$(figures "$corpus")
  # The merge's control file lets an interrupted merge go on; its log only on failure.
  if ! "$root/tests/support/isolated-test.sh" "$root/build/wine-prefix" "$fuzzer" -merge=1 -merge_control_file="$work/$target.control" "$corpus" "$grown" >"$work/$target.log" 2>&1; then
    cat "$work/$target.log" >&2
    echo "$target: the merge failed" >&2
    exit 1
  fi
  printf '%-32s %-32s %-32s %s\n' "$target" "$before" "$(figures "$corpus")" "$(figures "$grown")"
done
