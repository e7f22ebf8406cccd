"""The report's sections on the program at rest and at work, from what desktop.py measured."""

import statistics

from .common import fmt, quartiles
from .report import NOTES, Section

FIRST_PAINT_BAR = 1.3  # x the minimal window's
RSS_BAR = 1.3  # x the minimal window's
CPU_BAR = 1  # % of one core while rotating


def sections(m, args):
    return [at_rest_and_at_work(m, args), threads_at_rest(m, args)]


def at_rest_and_at_work(m, args):
    s = Section("The program at rest and at work", "desktop")
    starts, cpu, cpu_window = m.starts, m.cpu, args.cpu_seconds
    med = lambda name, i: statistics.median(v[i] for v in starts[name])
    mapped, painted, rss, anonymous, start_cpu = (med("program", i) for i in range(5))
    ref_mapped, ref_painted, ref_rss, ref_anonymous, ref_start_cpu = (
        med("minimal", i) for i in range(5))
    s.add(f"""\
The real `tickerlum` (Release) under Xvfb (1280x1024x24, no window manager, Qt's xcb platform),
against a minimal Qt Widgets window measured the same way in the same run
(`tickerlum-bench-minimal-window`: one window of the program's size with one label, no timers).

- Start to first paint: `tickerlum-bench-paint-probe` watches the X server (SubstructureNotify on
  the root window) from before the program is started, notes when its window is mapped, then
  fetches the window's pixels every 2 ms for 1.5 s. First paint is the first fetch whose picture
  equals one the window shows at the end (a blinking text cursor allows two); the time counts
  from just before the program is started. {args.starts} starts of each, in turns; the ratio is
  the median of the ratios of neighbouring starts.
  The CPU time the program used up to then (see below) is given as well: unlike the wall time
  it hardly depends on what else the machine is doing.
- Resident memory: VmRSS from /proc when the probe is done (1.5 s after the map), median of the
  same starts, and the part of it that no file backs (Anonymous in smaps_rollup); again at the
  end of the session below.
- CPU time: time on a CPU summed over the process's threads (/proc/<pid>/task/<tid>/schedstat,
  nanoseconds), both programs over the same {cpu_window:g} s. The program has its port "COM3"
  open on `tickerlum-devsim`, quotes from `tickerlum-quotesim`, and runs the rotation over five
  stocks (added, then "COM", then "Auto", all with xdotool as a user would): {m.texts} stocks
  were shown and {m.requests} quotes fetched in the window.""")
    # Start-up time drifts with the load, so each start of the program is set against the start
    # of the minimal window next to it.
    paint_ratios = [p[1] / r[1] for p, r in zip(starts["program"], starts["minimal"])]
    paint_ratio = statistics.median(paint_ratios)
    paint_q = quartiles(paint_ratios)
    cpu_share = cpu[0] / cpu_window * 100
    idle_seconds, idle_cpu = args.idle_seconds, m.idle_cpu
    s.table(["figure", "tickerlum", "minimal window", "tickerlum / minimal"], [
        ["start to window mapped, median", f"{fmt(mapped * 1000, 0)} ms",
         f"{fmt(ref_mapped * 1000, 0)} ms", f"{mapped / ref_mapped:.2f}"],
        ["start to first paint, median", f"{fmt(painted * 1000, 0)} ms",
         f"{fmt(ref_painted * 1000, 0)} ms",
         f"{paint_ratio:.2f} (interquartile {paint_q[0]:.2f} to {paint_q[2]:.2f})"],
        ["CPU time from start to 1.5 s after the map, median", f"{fmt(start_cpu * 1000, 0)} ms",
         f"{fmt(ref_start_cpu * 1000, 0)} ms", f"{start_cpu / ref_start_cpu:.2f}"],
        ["resident memory after start, median", f"{fmt(rss / 1024)} MiB",
         f"{fmt(ref_rss / 1024)} MiB", f"{rss / ref_rss:.2f}"],
        ["of which anonymous (heap, stacks)", f"{fmt(anonymous / 1024)} MiB",
         f"{fmt(ref_anonymous / 1024)} MiB", f"{anonymous / ref_anonymous:.2f}"],
        ["resident memory at the start of the rotation window", f"{fmt(m.rss_work[0] / 1024)} MiB",
         f"{fmt(m.rss_work[1] / 1024)} MiB (at rest)", f"{m.rss_work[0] / m.rss_work[1]:.2f}"],
        [f"resident memory after {cpu_window:g} s of rotation", f"{fmt(m.rss_end[0] / 1024)} MiB",
         f"{fmt(m.rss_end[1] / 1024)} MiB (at rest)", f"{m.rss_end[0] / m.rss_end[1]:.2f}"],
        [f"CPU time over {cpu_window:g} s of rotation", f"{fmt(cpu[0] * 1000, 0)} ms "
         f"({cpu_share:.2f} % of one core)", f"{fmt(cpu[1] * 1000, 1)} ms (at rest)",
         f"{cpu[0] / cpu[1]:.0f}" if cpu[1] > 0.0005 else "(it does not run at all)"],
        [f"CPU time over {idle_seconds:g} s, port open, nothing to send",
         f"{fmt(idle_cpu * 1000, 0)} ms ({idle_cpu / idle_seconds * 100:.2f} % of one core)",
         "", ""],
    ])
    s.add("Where the program's extra resident memory after start lies (/proc/<pid>/smaps of the "
          "first start of each, by mapping):")
    s.table(["pages", "tickerlum less minimal window"],
            [[kind, f"{fmt(kib / 1024, 2)} MiB"] for kind, kib in m.memory_kinds])
    s.add(f"""\
What these differences are made of, as profiling start-up found it:
[{NOTES}]({NOTES}#start-up-and-memory).""")
    s.bar("start to first paint", f"{paint_ratio:.2f} x minimal (medians "
          f"{fmt(painted * 1000, 0)} / {fmt(ref_painted * 1000, 0)} ms)",
          f"<= {FIRST_PAINT_BAR:g} x", paint_ratio <= FIRST_PAINT_BAR)
    s.bar("resident memory after start", f"{rss / ref_rss:.2f} x minimal "
          f"({fmt(rss / 1024)} / {fmt(ref_rss / 1024)} MiB)", f"<= {RSS_BAR:g} x",
          rss <= RSS_BAR * ref_rss)
    s.bar(f"CPU time over {cpu_window:g} s of rotation", f"{cpu_share:.2f} % of one core "
          f"({fmt(cpu[0] * 1000, 0)} ms; minimal window {fmt(cpu[1] * 1000, 0)} ms)",
          f"<= {CPU_BAR:g} %", cpu_share <= CPU_BAR)
    return s


