#!/usr/bin/env bash
# The drawn level frame before and after, beside a general engine, in one run
# on two cores: bench_level's BM_LevelFrameDrawn built from an older commit
# (the "before" tree, built once into its own folder) and from this tree,
# then Godot 3's comparable scene (level.gd), one after the other under one
# Xvfb with two rasteriser threads, all pinned to the same two cores.
#
#   bench/peer/compare.sh [AFTER_BUILD_DIR]
#
# Environment: CORES (default 0,1), BEFORE_COMMIT (default 7f4615a),
# BEFORE_DIR (default /tmp/nodreth-before: the old tree and its build),
# BUILD_CORES (where the old tree is built, default 4-14), REPEAT (runs of
# each benchmark, default 1), OUT (where the JSON and the table go, default
# /tmp/nodreth-compare). Prints a Markdown table.
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
after="${1:-$here/build}"
cores="${CORES:-0,1}"
before_commit="${BEFORE_COMMIT:-7f4615a}"
before_dir="${BEFORE_DIR:-/tmp/nodreth-before}"
build_cores="${BUILD_CORES:-4-14}"
repeat="${REPEAT:-1}"
out="${OUT:-/tmp/nodreth-compare}"
mkdir -p "$out"

if [ ! -x "$before_dir/build/bench_level" ]; then
    echo "building $before_commit in $before_dir" >&2
    mkdir -p "$before_dir"
    git -C "$here" archive "$before_commit" | tar -x -C "$before_dir"
    taskset -c "$build_cores" "$before_dir/tools/build.sh" "$before_dir/build" >/dev/null
fi
[ -x "$after/bench_level" ] || { echo "no $after/bench_level: build this tree first" >&2; exit 1; }

display=":$(( 90 + RANDOM % 100 ))"
taskset -c "$cores" Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true' EXIT
sleep 2

run_bench() { # name, source tree, build dir
    local name="$1" tree="$2" build="$3"
    for i in $(seq "$repeat"); do
        (cd "$tree" && DISPLAY="$display" LP_NUM_THREADS=2 taskset -c "$cores" "$build/bench_level" \
            --benchmark_filter='BM_LevelFrameDrawn' --benchmark_out="$out/$name-$i.json" \
            --benchmark_out_format=json >/dev/null 2>"$out/$name-$i.log")
    done
}
run_bench before "$before_dir" "$before_dir/build"
run_bench after "$here" "$after"

godot_ms=()
if command -v godot3 >/dev/null; then
    for i in $(seq "$repeat"); do
        # Godot can hang on exit under Xvfb after it has printed.
        line=$(DISPLAY="$display" LP_NUM_THREADS=2 timeout 120 taskset -c "$cores" godot3 --path "$here/bench/peer" \
            -s level.gd 2>/dev/null | grep godot3_frame_ms || true)
        godot_ms+=("${line#godot3_frame_ms }")
    done
fi

python3 - "$out" "$repeat" "${godot_ms[*]:-}" <<'EOF' | tee "$out/table.md"
import json, sys
out, repeat, godot = sys.argv[1], int(sys.argv[2]), sys.argv[3].split()
rows = {}
for side in ("before", "after"):
    for i in range(1, repeat + 1):
        try:
            data = json.load(open("%s/%s-%d.json" % (out, side, i)))
        except (OSError, ValueError):
            continue
        for b in data["benchmarks"]:
            name = b["name"].split("/iterations")[0]
            rows.setdefault(name, {}).setdefault(side, []).append(b)
quality = {"0": "Low", "1": "Medium", "2": "High"}
def label(name):
    args = dict(a.split(":") for a in name.split("/")[1:])
    size = "844×390" if args.get("phone") == "1" else "1280×720"
    text = "%s, %s" % (quality.get(args.get("quality"), "?"), size)
    if args.get("pursuing") == "1": text += ", Nodreth pursuing"
    if args.get("shadows") == "0": text += ", no shadows"
    return text
def ms(runs):
    return "–" if not runs else ", ".join("%.1f" % r["real_time"] for r in runs)
def fpp(runs):
    return "–" if not runs else "%.1f" % runs[0].get("fragments_per_pixel", -1)
print("| Frame (ms, real time, 120 frames) | Before | After | Fragments / pixel before | after |")
print("|---|---|---|---|---|")
for name, sides in rows.items():
    print("| %s | %s | %s | %s | %s |" % (label(name), ms(sides.get("before")), ms(sides.get("after")),
                                          fpp(sides.get("before")), fpp(sides.get("after"))))
print("| Godot 3 GLES3, comparable scene, 1280×720 | %s | | | |" % (", ".join(godot) or "–"))
EOF
