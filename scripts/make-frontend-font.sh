#!/usr/bin/env bash
# Remakes the front end's console font: DejaVu Sans Mono Bold (Debian package
# fonts-dejavu-core; Bitstream Vera licence with public-domain DejaVu changes, see
# frontend/fonts/LICENSE-DejaVu.txt) cut down to printable ASCII, so that the
# bundle carries a font of a few kilobytes. Needs python3-fonttools.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
/usr/bin/python3 -m fontTools.subset /usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf \
  --unicodes=U+0020-007E --layout-features='' --no-hinting --desubroutinize \
  --output-file="$root/frontend/fonts/console-mono.ttf"
cp /usr/share/doc/fonts-dejavu-core/copyright "$root/frontend/fonts/LICENSE-DejaVu.txt"
