#!/usr/bin/env bash
# Remakes the ZIP reader's seeds that are real archives: the test front ends packed by
# the build step (scripts/build-webview2-resource, before it enciphers) and by Info-ZIP's
# zip with its usual options (extra fields, stored members, a comment, no folder
# entries, strongest deflate).
#   fuzz/make-zip-seeds.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/fuzz/corpus/zip_reader_fuzz"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for name in bundle e2e; do
  case $name in
    bundle) folder="$root/tests/bundle/frontend" ;;
    e2e) folder="$root/tests/e2e/frontend" ;;
  esac
  python3 - "$root/scripts/build-webview2-resource" "$folder" "$out/build_step_$name" <<'PY'
import importlib.machinery, importlib.util, sys
loader = importlib.machinery.SourceFileLoader("build_step", sys.argv[1])
spec = importlib.util.spec_from_loader("build_step", loader)
step = importlib.util.module_from_spec(spec)
loader.exec_module(step)
with open(sys.argv[3], "wb") as f:
    f.write(step.pack(sys.argv[2], step.list_files(sys.argv[2])))
PY
done

cd "$root/tests/bundle/frontend"
zip -q -r "$work/a.zip" . && mv "$work/a.zip" "$out/zip_default"
zip -q -r -0 "$work/b.zip" . && echo "a comment" | zip -q -z "$work/b.zip" && mv "$work/b.zip" "$out/zip_stored_comment"
zip -q -r -D -9 -X "$work/c.zip" . && mv "$work/c.zip" "$out/zip_no_folders_best"
ls -l "$out"
