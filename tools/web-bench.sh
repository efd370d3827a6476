#!/usr/bin/env bash
# The browser build's figures beside the desktop's, on this machine:
# download (gzip), navigation to the menu, Interior-1 drawn in SwiftShader at
# 844x390 and 1280x720 (and natively by llvmpipe, bench_level at both sizes),
# the level's headless frames as wasm under node against the desktop binary,
# and the page's memory. Needs tools/web.sh build and tools/build.sh build.
#   tools/web-bench.sh [frames]     frames: only the headless frames
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${WEB_BUILD_DIR:-$root/build-web}"
site="$out/site"
native="${NATIVE_BUILD:-$root/build}"
export WEB_NODE_MODULES="$out/node/node_modules"
cd "$root"
only="${1:-all}"

if [ "$only" = all ]; then
    echo "== download (gzip)"
    python3 -c "import json,sys; d=json.load(open('$site/download-size.json')); print('%.2f MB' % (d['gzipBytes']/1e6))"

    echo "== the page in headless chromium (SwiftShader)"
    node bench/web_page.mjs "$site"
fi

echo "== the level's headless frames: wasm under node beside the desktop binary"
# Per scenario: the whole run's wall time, and the steady frames of the level
# (Interior-1 loaded, nothing loading) as their median and mean step time.
# The page plays each scenario twice: the first run ("cold") includes node
# compiling the code as it goes, the second ("warm") runs optimised code, as
# a page does after its first minutes or from the browser's code cache.
# Pin the script to one core (taskset -c 2 tools/web-bench.sh) for one core each.
times="$(mktemp)"; trap 'rm -f "$times"' EXIT
for scenario in level_escape level_deaths level_song_over; do
    wasm="$(node bench/web_node_frame.cjs "$site" "$scenario" 2)"
    start=$(date +%s.%N)
    "$native/nodreth" --headless --scenario "tests/scenarios/$scenario.json" --trace /dev/null --frame-times "$times"
    end=$(date +%s.%N)
    python3 - "$scenario" "$wasm" "$times" "$start" "$end" <<'PY'
import json, sys
scenario, wasm, times, start, end = sys.argv[1:]
runs = [json.loads(line) for line in wasm.splitlines()]
native = {"seconds": float(end) - float(start), "frameTimes": json.load(open(times))}
def level(r):
    return r["frameTimes"]["scenes"]["Interior-1"]
n = level(native)
for name, w in zip(["cold", "warm"], runs):
    l = level(w)
    print(json.dumps({"scenario": scenario, "wasm": name, "frames": w["frames"], "sameTrace": w["same"],
        "levelFrame": {"steadyFrames": l["frames"],
                       "medianMicros": [round(l["medianMicros"], 1), round(n["medianMicros"], 1),
                                        round(l["medianMicros"] / n["medianMicros"], 2)],
                       "meanMicros": [round(l["meanMicros"], 1), round(n["meanMicros"], 1),
                                      round(l["meanMicros"] / n["meanMicros"], 2)]},
        "wholeSeconds": [round(w["seconds"], 3), round(native["seconds"], 3), round(w["seconds"] / native["seconds"], 2)],
        "loadingSeconds": [round(w["frameTimes"]["loadingSeconds"], 3), round(native["frameTimes"]["loadingSeconds"], 3)]}))
PY
done
echo "(each figure: [wasm, native, wasm/native])"

[ "$only" = all ] || exit 0
echo "== Interior-1 drawn by llvmpipe at each quality, 1280x720 (phone:0) and 844x390 (phone:1) (bench_level)"
"$native/bench_level" --benchmark_filter='BM_LevelFrameDrawn/pursuing:0/shadows:1/' 2>/dev/null | grep '^BM_' 
