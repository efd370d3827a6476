#!/usr/bin/env bash
# Regenerates every generated scene, text and scenario, in the one order that
# works, or checks that the committed files match their scripts.
#
#   tools/gen_all.sh              rewrite them in the repository
#   tools/gen_all.sh --check      write nothing; exit 1 naming every file that differs
#   tools/gen_all.sh --out DIR    write them under DIR (the repository's layout)
#   tools/gen_all.sh --art ...    also the pictures, sounds and models (these need
#                                 python3-numpy, python3-pil and blender: see docs/art.md)
#
# The order is the generators' hidden contract, written down here once:
#  1. make_flow_scenes.py splices the level flow, the death screen and the HUD
#     into assets/scenes/PlayerSandbox.json (and writes Start and MainMenu);
#  2. gen_interaction_sandbox.py and levels/gen_levels.py copy the player, the
#     HUD and the systems out of that sandbox, so they run after it;
#  3. the scenario generators read nothing generated, and run last.
# With --out, later generators read what earlier ones wrote under DIR.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
art=0
args=()
for a in "$@"; do
  if [ "$a" = "--art" ]; then art=1; else args+=("$a"); fi
done
python=python3
status=0
run() { "$python" "$@" ${args[@]+"${args[@]}"} || status=1; }

if [ "$art" = 1 ]; then
  # The art comes first: the level generator reads the models' bounds.
  if [ "${args[0]:-}" = "--out" ]; then
    art_root="${args[1]:?--out needs a folder}"
  fi
  for g in gen_textures gen_sounds gen_sfx gen_music gen_ads; do
    case "$g" in
      gen_textures) sub=assets/textures ;; gen_sounds) sub=assets/audio ;;
      gen_sfx) sub=assets/audio/sfx ;; gen_music) sub=assets/audio/music ;; gen_ads) sub=assets/ads ;;
    esac
    if [ -n "${art_root:-}" ]; then
      /usr/bin/python3 "$here/$g.py" --out "$art_root/$sub" || status=1
    else
      /usr/bin/python3 "$here/$g.py" ${args[@]+"${args[@]}"} || status=1
    fi
  done
  if [ -n "${art_root:-}" ]; then
    blender -b --python-exit-code 1 -P "$here/gen_models.py" -- --out "$art_root/assets/models" || status=1
  else
    blender -b --python-exit-code 1 -P "$here/gen_models.py" -- ${args[@]+"${args[@]}"} || status=1
  fi
fi

run "$here/make_flow_scenes.py"
run "$here/gen_interaction_sandbox.py"
run "$here/levels/gen_levels.py"
run "$here/levels/gen_autoplay.py"
run "$here/levels/gen_encounter_scenarios.py"
exit "$status"
