#!/usr/bin/env bash
# The browser build's tests: builds it (tools/web.sh build), then plays it in
# Debian's chromium with SwiftShader on a phone-sized touch screen, driven by
# npm's playwright-core (installed into the build tree, never a browser
# download). The desktop binary (build/nodreth, or NATIVE_BINARY) gives the
# traces the browser's must match.
#   tools/web-test.sh [CASE...]     cases: menu touch scenarios settings remote offline
# Screenshots go to build-web/shots/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${WEB_BUILD_DIR:-$root/build-web}"
native="${NATIVE_BINARY:-$root/build/nodreth}"
[ -x "$native" ] || { echo "web-test: no desktop binary at $native (tools/build.sh build first)" >&2; exit 1; }

if ! command -v chromium >/dev/null; then
    DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq chromium >/dev/null
fi
"$root/tools/web.sh" build
N="$out/node"
if [ ! -f "$N/node_modules/playwright-core/package.json" ]; then
    mkdir -p "$N"
    [ -f "$N/package.json" ] || echo '{"private":true}' > "$N/package.json"
    (cd "$N" && npm install --no-audit --no-fund --silent playwright-core@1.66 >/dev/null)
fi
WEB_NODE_MODULES="$N/node_modules" node "$root/tests/web/web_test.mjs" "$out/site" "$native" "$out/shots" "$@"
