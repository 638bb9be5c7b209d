#!/usr/bin/env bash
# Every line of data/chess960-perft.tsv counted by the board tests' perft (a sample of it runs
# with the tests): the 960 start positions at depth 4 and the middlegames at depths 3 and 5.
#   tools/chess960-perft.sh [BUILD]     BUILD: the build folder (build)
set -euo pipefail
build=${1:-build}
MORVELIN_FULL_PERFT=1 exec "$build/tests/test_board" --gtest_filter='Chess960.PerftMatchesTheTable'
