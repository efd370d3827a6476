#!/usr/bin/env bash
# Fetches and caches everything the browser build needs, inside the build tree:
# emscripten from Debian's next release (unpacked, never installed into the
# system), binaryen and acorn from npm, and wasm builds of Bullet and
# Recast/Detour from Debian's source packages. A second run finds the stamps
# and fetches nothing.
#
#   tools/web-toolchain.sh [DIR]     (default: build-web/toolchain)
# Prints nothing but progress; afterwards DIR/env.sh sets EM_CONFIG and friends.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
T="${1:-${WEB_TOOLCHAIN_DIR:-$root/build-web/toolchain}}"
mkdir -p "$T"
T="$(cd "$T" && pwd)"
jobs="${BUILD_JOBS:-4}"

log() { echo "web-toolchain: $*" >&2; }

# 1. Native pieces from the machine's own release.
need=()
for p in clang-19 lld-19 llvm-19 dpkg-dev cmake; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need+=("$p")
done
# node and npm may come from another package than Debian's own: any will do.
command -v node >/dev/null || need+=(nodejs)
command -v npm >/dev/null || need+=(npm)
if [ ${#need[@]} -gt 0 ]; then
    log "installing ${need[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get -o DPkg::Lock::Timeout=600 update -qq
    apt-get -o DPkg::Lock::Timeout=600 install -y -qq "${need[@]}" >/dev/null
fi

# 2. A private apt configuration: the machine's own mirror and key, read from
#    its sources file, so this script names no host.
src=/etc/apt/sources.list.d/debian.sources
uri="$(awk '/^URIs:/{print $2; exit}' "$src")"
key="$(awk '/^Signed-By:/{print $2; exit}' "$src")"
A="$T/apt"
mkdir -p "$A/lists/partial" "$A/cache/archives/partial" "$A/sources.d" "$A/prefs.d"
cat > "$A/sources.d/web.sources" <<SRC
Types: deb
URIs: $uri
Suites: trixie
Components: main
Signed-By: $key

Types: deb-src
URIs: $uri
Suites: bookworm
Components: main
Signed-By: $key
SRC
cat > "$A/apt.conf" <<CONF
Dir::State::Lists "$A/lists";
Dir::Cache "$A/cache";
Dir::Etc::SourceParts "$A/sources.d";
Dir::Etc::SourceList "/dev/null";
Dir::Etc::PreferencesParts "$A/prefs.d";
APT::Architecture "amd64";
APT::Architectures { "amd64"; };
CONF
papt() { APT_CONFIG="$A/apt.conf" "$@"; }
if [ ! -f "$A/updated.stamp" ]; then
    log "reading package lists (private configuration)"
    papt apt-get update -qq
    touch "$A/updated.stamp"
fi

# 3. emscripten.
E="$T/emscripten"
if [ ! -f "$E/unpacked.stamp" ]; then
    mkdir -p "$E/debs"
    log "fetching emscripten (about 240 MB)"
    (cd "$E/debs" && papt apt-get download -qq emscripten/trixie)
    rm -rf "$E/root"
    dpkg -x "$E/debs"/emscripten_*.deb "$E/root"
    rm -rf "$E/debs"
    touch "$E/unpacked.stamp"
fi
EMDIR="$E/root/usr/share/emscripten"

# 4. binaryen (its tools are wasm run by node) and acorn for the JS optimiser.
if [ ! -f "$T/npm.stamp" ]; then
    log "installing binaryen and acorn from npm"
    mkdir -p "$T/npm"
    (cd "$T/npm" && [ -f package.json ] || echo '{"private":true}' > package.json)
    (cd "$T/npm" && npm install --no-audit --no-fund --silent binaryen@120 >/dev/null)
    (cd "$EMDIR" && [ -f package.json ] || echo '{"private":true}' > "$EMDIR/package.json")
    (cd "$EMDIR" && npm install --no-audit --no-fund --silent acorn@8 >/dev/null)
    touch "$T/npm.stamp"
fi

cat > "$T/emscripten.config" <<CFG
LLVM_ROOT = '/usr/lib/llvm-19/bin'
BINARYEN_ROOT = '$T/npm/node_modules/binaryen'
NODE_JS = '$(command -v node)'
FROZEN_CACHE = True
CACHE = '$EMDIR/cache'
CFG

cat > "$T/env.sh" <<ENV
export EM_CONFIG='$T/emscripten.config'
export EMSCRIPTEN_ROOT='$EMDIR'
export WEB_TOOLCHAIN_DIR='$T'
export WEB_SYSROOT='$T/sysroot'
emcc()    { python3 '$EMDIR/emcc.py' "\$@"; }
empp()    { python3 '$EMDIR/em++.py' "\$@"; }
emcmake() { python3 '$EMDIR/emcmake.py' "\$@"; }
ENV
# shellcheck disable=SC1091
. "$T/env.sh"

# 5. Header-only libraries from the machine's -dev packages, each linked into
#    a folder of its own: -I/usr/include would shadow emscripten's libc.
S="$T/sysroot"
mkdir -p "$S/include"
for h in glm nlohmann stb tiny_gltf.h; do
    [ -e "/usr/include/$h" ] && ln -sfn "/usr/include/$h" "$S/include/$h"
done

# 6. Bullet and Recast/Detour from Debian source packages, built for wasm.
build_src() { # name package cmake-args... ; targets in $targets
    local name="$1" pkg="$2"; shift 2
    [ -f "$S/$name.stamp" ] && return 0
    log "building $name for wasm"
    local W="$T/src/$name"
    rm -rf "$W"; mkdir -p "$W"
    (cd "$W" && papt apt-get source -qq "$pkg" >/dev/null 2>&1 || papt apt-get source "$pkg")
    local dir
    dir="$(find "$W" -mindepth 1 -maxdepth 1 -type d | head -1)"
    emcmake cmake -S "$dir" -B "$W/build" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$S" -DCMAKE_POLICY_VERSION_MINIMUM=3.5 "$@" >"$W/configure.log" 2>&1 \
        || { cat "$W/configure.log"; return 1; }
    if [ -n "${targets:-}" ]; then
        # shellcheck disable=SC2086
        cmake --build "$W/build" -j"$jobs" --target $targets >"$W/build.log" 2>&1 || { tail -50 "$W/build.log"; return 1; }
    else
        cmake --build "$W/build" -j"$jobs" >"$W/build.log" 2>&1 || { tail -50 "$W/build.log"; return 1; }
    fi
    cmake --install "$W/build" >"$W/install.log" 2>&1 || true
    touch "$S/$name.stamp"
}

targets="" build_src recast recastnavigation \
    -DRECASTNAVIGATION_DEMO=OFF -DRECASTNAVIGATION_TESTS=OFF -DRECASTNAVIGATION_EXAMPLES=OFF \
    -DBUILD_SHARED_LIBS=OFF

if [ ! -f "$S/bullet.stamp" ]; then
    targets="BulletDynamics BulletCollision LinearMath" build_src bullet bullet \
        -DBUILD_SHARED_LIBS=OFF -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF \
        -DBUILD_BULLET2_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF \
        -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF -DINSTALL_LIBS=ON
    # Only three targets were built, so copy them by hand rather than trust install.
    B="$T/src/bullet/build"
    mkdir -p "$S/lib" "$S/include/bullet"
    find "$B" -name 'libBulletDynamics.a' -o -name 'libBulletCollision.a' -o -name 'libLinearMath.a' | xargs -r cp -t "$S/lib"
    bsrc="$(find "$T/src/bullet" -mindepth 1 -maxdepth 1 -type d ! -name build | head -1)/src"
    (cd "$bsrc" && find . -name '*.h' -exec cp --parents -t "$S/include/bullet" {} +)
    touch "$S/bullet.stamp"
fi
log "ready in $T"
