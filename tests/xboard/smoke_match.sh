#!/usr/bin/env bash
# Two short games of Morvelin against fairymax under the real xboard in a virtual display, one
# with pondering, played side by side. Fails on an illegal move, a time forfeit, an engine that
# died during the game (xboard then ends it with the reason) or a hang; skipped (exit status 77) where xboard, xvfb-run or fairymax are missing.
# KEEP=1 keeps the games, xboard's debug files and the engines' logs.
#   smoke_match.sh ENGINE [SECONDS_PER_40_MOVES]
set -u
engine=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
seconds=${2:-20}
PATH=$PATH:/usr/games
for tool in xboard xvfb-run fairymax; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
out=$(mktemp -d)
trap '[ -n "${KEEP:-}" ] || rm -rf "$out"' EXIT

# One game in its own display; Morvelin plays White, or Black when $2 is "black".
game() {
  local dir=$out/$1 colour=$2 ponder=$3
  mkdir -p "$dir/morvelin" "$dir/fairymax"
  # Fairy-Max 5.0b can crash on the "computer" command, so it is not sent to it.
  local first=(-fcp "$engine" -fd "$dir/morvelin")
  local second=(-scp fairymax -sd "$dir/fairymax" -secondComputerString "")
  if [ "$colour" = black ]; then
    first=(-fcp fairymax -fd "$dir/fairymax" -firstComputerString "")
    second=(-scp "$engine" -sd "$dir/morvelin")
  fi
  timeout 600 xvfb-run -a xboard "${first[@]}" "${second[@]}" -mg 1 -tc "0:$seconds" -mps 40 \
    -sgf "$dir/game.pgn" -debugMode true -nameOfDebugFile "$dir/debug.txt" -autoCallFlag true \
    -popupExitMessage false -popupMoveErrors false -saveSettingsOnExit false \
    -ponderNextMove "$ponder" >"$dir/xboard.out" 2>&1
  echo $? > "$dir/xboard.status"
}

game white-plain white false &
game black-ponder black true &
wait

failed=0
for dir in "$out"/*/; do
  name=$(basename "$dir")
  result=$(sed -n 's/^\[Result "\(.*\)"\]$/\1/p' "$dir/game.pgn" 2>/dev/null)
  ending=$(grep -o '{[^}]*} *\(1-0\|0-1\|1/2-1/2\)' "$dir/game.pgn" 2>/dev/null | tail -1)
  echo "$name: result ${result:-none} $ending; xboard status $(cat "$dir/xboard.status")"
  case "$result" in 1-0|0-1|1/2-1/2) ;; *) echo "  the game has no result (hang?)"; failed=1 ;; esac
  # Morvelin's colour in this game: the opponent losing on time on a loaded machine is not our fault.
  case "$name" in white-*) ours=White ;; *) ours=Black ;; esac
  if printf '%s' "$ending" | grep -qiE "$ours wins on time"; then
    echo "  the opponent lost on time (not counted against Morvelin)"
  elif printf '%s' "$ending" | grep -qiE 'time|flag|illegal|invalid|disconnect|crash|forfeit|exit|died|error'; then
    echo "  bad ending: $ending"; failed=1
  fi
  if grep -qaE '<(first|second) *: Illegal move' "$dir/debug.txt"; then
    echo "  an engine called a move illegal"; grep -aE '<(first|second) *: Illegal move' "$dir/debug.txt" | head -3
    failed=1
  fi
done
exit $failed
