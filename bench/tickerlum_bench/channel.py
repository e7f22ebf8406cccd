"""The package channel against raw write/read, and against Python with pyserial."""

import json
import statistics

from .common import PYTHON, ROOT, BenchError, fmt, gbench, gbench_medians, log, quartiles, run
from .report import NOTES, Section

NAME = "channel"
BENCH = "tickerlum-bench-channel"
PROGRAMS = (BENCH,)
PEER = ROOT / "bench" / "pyserial_peer.py"
# The program sends a display message only once the device has answered the one before: the
# answered flow is its own use, and the one that holds the bar.
ANSWERED = " (answered)"
ONE_WAY = " (one way)"


def variant_name(run_name):
    """The benchmark's arguments as words: "/answers:0/real_time" gives " (one way)"."""
    words = {"answers:0": ONE_WAY.strip(" ()"), "answers:1": ANSWERED.strip(" ()")}
    parts = [words.get(p, p) for p in run_name.split("/")[1:]
             if p != "real_time" and not p.startswith(("iterations:", "repeats:"))]
    return f" ({', '.join(parts)})" if parts else ""


def throughput(binary, runs):
    """variant -> lists over the runs: channel / raw ratio, channel and raw MB/s, CPU time per
    package of each. Throughput swings with the machine's load from one second to the next, so
    each channel figure is divided by the raw figure of the same run, and the run is repeated."""
    figures = {}
    for _ in range(runs):
        entries = gbench(binary, "--benchmark_filter=Throughput")
        rate = gbench_medians(entries, "bytes_per_second")
        per_package = gbench_medians(entries, "cpu_us_per_package")
        for name in rate:
            raw_name = name.replace("BM_Channel", "BM_Raw")
            if not name.startswith("BM_Channel") or raw_name not in rate:
                continue
            f = figures.setdefault(variant_name(name), {k: [] for k in (
                "ratio", "rate", "raw_rate", "cpu", "raw_cpu")})
            f["ratio"].append(rate[name] / rate[raw_name])
            f["rate"].append(rate[name])
            f["raw_rate"].append(rate[raw_name])
            if name in per_package and raw_name in per_package:
                f["cpu"].append(per_package[name])
                f["raw_cpu"].append(per_package[raw_name])
    return figures


