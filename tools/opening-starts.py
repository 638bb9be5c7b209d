#!/usr/bin/env python3
"""Distinct opening starts from the games of a PGN file, as a PGN of unfinished games.

A match between two versions of a deterministic engine replays the same few games when every
game starts from the opening position, or from a small book: the games are then far from
independent and a score's error bar is far too narrow. Each start written here is the first
PLIES plies of a game, no two alike, chosen at random (SEED) from the file. xboard plays each
one twice, with the colours swapped, with  -lgf starts.pgn -lgi -2  and the engines' own books
off.

  tools/opening-starts.py GAMES.pgn [COUNT] [PLIES] [SEED] > starts.pgn
"""
import pathlib
import random
import runpy
import sys

DEFAULT_COUNT = 200
DEFAULT_PLIES = 16
DEFAULT_SEED = 1


def load_reader():
    """The PGN move reader of epd-from-games.py, beside this file."""
    path = pathlib.Path(__file__).with_name("epd-from-games.py")
    return runpy.run_path(str(path))["read_games"]


def movetext(moves):
    """The moves as PGN movetext: a number before each of White's moves."""
    words = []
    for i, move in enumerate(moves):
        if i % 2 == 0:
            words.append(f"{i // 2 + 1}.")
        words.append(move)
    return " ".join(words)


def main(argv):
    if len(argv) < 2 or len(argv) > 5:
        sys.exit(__doc__.strip().splitlines()[-1].strip())
    count = int(argv[2]) if len(argv) > 2 else DEFAULT_COUNT
    plies = int(argv[3]) if len(argv) > 3 else DEFAULT_PLIES
    seed = int(argv[4]) if len(argv) > 4 else DEFAULT_SEED
    if count < 1 or plies < 1:
        sys.exit("COUNT and PLIES must be at least 1")
    starts = sorted({tuple(moves[:plies]) for moves in load_reader()(argv[1]) if len(moves) >= plies})
    random.Random(seed).shuffle(starts)
    if len(starts) < count:
        print(f"only {len(starts)} distinct starts of {plies} plies in {argv[1]}", file=sys.stderr)
    for number, start in enumerate(starts[:count], 1):
        print(f'[Event "start {number}"]\n[Site "?"]\n[Date "????.??.??"]\n[Round "{number}"]\n'
              f'[White "?"]\n[Black "?"]\n[Result "*"]\n\n{movetext(start)} *\n')


if __name__ == "__main__":
    main(sys.argv)
