#!/usr/bin/env python3
"""How long an engine took for its moves, as xboard's debug file and the engine's log tell.

  tools/move-times.py [--engine first|second] [--log morv.log ...] xboard.debug ...

From an xboard debug file (xboard -debugMode true -nameOfDebugFile F): for every move of
the engine, the milliseconds from the line that gave it the move (the opponent's move or
"go") to its reply, and the clock it had ("time N") when it started. Prints the number of
moves, the longest, the least clock left after a move, the moves that took longer than a
fixed time per move ("st"), and moves that left the clock at zero or below.

From Morvelin's log (morv.log, --log): the lines "time: MOVE sent N ms after its clock
started, deadline D ms (+O ms)", and the worst O, how far past its own deadline a move was sent.
"""
import argparse
import re
import sys

LINE = re.compile(r"(\d+) ([<>])(first|second) ?: ([^\n]*?)(?=\d+ [<>](?:first|second) ?:|$)")
MOVE = re.compile(r"^(?:move ([^\s]+)|\d+\. \.\.\. ([^\s]+))")
COORD = re.compile(r"^[a-h][1-8][a-h][1-8][qrbn]?$|^o-o(-o)?$|^O-O(-O)?$")
LOG = re.compile(r"time: (\S+) sent (-?\d+) ms after its clock started, deadline (-?\d+) ms \(([+-]\d+) ms\)")


def debug_moves(path, engine):
    """(elapsed ms, clock cs or None, st seconds or None) for every move of the engine."""
    moves = []
    start = None
    clock = None
    st = None
    with open(path, errors="replace") as f:
        for raw in f:
            for stamp, way, who, text in LINE.findall(raw):
                if who != engine:
                    continue
                t = int(stamp)
                text = text.strip()
                if way == ">":
                    word = text.split(" ", 1)[0]
                    if word == "new":
                        start, clock = None, None
                    elif word == "time":
                        clock = int(text.split()[1])
                    elif word == "st":
                        st = float(text.split()[1])
                    elif word == "level":
                        st = None
                    elif word == "go" or COORD.match(text) or word == "usermove":
                        start = t
                    elif word in ("force", "result", "quit"):
                        start = None
                else:
                    m = MOVE.match(text)
                    if m and start is not None:
                        moves.append((t - start, clock, st))
                        start = None
    return moves


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("debug", nargs="*", help="xboard debug files")
    ap.add_argument("--engine", default="first", choices=["first", "second"])
    ap.add_argument("--log", action="append", default=[], help="Morvelin logs (morv.log)")
    args = ap.parse_args()

    moves = []
    for path in args.debug:
        moves += debug_moves(path, args.engine)
    if moves:
        longest = max(e for e, _, _ in moves)
        print("xboard: %d moves, longest %d ms" % (len(moves), longest))
        over_st = [(e, s) for e, _, s in moves if s is not None and e > s * 1000]
        fixed = [(e, s) for e, _, s in moves if s is not None]
        if fixed:
            worst = max(e - s * 1000 for e, s in fixed)
            print("xboard: fixed time per move: %d moves over it, closest %+d ms from the limit" % (len(over_st), worst))
        clocked = [(c * 10 - e, c, e) for e, c, s in moves if c is not None and s is None]
        if clocked:
            left, c, e = min(clocked)
            print("xboard: least clock left after a move %d ms (had %d cs, took %d ms)" % (left, c, e))
            print("xboard: moves that left no time on the clock: %d" % sum(1 for l, _, _ in clocked if l <= 0))
    elif args.debug:
        print("xboard: no moves of the %s engine found" % args.engine)

    entries = []
    for path in args.log:
        with open(path, errors="replace") as f:
            for line in f:
                m = LOG.search(line)
                if m:
                    entries.append((int(m.group(4)), int(m.group(2)), int(m.group(3)), m.group(1), path))
    if entries:
        worst = max(entries)
        over = sum(1 for e in entries if e[0] > 0)
        print("engine log: %d moves, %d sent after their deadline; worst %+d ms (%s after %d ms, deadline %d ms)"
              % (len(entries), over, worst[0], worst[3], worst[1], worst[2]))
    elif args.log:
        print("engine log: no move times found")
    return 0


if __name__ == "__main__":
    sys.exit(main())
