"""The real program under Xvfb against a minimal Qt Widgets window: start-up, memory, CPU time
at work, and the wake-ups of its threads at rest."""

import os
import re
import subprocess
import time
from dataclasses import dataclass

from . import desktop_report
from .common import BenchError, log, wait_for
from .procfs import (anonymous_kib, cpu_seconds, memory_difference, resident_by_mapping, rss_kib,
                     threads)
from .xsession import Processes, Window, first_paint, start_xvfb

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
    display = start_xvfb(processes, work)
    runtime = work / "runtime"
    runtime.mkdir(mode=0o700)
    env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=str(runtime))
    for key in ("WAYLAND_DISPLAY", "XAUTHORITY", "SESSION_MANAGER"):
        env.pop(key, None)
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
    quotesim = processes.start([build_dir / QUOTESIM, "--port", "0", "--seed", "1",
                                "--log-requests"], stdout=subprocess.PIPE,
                               stderr=open(quotes_log, "w"), text=True)
    base = None
    for line in quotesim.stdout:
        if line.startswith("base "):
            base = line.split()[1]
            break
    if base is None:
        raise BenchError("the quote simulator printed no base address")
    record = work / "devsim-record.jsonl"
    devsim_out = work / "devsim.out"
    processes.start([build_dir / DEVSIM, "--record", record],
                    stdout=open(devsim_out, "w"), stderr=subprocess.STDOUT)
    device = None

    def device_printed():
        nonlocal device
        found = re.search(r"^TICKERLUM_COM3=(\S+)", devsim_out.read_text(), re.M)
        device = found and found.group(1)
        return bool(device)

    wait_for(device_printed, 10, "the device simulator's path")
    session_env = dict(env, TICKERLUM_QUOTE_BASE=base, TICKERLUM_COM3=device)

    reference = processes.start(minimal, env=env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
    # Without a window manager both windows open at the top left; the reference moves aside.
    beside = Window(env, reference.pid)
    beside.xdotool("windowmove", "--sync", beside.id, "700", "0")
    app = processes.start(program, env=session_env, stdout=open(work / "tickerlum.log", "w"),
                          stderr=subprocess.STDOUT)
    window = Window(session_env, app.pid)

    for code, exchange in STOCKS:
        before = count_lines(quotes_log, '"key"')
        window.click(49, 46)  # the code box
        window.xdotool("key", "ctrl+a", "type", "--delay", "40", code)
        window.click(39, 108 if exchange else 93)  # 深市 or 沪市
        window.click(142, 42)  # "Add"
        wait_for(lambda: count_lines(quotes_log, '"key"') > before, 10, f"the request for {code}")
    time.sleep(0.5)  # the last row is drawn
    before_com = threads(app.pid)

    window.click(229, 42)  # "COM": opens the port, sends both bands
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
    window.click(231, 99)  # "Auto"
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
