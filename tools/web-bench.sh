#!/usr/bin/env bash
# The browser build's figures beside the desktop's, on this machine:
# download (gzip), navigation to the menu, Interior-1 drawn in SwiftShader at
# 844x390 and 1280x720 (and natively by llvmpipe, bench_level at both sizes),
# the level's headless frames as wasm under node against the desktop binary,
# and the page's memory. Needs tools/web.sh build and tools/build.sh build.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${WEB_BUILD_DIR:-$root/build-web}"
site="$out/site"
native="${NATIVE_BUILD:-$root/build}"
export WEB_NODE_MODULES="$out/node/node_modules"
cd "$root"

echo "== download (gzip)"
python3 -c "import json,sys; d=json.load(open('$site/download-size.json')); print('%.2f MB' % (d['gzipBytes']/1e6))"

echo "== the page in headless chromium (SwiftShader)"
node bench/web_page.mjs "$site"

echo "== the level's headless frames: wasm under node, then the desktop binary"
for scenario in level_escape level_deaths; do
    node bench/web_node_frame.cjs "$site" "$scenario"
    start=$(date +%s.%N)
    "$native/nodreth" --headless --scenario "tests/scenarios/$scenario.json" --trace /dev/null
    end=$(date +%s.%N)
    python3 -c "print('{\"native\": \"$scenario\", \"seconds\": %.3f}' % ($end - $start))"
done

echo "== Interior-1 drawn by llvmpipe at each quality, 1280x720 (phone:0) and 844x390 (phone:1) (bench_level)"
"$native/bench_level" --benchmark_filter='BM_LevelFrameDrawn/pursuing:0/shadows:1/' 2>/dev/null | grep '^BM_' 
