#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
dir="${1:-$here/build}"
shift || true
extra=()
[ -n "${CI:-}" ] && extra+=(-DNODRETH_WERROR=ON)
"$here/tools/build.sh" "$dir" "${extra[@]}" "$@"
ctest --test-dir "$dir" --output-on-failure -j "$(nproc)"
