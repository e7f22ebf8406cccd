"""From a rotation tick to the lower band at the device, against the timers' schedule."""

import json
import os

from .common import fmt, log, run
from .report import Section

NAME = "latency"
BENCH = "tickerlum-bench-display-latency"
PROGRAMS = (BENCH, "tickerlum-quotesim")  # the benchmark starts the quote simulator


def sections(context):
    log("== display latency")
    s = Section("From a rotation tick to the device", NAME, BENCH)
    result = json.loads(run([context.build_dir / BENCH],
                            env=dict(os.environ, QT_QPA_PLATFORM="offscreen")))
    rounds = result["rounds"]
    s.add(f"""\
How quickly the device shows a stock: from a rotation tick to the last byte of the lower band
message at the device. `tickerlum-bench-display-latency` runs the real main window (TForm2, on
the offscreen platform) with five stocks from the real quote simulator on loopback and the port
"COM3" on a pseudo-terminal, whose far end is the device simulator's core answering every
package at once; it notes the start of every tick of the window's three timers and the moment
the device has each lower band (all on one monotonic clock).

The reference is the schedule the window's timers allow with a device that answers at once: the
text message at the first 80 ms stepper tick after the rotation tick (Show starts the stepper),
the upper band at the first stepper tick after the first 100 ms receive poll after that, the
lower band at the first stepper tick after the next poll; on ideal grids, the stepper's from the
rotation tick on and the poll's at its own phase (the median phase of its observed ticks).
Where the rotation tick falls in the poll's period decides whether that is 240 or 320 ms, so
{sum(1 for r in rounds if not r['timer'])} rotations were started by "Auto" at spread-out
moments and {sum(1 for r in rounds if r['timer'])} were ticks of the 5 s rotation timer itself.
Each round's figure is its measured time less its scheduled time.""")
    diff = result["median_difference_ms"]
    s.table(["figure", "median", "reference (timers)", "measured / reference"], [
        ["rotation tick to lower band at the device", f"{fmt(result['median_measured_ms'], 1)} ms",
         f"{fmt(result['median_expected_ms'], 1)} ms",
         f"{result['median_measured_ms'] / result['median_expected_ms']:.3f}"],
        ["measured less scheduled, per round", f"{fmt(diff, 2)} ms "
         f"(p90 {fmt(result['p90_difference_ms'], 2)} ms)", "0 ms", ""],
        ["stepper tick to lower band at the device", f"{fmt(result['median_delivery_ms'], 3)} ms",
         "", ""],
    ])
    s.bar("display: rotation tick to lower band, median beyond the timers' schedule",
          f"{fmt(diff, 2)} ms ({fmt(result['median_measured_ms'], 1)} / "
          f"{fmt(result['median_expected_ms'], 1)} ms)", "<= 10 ms", abs(diff) <= 10)
    s.add("""\
Almost all of the time is the timers' own: the program's work from a stepper tick to the last
byte at the device is a fraction of a millisecond. What remains beside the schedule is the
timers' slack: Qt runs them as coarse timers, which may fire up to 5 % of their period early or
late, so now and then a poll lands after the stepper tick it was scheduled before and the
sequence waits one more stepper period.""")
    return [s]
