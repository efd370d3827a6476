#!/usr/bin/env bash
# The browser build.
#   tools/web.sh build            toolchain (cached), wasm build, the page in build-web/site
#   tools/web.sh serve [PORT] [--host ADDR]
#                                 serves build-web/site (default 127.0.0.1:8080); to play
#                                 on a phone on the same network: --host 0.0.0.0
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${WEB_BUILD_DIR:-$root/build-web}"
site="$out/site"

build() {
    "$root/tools/web-toolchain.sh" "${WEB_TOOLCHAIN_DIR:-$out/toolchain}"
    # shellcheck disable=SC1091
    . "${WEB_TOOLCHAIN_DIR:-$out/toolchain}/env.sh"
    local B="$out/cmake"
    if [ ! -f "$B/build.ninja" ]; then
        emcmake cmake -S "$root" -B "$B" -G Ninja -DCMAKE_BUILD_TYPE=Release -DWEB_SYSROOT="$WEB_SYSROOT" \
            ${CMAKE_CXX_COMPILER_LAUNCHER:+-DCMAKE_CXX_COMPILER_LAUNCHER=$CMAKE_CXX_COMPILER_LAUNCHER} >/dev/null
    fi
    cmake --build "$B" -j"${BUILD_JOBS:-4}" --target nodreth
    python3 "$root/tools/web_site.py" --build "$B" --root "$root" --out "$site" --emscripten "$EMSCRIPTEN_ROOT"
    echo "web: the page is in $site"
}

serve() {
    local port=8080 host=127.0.0.1
    while [ $# -gt 0 ]; do
        case "$1" in
        --host) host="$2"; shift 2 ;;
        *) port="$1"; shift ;;
        esac
    done
    [ -f "$site/index.html" ] || { echo "web: no page yet: run tools/web.sh build" >&2; exit 1; }
    echo "web: serving http://$host:$port/"
    exec python3 "$root/tools/web_serve.py" --dir "$site" --host "$host" --port "$port"
}

case "${1:-}" in
build) shift; build "$@" ;;
serve) shift; serve "$@" ;;
*) echo "usage: tools/web.sh build | serve [PORT] [--host ADDR]" >&2; exit 2 ;;
esac
