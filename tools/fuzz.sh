#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer + UndefinedBehaviorSanitizer)
# in build-fuzz/ and runs them.
#
#   tools/fuzz.sh                 every target for 20 s each
#   tools/fuzz.sh scene 600       one target for ten minutes
#   tools/fuzz.sh all 15          every target, 15 s each
#   tools/fuzz.sh list            the target names
#
# FUZZ_JOBS targets run side by side (default: the number of cores, at most 4);
# BUILD_JOBS caps the build.
# Each target's corpus grows in build-fuzz/corpus/TARGET, seeded from the
# repository's own files of its kind and fuzz/seeds/KIND (the target's name without "asset_"). A crash leaves
# its input in build-fuzz/crashes/TARGET and makes this script fail; add that
# input to tests/fuzz_found/ and the table in tests/engine/FuzzFoundTest.cpp
# once it is fixed.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
dir="${FUZZ_BUILD_DIR:-$here/build-fuzz}"
what="${1:-all}"
seconds="${2:-20}"

# Target, then the repository's files that seed it (globs, relative to the repo).
seeds() {
    case "$1" in
        scene) echo "assets/scenes/*.json" ;;
        scenario) echo "tests/scenarios/*.json" ;;
        asset_material) echo "assets/materials/*.json assets/levels/*/*.json" ;;
        asset_animator_controller) echo "assets/animation/*.json" ;;
        asset_language_text) echo "assets/texts/*.json assets/texts/*/*.json" ;;
        asset_clip_collection) echo "assets/audio/*/*.json assets/audio/*.json" ;;
        asset_surface_clips) echo "assets/player/*/*.json assets/player/*.json" ;;
        asset_surface_material) echo "assets/surfaces/*.json" ;;
        asset_player_configuration) echo "assets/player/*.json assets/Configuration/*.json" ;;
        asset_mediation) echo "assets/ads/*.json" ;;
        asset_item) echo "assets/items/*.json" ;;
        asset_mesh) echo "assets/levels/*/*.json" ;;
        asset_wav) echo "assets/audio/*/*.wav" ;;
        asset_ogg) echo "assets/audio/*/*.ogg" ;;
        asset_png) echo "assets/textures/icons/*.png assets/ads/*.png" ;;
        asset_model) echo "assets/models/*.glb" ;;
        *) echo "" ;;
    esac
}

configure() {
    # -O1 with line tables: fast enough to fuzz, and a lighter build than -O2 -g.
    cmake -S "$here" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Fuzz \
        -DCMAKE_CXX_FLAGS_FUZZ="-O1 -gline-tables-only" -DCMAKE_C_FLAGS_FUZZ="-O1 -gline-tables-only" \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DNODRETH_FUZZ=ON -DNODRETH_BENCH=OFF >/dev/null
}

"$here/tools/install-deps.sh"
configure
targets=()
if [ "$what" = "all" ] || [ "$what" = "list" ]; then
    cmake --build "$dir" ${BUILD_JOBS:+-j "$BUILD_JOBS"} --target fuzz_targets
    for exe in "$dir"/fuzz_*; do [ -x "$exe" ] && targets+=("${exe##*/fuzz_}"); done
else
    cmake --build "$dir" ${BUILD_JOBS:+-j "$BUILD_JOBS"} --target "fuzz_$what"
    targets=("$what")
fi
if [ "$what" = "list" ]; then
    printf '%s\n' "${targets[@]}"
    exit 0
fi

jobs="${FUZZ_JOBS:-$(nproc)}"
[ "$jobs" -gt 4 ] && jobs=4

run_one() {
    local t="$1" corpus="$dir/corpus/$1" repo="$dir/seeds/$1" crashes="$dir/crashes/$1"
    mkdir -p "$corpus" "$repo" "$crashes"
    # Seeds small enough to mutate quickly; the large art files add nothing a small one lacks.
    for g in $(seeds "$t"); do
        for f in $here/$g; do
            [ -f "$f" ] && [ "$(stat -c %s "$f")" -le 65536 ] && cp -f "$f" "$repo/$(echo "${f#$here/}" | tr / _)"
        done
    done
    local extra=()
    [ -d "$here/fuzz/seeds/${t#asset_}" ] && extra+=("$here/fuzz/seeds/${t#asset_}")
    local log="$dir/logs/$t.log"
    mkdir -p "$dir/logs"
    if "$dir/fuzz_$t" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
        -dict="$here/fuzz/json.dict" -artifact_prefix="$crashes/" -print_final_stats=1 \
        "$corpus" "$repo" "${extra[@]}" >"$log" 2>&1; then
        local execs
        execs="$(grep -m1 'stat::number_of_executed_units' "$log" | awk '{print $2}')"
        echo "fuzz $t: ${execs:-?} runs, corpus $(ls "$corpus" | wc -l) files, no crash"
    else
        echo "fuzz $t: FAILED, see $log and $crashes/"
        tail -n 40 "$log"
        return 1
    fi
}
export -f run_one seeds
export dir here seconds

printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one {}'