def threads_at_rest(m, args):
    idle_seconds = args.idle_seconds
    t = Section("Threads at rest")
    t.add(f"""\
With the port open and nothing to send (after "COM" has sent its bands, before "Auto"), the
context switches of each thread of the program over {idle_seconds:g} s, from
voluntary_ctxt_switches + nonvoluntary_ctxt_switches in /proc/<pid>/task/<tid>/status. The
channel's worker is the unnamed thread that exists before the port opens; the engine's reader and
writer are the two that the port's opening starts, in that order. Each sleeps in a wait without a
time limit (the worker on its event, the engine's threads in poll()) until there is work, so the
figure counts wake-ups. The GUI thread runs the 100 ms receive poll all the time; its figure is
given for context (here the COM sequence's 80 ms stepper also waits for an answer: "COM" ran
before any text message was composed).""")
    rows = []
    for tid, role in sorted(m.roles.items(), key=lambda item: item[1]):
        rows.append([role, m.switches.get(tid, "ended"),
                     f"{m.switches.get(tid, 0) / idle_seconds:.1f}"])
    t.table(["thread", f"context switches in {idle_seconds:g} s", "per second"], rows)
    for tid, role in m.roles.items():
        if role.startswith(("channel", "engine")):
            n = m.switches.get(tid, 0)
            t.bar(f"idle wake-ups: {role}", f"{n} in {idle_seconds:g} s",
                  f"< {idle_seconds / 2:g} in {idle_seconds:g} s", n < idle_seconds / 2)
    return t
