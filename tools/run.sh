#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game with the given options.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/tools/build.sh" "$here/build"
cd "$here"
exec "$here/build/nodreth" "$@"
