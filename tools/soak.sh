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
# One allocator arena: glibc otherwise gives each thread that allocates its
# own, and the loader's, remote-settings and ads workers come and go with
# every world, so resident memory wanders by tens of megabytes with the
# threads' timing and a leak would hide in it. The phones' allocators do not
# work this way; the heap-in-use figure is read the same with or without.
export MALLOC_ARENA_MAX="${MALLOC_ARENA_MAX:-1}"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
cd "$here"
SDL_AUDIODRIVER=dummy "$dir/nodreth" soak --hours "$hours" --data-dir "$data" "${scenarios[@]}" 2>"$data/stderr" >"$log" || {
    echo "soak: a scenario failed; its log:" >&2
    tail -n 30 "$data/stderr" >&2
    exit 1
}

# Loop 1 fills the caches and the allocator's pools; from loop 2 on no count
# may change, and memory may level off but not keep climbing: the second half
# of the loops must stay within the first half's peak (see docs/reliability.md
# for why resident memory rises over the first few dozen loops).
python3 - "$log" <<'EOF'
import json, sys
loops = [json.loads(l) for l in open(sys.argv[1]) if l.strip()]
first, last = loops[0], loops[-1]
def fig(l):
    return "rss %d kB (%d kB trimmed), heap in use %d kB; between loops %s" % (
        l["rssKb"], l.get("rssTrimmedKb", 0), l.get("heapKb", -1), json.dumps(l["between"]))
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
later = loops[1:]
if len(later) >= 4:
    half = len(later) // 2
    # Slack for the allocator's bookkeeping; a leak of a frame's worth per loop goes far past it.
    for key, name, ratio, slack in (("heapKb", "heap in use", 1.01, 64), ("rssKb", "resident memory", 1.05, 4096)):
        if later[0].get(key, -1) < 0:
            continue
        peak = max(l[key] for l in later[:half])
        top = max(later[half:], key=lambda l: l[key])
        if top[key] > peak * ratio + slack:
            bad.append("%s kept growing: %d kB at loop %d, the first half's peak was %d kB" % (name, top[key], top["loop"], peak))
for b in bad[:20]:
    print("soak: NOT FLAT: " + b)
sys.exit(1 if bad else 0)
EOF
