#!/usr/bin/env bash
# Fixed-depth search of the six benchmark positions: prints the node count (a signature of
# the search, unchanged by anything that only makes it faster) and the nodes per second.
#   tools/bench.sh [ENGINE] [DEPTH] [STYLE]  the figures (STYLE: classic, the default, or modern)
#   tools/bench.sh --check ENGINE DEPTH      fails unless the node count is Classic's recorded signature
set -euo pipefail
check=0
if [ "${1:-}" = "--check" ]; then check=1; shift; fi
engine=${1:-build/morvelin}
depth=${2:-8}
style=${3:-classic}
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$here/bench/bench_positions.epd" "$work/"
engine=$(cd "$(dirname "$engine")" && pwd)/$(basename "$engine")
out=$(cd "$work" && "$engine" -t solve -f bench_positions.epd --maxdepth "$depth" --time 100000 -x --style "$style" </dev/null)
nodes=$(printf '%s\n' "$out" | sed -n 's/^\([0-9]*\) nodes searched in all\.$/\1/p')
secs=$(printf '%s\n' "$out" | sed -n 's/^Total test duration: \([0-9.]*\)s$/\1/p')
if [ "$style" = classic ]; then
  echo "Bench: $nodes nodes at depth $depth"
else
  echo "Bench ($style): $nodes nodes at depth $depth"
fi
awk -v n="$nodes" -v s="$secs" 'BEGIN { printf "time: %.2f s, %.0f nodes/s\n", s, (s > 0 ? n / s : 0) }'
if [ "$check" = 1 ]; then
  want=$(awk -v d="$depth" '$1 == d { print $2 }' "$here/bench/signature.txt")
  if [ "$nodes" != "$want" ]; then
    echo "signature changed: $nodes nodes at depth $depth, recorded $want" >&2
    exit 1
  fi
fi
