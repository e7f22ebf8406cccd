#!/usr/bin/python3
"""Checks what a soak run of scripts/soak left: the device simulator's record of every package,
the quote simulator's log of every request, and the program's resident memory per minute.

It passes when every rotation tick reached the device whole and in order (one text message, one
upper and one lower band, nothing lost, nothing doubled), the bands of a tick are those of the
row whose turn it was, there were as many ticks as the time allows, each tick refreshed the next
row's quote (none left out), and resident memory at the end is at most 5 % above the first
minute's. Prints the figures; the problems go to standard error and make the exit status 1.
"""

import argparse
import json
import re
import sys

TICK = ["text", "top", "bottom"]
TEXT_FORM = re.compile(r"13#Prev: [0-9.]+#Open: [0-9.]+#PCT : -?[0-9.]+ ?%#")
PERIOD = 5  # seconds between rotation ticks; the timer keeps it to the millisecond
GROWTH_BAR = 5  # per cent of resident memory from the first minute to the end


def read_jsonl(path):
    with open(path) as lines:
        return [json.loads(line) for line in lines if line.strip()]


def split_ticks(packages):
    """The packages from the first text message on, one list per rotation tick."""
    first = next((i for i, p in enumerate(packages) if p["kind"] == "text"), len(packages))
    ticks = []
    for p in packages[first:]:
        if p["kind"] == "text":
            ticks.append([])
        ticks[-1].append(p)
    return ticks


def check_ticks(ticks, rows, problems):
    """Each tick whole and well formed; the rows take turns. The whole ticks' band pictures."""
    bands = []
    for i, tick in enumerate(ticks):
        kinds = [p["kind"] for p in tick]
        whole = kinds == TICK
        # The program was stopped at a moment of its choosing: the last tick may be under way.
        if not whole and not (i == len(ticks) - 1 and kinds == TICK[:len(kinds)]):
            problems.append(f"tick {i}: the device received {kinds}")
        text = bytes.fromhex(tick[0]["hex"]).decode("latin-1")
        if not TEXT_FORM.fullmatch(text):
            problems.append(f"tick {i}: text message {text!r}")
        if whole:
            bands.append((i, tick[1]["hex"] + tick[2]["hex"]))

    # A tick shows the same picture as the tick one round before, and the ticks of one round
    # show as many pictures as there are rows.
    picture = dict(bands)
    for i, hexes in bands:
        if i >= rows and i - rows in picture and picture[i - rows] != hexes:
            problems.append(f"tick {i} does not show the row that tick {i - rows} showed")
    for round_start in range(0, len(ticks) - rows + 1, rows):
        ticks_shown = [i for i in range(round_start, round_start + rows) if i in picture]
        if len({picture[i] for i in ticks_shown}) != len(ticks_shown):
            problems.append(f"the round from tick {round_start} shows a picture twice")


def tick_range(elapsed):
    """The fewest and most ticks in elapsed seconds: "Auto" runs the first tick at once, and the
    window's edges may cut one tick either way."""
    expected = elapsed / PERIOD + 1
    return expected - 1, expected + 1


def check_refreshes(keys, added, rows, problems):
    """Each tick refreshed the row after the one it showed: the keys go round in list order."""
    order, refreshes = keys[:rows], keys[added:]
    for i, key in enumerate(refreshes):
        if key != order[(i + 1) % rows]:
            problems.append(f"refresh {i} asked for {key}, not {order[(i + 1) % rows]}")
            break
    return len(refreshes)


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--record", required=True, help="tickerlum-devsim's --record file")
    parser.add_argument("--requests", required=True,
                        help="tickerlum-quotesim's --log-requests output")
    parser.add_argument("--start", type=float, required=True, help="when \"Auto\" was pressed")
    parser.add_argument("--end", type=float, required=True, help="when the program was stopped")
    parser.add_argument("--added", type=int, required=True,
                        help="requests before \"COM\" (those of \"Add\")")
    parser.add_argument("--rows", type=int, required=True, help="rows of the stock list")
    parser.add_argument("rss", type=int, nargs="+", help="resident KiB at the end of each minute")
    args = parser.parse_args()
    problems = []

    packages = read_jsonl(args.record)
    ticks = split_ticks(packages)
    if not ticks:
        problems.append("the device received no text message")
    check_ticks(ticks, args.rows, problems)
    elapsed = args.end - args.start
    fewest, most = tick_range(elapsed)
    if not fewest <= len(ticks) <= most:
        problems.append(f"{len(ticks)} ticks in {elapsed:.0f} s, "
                        f"expected {fewest:.1f} to {most:.1f}")
    keys = [entry["key"] for entry in read_jsonl(args.requests)]
    refreshes = check_refreshes(keys, args.added, args.rows, problems)
    # The service never fails here, so a tick without its refresh means the refreshes stalled.
    # The program is stopped at a moment of its choosing: the last tick's may be under way.
    if refreshes < len(ticks) - 1:
        problems.append(f"{refreshes} refreshes for {len(ticks)} ticks")
    growth = (args.rss[-1] - args.rss[0]) / args.rss[0] * 100
    if growth > GROWTH_BAR:
        problems.append(f"resident memory grew by {growth:.1f} %")

    after_auto = sum(len(tick) for tick in ticks)
    print(f"soak: {elapsed / 60:.1f} min, {len(ticks)} ticks ({fewest:.1f} to {most:.1f} "
          f"expected), {after_auto} packages after \"Auto\", {refreshes} refreshes")
    print("soak: resident memory per minute (KiB): " + " ".join(map(str, args.rss)))
    print(f"soak: growth from minute 1 to the end: {growth:+.2f} %")
    for problem in problems[:20]:
        print("soak: " + problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
