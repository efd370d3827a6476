#!/usr/bin/env bash
# Installs what is missing, builds the game alone (no tests or benchmarks),
# and starts it with the given options.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/tools/install-deps.sh"
cmake -S "$here" -B "$here/build" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" >/dev/null
cmake --build "$here/build" --target nodreth
cd "$here"
exec "$here/build/nodreth" "$@"
