"""scripts/bench: the command line, the run of the chosen sections, the summary of the bars."""

import argparse
import datetime
import os
import sys
import tempfile
from dataclasses import dataclass
from pathlib import Path

from tickerlum_drive.processes import DriveError

from . import build, channel, codec, desktop, latency, report, show
from .common import ROOT, BenchError, log

# In the order of the report: the program at work first, then its parts.
SECTIONS = (desktop, latency, show, channel, codec)
NAMES = tuple(section.NAME for section in SECTIONS)

DESCRIPTION = """\
Builds Tickerlum in release mode, runs every benchmark of the project and writes
docs/PERFORMANCE.md anew: each figure next to a reference measured in the same run, and the bars
the figures are held to.

Absolute times on a shared machine drift with its load, so every figure is given as a ratio to
its reference, with the absolute figures for context.
"""

EPILOG = f"""\
sections: {", ".join(NAMES)}

The build goes to build-bench/ (through scripts/build: Release, tests off), and makes only the
programs the chosen sections run. A full run takes about four minutes after the build. The exit
status is 0 when every bar is met, 1 when one is missed, 2 when a benchmark could not be built
or run.
"""


@dataclass
class Context:
    """What a section needs to run: the programs, a scratch folder, the options."""
    build_dir: Path
    work: Path
    args: argparse.Namespace


def parse(argv):
    parser = argparse.ArgumentParser(
        prog="scripts/bench", description=DESCRIPTION,
        formatter_class=argparse.RawDescriptionHelpFormatter, epilog=EPILOG)
    parser.add_argument("--build-dir", type=Path, default=ROOT / "build-bench",
                        help="build folder (default: build-bench)")
    parser.add_argument("--no-build", action="store_true", help="use what is built already")
    parser.add_argument("--build-only", action="store_true",
                        help="build what the sections run (unless --no-build), check that every "
                             "program is there, and run nothing")
    parser.add_argument("--list-programs", action="store_true",
                        help="print the programs the sections run, one a line, and stop")
    parser.add_argument("--only", metavar="SECTION[,SECTION]",
                        help="run only these sections; the report is then written only with "
                             "--output")
    parser.add_argument("--output", type=Path,
                        help="where to write the report (default: docs/PERFORMANCE.md)")
    parser.add_argument("--cpu-seconds", type=float, default=60,
                        help="length of the CPU-time window of the session (default: 60)")
    parser.add_argument("--idle-seconds", type=float, default=10,
                        help="length of the idle-thread window (default: 10)")
    parser.add_argument("--channel-runs", type=int, default=7,
                        help="runs of the channel's throughput benchmarks (default: 7)")
    parser.add_argument("--starts", type=int, default=7,
                        help="starts of each program for the start-up figures (default: 7)")
    args = parser.parse_args(argv)
    if args.only is not None:
        for name in args.only.split(","):
            if name not in NAMES:
                parser.error(f"unknown section {name}")
    return args


def programs(chosen):
    """The programs the chosen sections run, each once."""
    return list(dict.fromkeys(p for section in chosen for p in section.PROGRAMS))


def main(argv=None):
    argv = sys.argv[1:] if argv is None else argv
    args = parse(argv)
    chosen = [s for s in SECTIONS if args.only is None or s.NAME in args.only.split(",")]
    needed = programs(chosen)
    if args.list_programs:
        print("\n".join(needed))
        return 0
    output = args.output or (ROOT / "docs" / "PERFORMANCE.md" if args.only is None else None)
    build_dir = args.build_dir.resolve()

    started = datetime.datetime.now(datetime.timezone.utc)
    load_before = os.getloadavg()
    sections = []
    try:
        if not args.no_build:
            build.build(build_dir, needed)
        build.check(build_dir, needed)
        if args.build_only:
            log(f"built in {build_dir}: {' '.join(needed)}")
            return 0
        with tempfile.TemporaryDirectory(prefix="tickerlum-bench-") as work:
            context = Context(build_dir, Path(work), args)
            for section in chosen:
                sections += section.sections(context)
    except (BenchError, DriveError) as error:
        print(f"scripts/bench: {error}", file=sys.stderr)
        return 2
    load_after = os.getloadavg()

    bars = [bar for section in sections for bar in section.bars]
    width = max(len(b.name) for b in bars) if bars else 0
    log("")
    for b in bars:
        log(f"{'ok  ' if b.met else 'MISS'} {b.name:<{width}}  {b.figure}  (bar {b.bar})")
    if output:
        command = " ".join(["scripts/bench"] + argv)
        report.write(output, sections, command, started, load_before, load_after)
        log(f"\nwritten: {output.relative_to(ROOT) if output.is_relative_to(ROOT) else output}")
    return 0 if all(b.met for b in bars) else 1
