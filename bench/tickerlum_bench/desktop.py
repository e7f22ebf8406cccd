"""The real program under Xvfb against a minimal Qt Widgets window: start-up, memory, CPU time
at work, and the wake-ups of its threads at rest."""

import re
import subprocess
import time
from dataclasses import dataclass

from tickerlum_drive.processes import Processes, wait_for
from tickerlum_drive.program import start_program
from tickerlum_drive.simulators import start_devsim, start_quotesim
from tickerlum_drive.window import Window
from tickerlum_drive.xserver import start_xvfb, x_environment

from . import desktop_report
from .common import BenchError, log
from .procfs import (anonymous_kib, cpu_seconds, memory_difference, resident_by_mapping, rss_kib,
                     threads)

NAME = "desktop"
PROGRAM = "tickerlum"
MINIMAL = "tickerlum-bench-minimal-window"
PROBE = "tickerlum-bench-paint-probe"
QUOTESIM = "tickerlum-quotesim"
DEVSIM = "tickerlum-devsim"
PROGRAMS = (PROGRAM, MINIMAL, PROBE, QUOTESIM, DEVSIM)
# Code and exchange item (0 沪市, 1 深市) of the stocks the session rotates over.
STOCKS = [("600010", 0), ("000001", 1), ("600519", 0), ("000002", 1), ("600036", 0)]


@dataclass
class Measured:
    starts: dict  # "program"/"minimal" -> per start: (mapped s, painted s, RSS, anon KiB, CPU s)
    memory_kinds: list  # (kind of page, the program's extra KiB)
    cpu: tuple  # CPU seconds over the rotation window: (program, minimal window)
    texts: int  # stocks shown in the window
    requests: int  # quotes fetched in the window
    rss_work: tuple  # KiB at the start of the window: (program, minimal window)
    rss_end: tuple  # KiB at its end
    roles: dict  # tid -> what the thread is
    switches: dict  # tid -> context switches while idle
    idle_cpu: float  # CPU seconds while idle


def count_lines(path, pattern):
    if not path.exists():
        return 0
    return sum(1 for line in path.read_text().splitlines() if re.search(pattern, line))


def shown(window, program):
    if window is None:
        raise BenchError(f"no window of {program} appeared")
    return window


def first_paint(processes, probe, env, command):
    """Starts the command under the paint probe; (seconds to map, to first paint, process)."""
    watcher = processes.start([probe], env=env, stdout=subprocess.PIPE, text=True)
    if watcher.stdout.readline().strip() != "ready":
        raise BenchError("the paint probe did not start")
    start = time.monotonic()
    app = processes.start(command, env=env, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL)
    output, _ = watcher.communicate(timeout=60)
    times = dict(line.split(" ", 1) for line in output.splitlines() if " " in line)
    if "painted" not in times:
        raise BenchError(f"the paint probe saw no paint of {command[0]}: {output}")
    return float(times["mapped"]) - start, float(times["painted"]) - start, app


def sections(context):
    log("== desktop: start-up, memory, CPU time and idle threads under Xvfb")
    processes = Processes()
    try:
        measured = measure(context, processes)
    finally:
        processes.stop_all()
    return desktop_report.sections(measured, context.args)


