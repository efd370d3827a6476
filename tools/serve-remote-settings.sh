#!/usr/bin/env bash
# Serves FOLDER/remote-settings.json on this machine, for trying the remote
# settings by hand:
#   tools/serve-remote-settings.sh [FOLDER] [PORT]
#   tools/run.sh --remote-settings http://127.0.0.1:8765/remote-settings.json
# Python's server hands out every file of FOLDER, to this machine only: give
# it a folder that holds the document and nothing you would not show.
# Any static web server or CDN serves the same file in production; one that
# sends an ETag (Python's server here does not) answers a run whose cache is
# current with a 304.
set -euo pipefail
folder="${1:-.}"
port="${2:-8765}"
if [ ! -f "$folder/remote-settings.json" ]; then
    echo "serve-remote-settings: no remote-settings.json in $folder" >&2
    echo "  it holds one JSON object of strings, numbers and booleans, for example:" >&2
    echo '  {"ads-minTimeMinutes": 5, "ads-maxTimeMinutes": 6, "AdsRate": 120, "donors": "Ana|Bo|Cy"}' >&2
    exit 1
fi
echo "serving $folder/remote-settings.json at http://127.0.0.1:$port/remote-settings.json"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$folder"
