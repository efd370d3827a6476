#!/usr/bin/env bash
# Compares every benchmark program of two checkouts, "before" and "after",
# in one sitting: builds both (Release, the same flags), then runs each
# program of both back to back, pinned, and prints a markdown table of the
# median CPU time of each benchmark (the wall time of one that times itself,
# `manual_time`, or asks for it, `real_time`) and its change.
#
#   bench/compare.sh BEFORE_SRC BEFORE_BUILD AFTER_SRC AFTER_BUILD
#
# Each binary runs from its own checkout, so it reads that tree's scenes and
# assets: a program whose data changed is compared on each side's own data.
# Settings (environment):
#   BUILD_CPUS   cores for the builds (4-14)
#   BENCH_CPU    the core the headless programs run on (2)
#   DRAWN_CPUS   the cores of the drawn programs, under Xvfb with Mesa's
#                software renderer using that many threads (2,3)
#   THREADED="services scene"   headless programs to run on DRAWN_CPUS
#                instead, where a worker has a core of its own (none)
#   BUILD_JOBS   parallel build jobs (4)
#   REPETITIONS  repetitions per benchmark; the median is reported (3)
#   MIN_TIME     the least time each repetition runs, in seconds (0.2)
#   NO_BUILD=1   use the build trees as they are
#   ONLY="core services"   the programs to run (every bench_* of both)
#   FILTER       a --benchmark_filter for every program
#   OUT          a folder for the JSON of each run and the table (a new
#                temporary folder)
set -euo pipefail

if [ $# -ne 4 ]; then
    sed -n '2,22p' "$0" | sed 's/^# \{0,1\}//'
    exit 2
fi
abs() { mkdir -p "$1" && (cd "$1" && pwd); }
before_src="$(cd "$1" && pwd)"
before_build="$(abs "$2")"
after_src="$(cd "$3" && pwd)"
after_build="$(abs "$4")"
build_cpus="${BUILD_CPUS:-4-14}"
bench_cpu="${BENCH_CPU:-2}"
drawn_cpus="${DRAWN_CPUS:-2,3}"
repetitions="${REPETITIONS:-3}"
min_time="${MIN_TIME:-0.2}"
out="${OUT:-$(mktemp -d /tmp/bench-compare-XXXXXX)}"
mkdir -p "$out"

build() { # source build
    taskset -c "$build_cpus" cmake -S "$1" -B "$2" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        ${CMAKE_CXX_COMPILER_LAUNCHER:+-DCMAKE_CXX_COMPILER_LAUNCHER="$CMAKE_CXX_COMPILER_LAUNCHER"} >/dev/null
    local targets
    targets=$(cd "$1" && ls bench/*.cpp | sed 's|bench/\(.*\)\.cpp|bench_\1|')
    # shellcheck disable=SC2086
    taskset -c "$build_cpus" cmake --build "$2" -j "${BUILD_JOBS:-4}" --target $targets >/dev/null
}
if [ "${NO_BUILD:-0}" != 1 ]; then
    echo "building before ($before_src) in $before_build" >&2
    build "$before_src" "$before_build"
    echo "building after ($after_src) in $after_build" >&2
    build "$after_src" "$after_build"
fi

if [ -n "${ONLY:-}" ]; then
    programs="$ONLY"
else
    programs=$( (ls "$before_build" "$after_build" | sed -n 's/^bench_\(.*\)$/\1/p') | sort -u)
fi

threaded="${THREADED:-}"
is_threaded() { case " $threaded " in *" $1 "*) return 0 ;; esac; return 1; }
# The programs that open a window (bench/BenchWindow.h) run under Xvfb.
drawn() { grep -qs 'BenchWindow.h' "$before_src/bench/$1.cpp" "$after_src/bench/$1.cpp"; }

run() { # side program
    local src build json
    if [ "$1" = before ]; then src="$before_src" build="$before_build"; else src="$after_src" build="$after_build"; fi
    json="$out/$2.$1.json"
    if [ ! -x "$build/bench_$2" ]; then
        echo '{"benchmarks": []}' >"$json"
        return
    fi
    local args=(--benchmark_repetitions="$repetitions" --benchmark_min_time="$min_time" --benchmark_report_aggregates_only=true
        --benchmark_out="$json" --benchmark_out_format=json)
    [ -n "${FILTER:-}" ] && args+=(--benchmark_filter="$FILTER")
    echo "running $1 $2" >&2
    if drawn "$2"; then
        local threads
        threads=$(echo "$drawn_cpus" | tr ',' '\n' | wc -l)
        (cd "$src" && LP_NUM_THREADS="$threads" taskset -c "$drawn_cpus" \
            xvfb-run -a -s "-screen 0 1280x720x24" "$build/bench_$2" "${args[@]}" >"$out/$2.$1.log" 2>&1) ||
            echo "  $1 $2 failed (see $out/$2.$1.log)" >&2
    else
        local cpus="$bench_cpu"
        is_threaded "$2" && cpus="$drawn_cpus"
        (cd "$src" && taskset -c "$cpus" "$build/bench_$2" "${args[@]}" >"$out/$2.$1.log" 2>&1) ||
            echo "  $1 $2 failed (see $out/$2.$1.log)" >&2
    fi
}

for p in $programs; do
    run before "$p"
    run after "$p"
done

drawn_list="" threaded_list="" plain_list=""
for p in $programs; do
    if drawn "$p"; then drawn_list+=" $p"
    elif is_threaded "$p"; then threaded_list+=" $p"
    else plain_list+=" $p"; fi
done
{
    python3 - "$out" $programs <<'EOF'

import json, sys, os
out, programs = sys.argv[1], sys.argv[2:]
scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}

def medians(path):
    try:
        with open(path) as f:
            data = json.load(f)
    except (OSError, ValueError):
        return {}
    found = {}
    for b in data.get("benchmarks", []):
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
            continue
        if b.get("error_occurred"):
            continue
        # One that times itself (manual_time) or asks for the wall clock
        # (real_time: drawn frames, whose work is the GPU's) is compared on
        # that time; every other one on CPU time.
        name = b["run_name"]
        key = "real_time" if "manual_time" in name or name.endswith("/real_time") else "cpu_time"
        found[b["run_name"]] = (b[key], b.get("time_unit", "ns"))
    return found

def show(value, unit):
    return f"{value:.4g} {unit}"

print("| program | benchmark | before | after | change |")
print("|---|---|---:|---:|---:|")
for p in programs:
    before = medians(os.path.join(out, f"{p}.before.json"))
    after = medians(os.path.join(out, f"{p}.after.json"))
    names = list(before) + [n for n in after if n not in before]
    for n in names:
        b, a = before.get(n), after.get(n)
        change = "—"
        if b and a and b[0] > 0:
            change = f"{(a[0] * scale[a[1]] / (b[0] * scale[b[1]]) - 1) * 100:+.1f}%"
        print(f"| {p} | {n} | {show(*b) if b else '—'} | {show(*a) if a else '—'} | {change} |")
EOF
    echo
    echo "Median of $repetitions repetitions (at least ${min_time} s each). Core $bench_cpu:${plain_list:- none};" \
        "cores $drawn_cpus:${threaded_list:- none}; drawn, under Xvfb on cores $drawn_cpus:${drawn_list:- none}."
} | tee "$out/table.md"
echo "JSON, logs and the table: $out" >&2