def measure(context, processes):
    build_dir, work, args = context.build_dir, context.work, context.args
    display = start_xvfb(processes, work / "xvfb.log")
    runtime = work / "runtime"
    runtime.mkdir(mode=0o700)
    env = dict(x_environment(display), QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=str(runtime))
    program = [str(build_dir / PROGRAM)]
    minimal = [str(build_dir / MINIMAL)]

    # Start-up: each program started alone, in turns, so both see the same load.
    starts = {"program": [], "minimal": []}
    mappings = {}
    for round_number in range(args.starts):
        order = [("program", program), ("minimal", minimal)]
        for name, command in order if round_number % 2 else reversed(order):
            mapped, painted, app = first_paint(processes, build_dir / PROBE, env, command)
            starts[name].append((mapped, painted, rss_kib(app.pid), anonymous_kib(app.pid),
                                 cpu_seconds(app.pid)))
            mappings.setdefault(name, resident_by_mapping(app.pid))
            processes.stop(app)
    log("   start-up measured; now the session with both simulators")

    # The session: both simulators, the program driven from outside, the minimal window beside.
    quotes_log = work / "quotesim-requests.jsonl"
    _, base = start_quotesim(processes, build_dir / QUOTESIM, ["--port", "0", "--seed", "1"],
                             work / "quotesim.out", quotes_log)
    record = work / "devsim-record.jsonl"
    _, device = start_devsim(processes, build_dir / DEVSIM, ["--record", record],
                             work / "devsim.out")

    reference = processes.start(minimal, env=env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
    # Without a window manager both windows open at the top left; the reference moves aside.
    beside = shown(Window.find(env, reference), MINIMAL)
    beside.xdotool("windowmove", "--sync", beside.id, "700", "0")
    app = start_program(processes, build_dir / PROGRAM, work / "tickerlum.log", display=display,
                        quote_base=base, com3=device, XDG_RUNTIME_DIR=runtime)
    window = shown(Window.find(env, app), PROGRAM)

    for code, exchange in STOCKS:
        before = count_lines(quotes_log, '"key"')
        window.add_stock(code, exchange)
        wait_for(lambda: count_lines(quotes_log, '"key"') > before, 10, f"the request for {code}")
    time.sleep(0.5)  # the last row is drawn
    before_com = threads(app.pid)

    window.click("COM")  # opens the port, sends both bands
    wait_for(lambda: count_lines(record, '"bottom"') >= 1, 10, "the bands of COM")
    time.sleep(1)  # the device's answers are read, the threads settle
    after_com = threads(app.pid)
    roles = thread_roles(app.pid, before_com, after_com)

    # Port open, nothing to send.
    idle_cpu = cpu_seconds(app.pid)
    first = threads(app.pid)
    time.sleep(args.idle_seconds)
    last = threads(app.pid)
    idle_cpu = cpu_seconds(app.pid) - idle_cpu
    switches = {tid: last[tid][1] - first[tid][1] for tid in roles if tid in last}

    # At work: the rotation over the stocks.
    window.click("Auto")
    wait_for(lambda: count_lines(record, '"text"') >= 1 and
             count_lines(record, '"bottom"') >= 2, 10, "the first rotation")
    texts = count_lines(record, '"text"')
    requests = count_lines(quotes_log, '"key"')
    cpu_start = (cpu_seconds(app.pid), cpu_seconds(reference.pid))
    rss_work = (rss_kib(app.pid), rss_kib(reference.pid))
    time.sleep(args.cpu_seconds)
    cpu_end = (cpu_seconds(app.pid), cpu_seconds(reference.pid))
    texts = count_lines(record, '"text"') - texts
    requests = count_lines(quotes_log, '"key"') - requests
    rss_end = (rss_kib(app.pid), rss_kib(reference.pid))
    if app.poll() is not None:
        raise BenchError("the program ended during the session: "
                         + (work / "tickerlum.log").read_text())

    return Measured(starts, memory_difference(mappings["program"], mappings["minimal"]),
                    (cpu_end[0] - cpu_start[0], cpu_end[1] - cpu_start[1]), texts, requests,
                    rss_work, rss_end, roles, switches, idle_cpu)


def thread_roles(pid, before_com, after_com):
    """tid -> role: the channel's worker exists before the port opens; the engine's reader and
    writer are the two that its opening starts, in that order."""
    program_name = after_com[pid][0]
    unnamed = lambda table: sorted(t for t, (n, _) in table.items()
                                   if n == program_name and t != pid)
    roles = {pid: "GUI thread (Timer1 every 100 ms; the COM sequence's stepper waits)"}
    for tid in unnamed(before_com):
        roles[tid] = "channel worker"
    engine = [t for t in unnamed(after_com) if t not in before_com]
    for tid, role in zip(engine, ("engine reader", "engine writer")):
        roles[tid] = role
    if len(engine) != 2 or len(unnamed(before_com)) != 1:
        raise BenchError(f"unexpected threads: before COM {before_com}, after {after_com}")
    return roles
