#!/usr/bin/env python3
"""Test positions from the games of a PGN file, as EPD lines on standard output.

The engine itself replays each chosen game in force mode and shows the board at the sampled
plies; the diagram becomes the position field, the side to move follows from the ply, and the
castling rights are those whose king and rook have never left their squares (no en-passant
square is written). Most samples are taken just before a capture of the game, so that the
positions have exchanges to judge; the rest are taken anywhere from the opening to the end.

  tools/epd-from-games.py ENGINE GAMES.pgn [COUNT] [SEED] > positions.epd
"""
import random
import re
import subprocess
import sys

RESULTS = {"1-0", "0-1", "1/2-1/2", "*"}
ROW = re.compile(r"^ \|(( .. \|){8})$")


def read_games(path):
    """Yields the SAN move lists of the games, without numbers, comments and results."""
    moves, in_moves = [], False
    with open(path, encoding="latin-1") as f:
        for line in f:
            line = line.strip()
            if line.startswith("["):
                if in_moves and moves:
                    yield moves
                moves, in_moves = [], False
                continue
            text = re.sub(r"\{[^}]*\}|\([^)]*\)|\$\d+", " ", line)
            for word in text.split():
                word = re.sub(r"^\d+\.+", "", word)
                if word and word not in RESULTS:
                    moves.append(word)
                    in_moves = True
    if moves:
        yield moves


def diagrams(output):
    """The boards shown in the engine output, each as eight rows of eight codes, rank 8 first."""
    rows = []
    for line in output.splitlines():
        line = line.split(": ")[-1]  # the prompt may stand in front of the first border
        m = ROW.match(line)
        if m:
            rows.append([cell.strip() for cell in m.group(1).split("|")[:-1]])
            if len(rows) == 8:
                yield rows
                rows = []


def fen_of(rows, white_to_move, rights):
    ranks = []
    for row in rows:
        text, empty = "", 0
        for cell in row:
            if not cell:
                empty += 1
                continue
            if empty:
                text += str(empty)
                empty = 0
            text += cell[1] if cell.startswith("*") else cell.upper()
        ranks.append(text + (str(empty) if empty else ""))
    castling = "".join(r for r in "KQkq" if r in rights) or "-"
    return "%s %s %s -" % ("/".join(ranks), "w" if white_to_move else "b", castling)


# Square (row from rank 8, file) that must still hold the man for each castling right.
RIGHT_SQUARES = {"K": [(7, 4, "k"), (7, 7, "r")], "Q": [(7, 4, "k"), (7, 0, "r")],
                 "k": [(0, 4, "*k"), (0, 7, "*r")], "q": [(0, 4, "*k"), (0, 0, "*r")]}


def sample_game(engine, moves, plies):
    """EPD position fields of the game at the given plies (positions before move number ply)."""
    script = ["force"]
    for move in moves[:max(plies)]:
        script += ["bd", move]
    script += ["bd", "quit"]
    run = subprocess.run([engine], input="\n".join(script) + "\n", capture_output=True, text=True,
                         timeout=60)
    complaints = [l for l in run.stderr.splitlines() if "book" not in l]
    if "Error" in run.stdout or "Illegal" in run.stdout or complaints:
        return []
    boards = list(diagrams(run.stdout))
    rights, fens = set("KQkq"), []
    for ply, rows in enumerate(boards):
        for right, squares in RIGHT_SQUARES.items():
            if any(rows[r][f] != want for r, f, want in squares):
                rights.discard(right)
        if ply in plies:
            fens.append(fen_of(rows, ply % 2 == 0, rights))
    return fens


def main():
    engine, path = sys.argv[1], sys.argv[2]
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 1000
    rng = random.Random(int(sys.argv[4]) if len(sys.argv) > 4 else 17)
    games = [g for g in read_games(path) if len(g) >= 12]
    rng.shuffle(games)
    out = 0
    for moves in games:
        if out >= count:
            break
        captures = [i for i, m in enumerate(moves) if "x" in m and i >= 4]
        plies = set(rng.sample(captures, min(3, len(captures))))
        plies.add(rng.randrange(4, len(moves)))
        for fen in sample_game(engine, moves, sorted(plies)):
            if out < count:
                print("%s id g%d;" % (fen, out + 1))
                out += 1
    if out < count:
        sys.exit("only %d positions" % out)


if __name__ == "__main__":
    main()
