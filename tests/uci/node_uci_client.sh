#!/usr/bin/env bash
# Runs node_uci_client.js against the engine: node-uci is installed from the lockfile beside this
# script into WORK (a build folder, never the source tree). Skipped (exit status 77) where node or
# npm is missing or the package cannot be had.
#   node_uci_client.sh ENGINE WORK
set -u
here=$(cd "$(dirname "$0")" && pwd)
engine=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
mkdir -p "$2" && work=$(cd "$2" && pwd)
for tool in node npm; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
if ! cmp -s "$here/package-lock.json" "$work/package-lock.json" || [ ! -d "$work/node_modules/node-uci" ]; then
  cp "$here/package.json" "$here/package-lock.json" "$work/"
  if ! (cd "$work" && timeout 180 npm ci --prefer-offline --ignore-scripts --no-audit --no-fund \
          --fetch-retries=1 --fetch-timeout=20000 >npm.log 2>&1); then
    rm -f "$work/package-lock.json"  # tried again next time
    echo "skipped: node-uci could not be installed (see $work/npm.log)"; tail -3 "$work/npm.log"
    exit 77
  fi
fi
# The engine writes its log in its working folder: a fresh one.
run=$(mktemp -d)
trap 'rm -rf "$run"' EXIT
cd "$run" && NODE_PATH="$work/node_modules" timeout 240 node "$here/node_uci_client.js" "$engine"
