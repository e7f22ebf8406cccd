"""The frame codec against memcpy."""

from .common import BenchError, fmt, gbench, gbench_medians, log
from .report import Section

NAME = "codec"
BENCH = "tickerlum-bench-codec"
PROGRAMS = (BENCH,)


def sections(context):
    log("== frame codec")
    s = Section("Frame codec", NAME, BENCH)
    entries = gbench(context.build_dir / BENCH, "--benchmark_repetitions=10",
                     "--benchmark_report_aggregates_only=true")
    rates = gbench_medians(entries, "bytes_per_second")
    labels = {e["run_name"]: e.get("label", "") for e in entries}
    s.add("""\
Encoding one 4096-byte package (the program's PackageSize, marks DB/DE/DC, single marks) into
its frame, and decoding that frame back fed in 2048-byte reads as the channel does, for three
payloads: random bytes (about 1 in 85 bytes is a mark), ASCII text (no marks) and all marks (every
byte escaped, the longest frame, 8194 bytes). `memcpy` of the same 4096 bytes in the same run is
the reference. Throughput counts payload bytes, in MB/s (10^6 bytes per second) of CPU time:
median of 10 repetitions (`tickerlum-bench-codec`, Google Benchmark).""")
    rows = []
    random_rates = {}
    for arg in sorted({name.split("/")[1] for name in rates}):
        enc, dec, ref = (rates.get(f"BM_{k}/{arg}") for k in ("Encode", "Decode", "Memcpy"))
        if None in (enc, dec, ref):
            continue
        label = labels.get(f"BM_Encode/{arg}", arg)
        rows.append([label, fmt(enc / 1e6, 0), fmt(dec / 1e6, 0), fmt(ref / 1e6, 0),
                     f"{enc / ref:.3f}", f"{dec / ref:.3f}"])
        if label == "random":
            random_rates = {"encode": enc / 1e6, "decode": dec / 1e6, "memcpy": ref / 1e6}
    s.table(["payload", "encode MB/s", "decode MB/s", "memcpy MB/s", "encode / memcpy",
             "decode / memcpy"], rows)
    if not random_rates:
        raise BenchError("the codec benchmark gave no random-payload figures")
    for step in ("encode", "decode"):
        rate = random_rates[step]
        s.bar(f"codec: {step}, random 4096-byte payload",
              f"{fmt(rate, 0)} MB/s ({rate / random_rates['memcpy']:.3f} x memcpy)",
              ">= 500 MB/s", rate >= 500)
    s.add("""\
Runs of ordinary bytes are found eight bytes at a time and copied whole; marks cost a
byte-by-byte step, which is why the all-marks frame, twice as long as its payload, is the slow
case. At the line's 9600 baud (960 bytes/s) any of these is far beyond need.""")
    return [s]
