#!/usr/bin/env bash
# Sets up, builds the Linux preset and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset linux
cmake --build --preset linux -j "$(nproc)"
if [[ -x build/linux/app/pellokin ]]; then
  exec build/linux/app/pellokin "$@"
fi
echo "Built the core library, its tests and benchmarks in build/linux (the desktop program is not part of this build yet)."
