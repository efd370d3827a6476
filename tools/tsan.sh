#!/usr/bin/env bash
# Builds the game and its tests under ThreadSanitizer in build-tsan/ and runs
# the whole suite: the scene loader's worker, navigation, the remote-settings
# and ads workers all run live in it. Any report fails the run.
#
#   tools/tsan.sh [CTEST ARGS...]      e.g. tools/tsan.sh -R 'RemoteSettings|SceneLoader'
#
# BUILD_JOBS and TSAN_JOBS cap the build's and the tests' parallel jobs (a shared machine).
#
# Reports from a library we do not build go in tools/tsan.supp, each with why.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
dir="${TSAN_BUILD_DIR:-$here/build-tsan}"
BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" "$here/tools/build.sh" "$dir" -DNODRETH_TSAN=ON -DNODRETH_BENCH=OFF
# halt_on_error: a race fails its test, which names it, rather than scrolling past.
export TSAN_OPTIONS="suppressions=$here/tools/tsan.supp halt_on_error=1 exitcode=66 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
ctest --test-dir "$dir" --output-on-failure -j "${TSAN_JOBS:-$(nproc)}" "$@"