def sections(context):
    log("== package channel")
    s = Section("Package channel", NAME, BENCH)
    binary = context.build_dir / BENCH
    runs = context.args.channel_runs
    figures = throughput(binary, runs)
    entries = gbench(binary, "--benchmark_filter=Latency", "--benchmark_repetitions=5")
    latency = gbench_medians(entries, "median_us")
    latency90 = gbench_medians(entries, "p90_us")
    log("   the Python peer")
    peer = json.loads(run([PYTHON, PEER]))
    if ANSWERED not in figures or ONE_WAY not in figures or not latency:
        raise BenchError("the channel benchmark gave no throughput (one way and answered) or "
                         "latency figures")

    s.add(f"""\
The package channel over the real serial engine, against plain `write`/`read` on the same kind of
pseudo-terminal pair, in the same run (`tickerlum-bench-channel`, `bench/PackageChannelBench.cpp`,
Google Benchmark, wall time). Two channels set up as the program sets its own (head/tail frames
DB/DE/DC, PackageSize 4096, queues of 16) are joined by one pseudo-terminal: the sender's engine
opens the slave, the answerer's engine runs on the master. The answerer takes each package in its
notice on the engine's reader thread and answers it with an 8-byte package, as the display device
answers the program ("answered"); "one way" leaves the answers out. The raw counterpart writes the
same payload bytes to the slave in 4096-byte blocks and reads them on the master with a thread
blocked in `read`, which answers every 4096 bytes with 8 bytes the same way.

- Throughput: 4096-byte packages of random bytes (some escaped: frames of about 4146 bytes), as
  many as the queues take; MB/s of payload, and the CPU time of the whole process (every thread)
  per package. {runs} runs of the throughput benchmarks; each channel figure is divided by the raw
  figure of the same run, and the table gives the medians, the ratio with its interquartile range.
  The bar is on the answered flow, the program's own use: it sends a display message only once
  the device has answered the one before. The one-way figure is given for what it shows, the
  channel's own cost without the answers' wake-ups.
- Latency: one 86-byte package (a band message) at a time, from the `WritePackage` call to the
  moment the answerer holds the package; the next one leaves after the answer came back. Median
  and 90th percentile of 2000 packages; median of 5 repetitions.

A second reference is what a user might script instead: Python with pyserial and a simple
byte-at-a-time byte-stuffing codec (`bench/pyserial_peer.py`, run with Debian's Python
{peer['python']} and pyserial {peer['pyserial']}), the same packages over the same kind of pair,
its far end a forked Python process that decodes what it reads from the master. One-way
throughput (median of 3 runs of 256 packages) and latency, measured the same way.""")
    rows = []
    for variant in (ONE_WAY, ANSWERED):
        f = figures[variant]
        q = quartiles(f["ratio"])
        ratio = statistics.median(f["ratio"])
        rows.append([f"throughput{variant}", f"{fmt(statistics.median(f['rate']) / 1e6)} MB/s",
                     f"{fmt(statistics.median(f['raw_rate']) / 1e6)} MB/s",
                     f"{ratio:.2f} ({q[0]:.2f} to {q[2]:.2f})"])
        if f["cpu"]:
            c, r = statistics.median(f["cpu"]), statistics.median(f["raw_cpu"])
            rows.append([f"CPU time per package{variant}", f"{fmt(c)} µs", f"{fmt(r)} µs",
                         f"{c / r:.2f}"])
        if variant == ANSWERED:
            s.bar(f"channel throughput{variant}, median of {len(f['ratio'])} runs",
                  f"{ratio:.2f} x raw (interquartile {q[0]:.2f} to {q[2]:.2f})", ">= 0.8 x raw",
                  ratio >= 0.8)
    channel_latency = None
    for name, median in sorted(latency.items()):
        raw_name = name.replace("BM_Channel", "BM_Raw")
        if not name.startswith("BM_Channel") or raw_name not in latency:
            continue
        raw = latency[raw_name]
        rows.append([f"latency{variant_name(name)}, median (p90)",
                     f"{fmt(median)} µs ({fmt(latency90.get(name, 0))})",
                     f"{fmt(raw)} µs ({fmt(latency90.get(raw_name, 0))})",
                     f"+{fmt(median - raw)} µs"])
        channel_latency = channel_latency or median
        s.bar(f"channel latency{variant_name(name)}, median",
              f"raw + {fmt(median - raw)} µs ({fmt(median)} / {fmt(raw)} µs)",
              "<= raw + 150 µs", median - raw <= 150)
    if channel_latency is None:
        raise BenchError("the channel benchmark gave no latency beside a raw one")
    s.table(["figure", "channel", "raw write/read", "channel / raw"], rows)

    one_way = statistics.median(figures[ONE_WAY]["rate"])
    py_rate = peer["throughput_bytes_per_second"]
    s.table(["figure", "channel", "Python + pyserial", "channel / Python"], [
        ["throughput, one way", f"{fmt(one_way / 1e6)} MB/s", f"{fmt(py_rate / 1e6)} MB/s",
         f"{one_way / py_rate:.1f}"],
        ["latency, median (p90)", f"{fmt(channel_latency)} µs",
         f"{fmt(peer['latency_median_us'])} µs ({fmt(peer['latency_p90_us'])})",
         f"{channel_latency / peer['latency_median_us']:.2f}"],
    ])
    s.bar("channel throughput against Python + pyserial",
          f"{one_way / py_rate:.1f} x ({fmt(one_way / 1e6)} / {fmt(py_rate / 1e6)} MB/s)",
          ">= 3 x", one_way >= 3 * py_rate)
    s.add(f"""\
A serial line at the program's 9600 baud carries 960 bytes a second; the channel's cost per
package (some tens of µs of CPU) is far below one byte time (1 ms). Where the channel's cost
beyond raw I/O lies, and what was mended in the engine with this benchmark:
[{NOTES}]({NOTES}#the-package-channel).""")
    return [s]
