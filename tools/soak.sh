#!/usr/bin/env bash
# Loops the game's autoplay scenarios headless for HOURS of game time (fixed
# frame time, as fast as it runs) in one process, and checks that memory and
# the engine's counts stay flat from loop to loop.
#
#   tools/soak.sh            one loop (what CI runs)
#   tools/soak.sh 10         ten hours of game time
#
# SOAK_BUILD_DIR picks the build (default build/); SOAK_SCENARIOS the files
# (default: the level's full-game autoplay routes, tests/scenarios/level_*.json
# that play headless: the escape, the deaths, the song running out). The
# loops' lines go to SOAK_LOG (default build/soak.jsonl).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
hours="${1:-0}"
dir="${SOAK_BUILD_DIR:-$here/build}"
log="${SOAK_LOG:-$dir/soak.jsonl}"
if [ -n "${SOAK_SCENARIOS:-}" ]; then
    read -r -a scenarios <<<"$SOAK_SCENARIOS"
else
    # The whole game, boot to menu to the level's every ending, is what a
    # player repeats; window scenarios need a display and are left out.
    scenarios=()
    for f in "$here"/tests/scenarios/level_*.json; do
        case "$(basename "$f")" in window_*) ;; *) scenarios+=("$f") ;; esac
    done
    [ "${#scenarios[@]}" -gt 0 ] || { echo "soak: no level scenario in tests/scenarios/" >&2; exit 2; }
fi
[ -x "$dir/nodreth" ] || "$here/tools/build.sh" "$dir" >/dev/null
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
cd "$here"
SDL_AUDIODRIVER=dummy "$dir/nodreth" soak --hours "$hours" --data-dir "$data" "${scenarios[@]}" 2>"$data/stderr" >"$log" || {
    echo "soak: a scenario failed; its log:" >&2
    tail -n 30 "$data/stderr" >&2
    exit 1
}

# Loop 1 fills the caches and the allocator's pools; from loop 2 on nothing may grow.
python3 - "$log" <<'EOF'
import json, sys
loops = [json.loads(l) for l in open(sys.argv[1]) if l.strip()]
first, last = loops[0], loops[-1]
def fig(l):
    return "rss %d kB, between loops %s" % (l["rssKb"], json.dumps(l["between"]))
print("soak: %d loop(s), %.1f h of game time in %.0f s" % (len(loops), last["gameSeconds"] / 3600, last["wallSeconds"]))
print("soak: first loop: " + fig(first))
print("soak: last loop:  " + fig(last))
bad = []
base = loops[1] if len(loops) > 1 else first
for l in loops[2:]:
    for a, b in zip(base["scenarios"], l["scenarios"]):
        if a["counts"] != b["counts"]:
            bad.append("loop %d, %s: %s, loop 2 had %s" % (l["loop"], b["file"], json.dumps(b["counts"]), json.dumps(a["counts"])))
    if l["between"] != base["between"]:
        bad.append("loop %d leaves %s between worlds, loop 2 left %s" % (l["loop"], json.dumps(l["between"]), json.dumps(base["between"])))
if len(loops) >= 3:
    base = loops[1]["rssKb"]
    # A little slack for the allocator; a leak of a frame's worth per loop goes far past it.
    if last["rssKb"] > base * 1.05 + 4096:
        bad.append("resident memory grew from %d kB (loop 2) to %d kB (loop %d)" % (base, last["rssKb"], last["loop"]))
for b in bad[:20]:
    print("soak: NOT FLAT: " + b)
sys.exit(1 if bad else 0)
EOF
