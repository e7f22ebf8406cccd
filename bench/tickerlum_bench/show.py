"""One Show against a plain QPainter drawText."""

from .common import BenchError, fmt, gbench, gbench_medians, log
from .report import Section

NAME = "show"
BENCH = "tickerlum-bench-display"
PROGRAMS = (BENCH,)


def sections(context):
    log("== show")
    s = Section("Show", NAME, BENCH)
    cpu = gbench_medians(gbench(context.build_dir / BENCH), "cpu_time")

    def get(prefix):
        for name, value in cpu.items():
            if name.startswith(prefix):
                return value
        raise BenchError(f"{prefix} missing from {BENCH}")

    show, pack, line, ref = (get(n) for n in ("BM_ShowRenderAndPack", "BM_PackBands",
                                              "BM_HexLogLineFullPackage",
                                              "BM_PlainDrawTextReference"))
    s.add("""\
One Show as the window runs it: the name drawn into the 84 x 20 device picture with the name font
(no antialiasing), both band messages packed and the text message copied. Also the band packing
alone, and the memo line of a whole 4096-byte answer (the longest line the receive poll builds).
The reference, in the same program and run: the same name drawn into a picture of the same size
and format with a plain QPainter at Qt's defaults (antialiased), nothing packed: what any Qt
program pays to put this text into an image. Name "包钢股份" in the name font, offscreen
platform (`tickerlum-bench-display`, Google Benchmark); each benchmark runs 10 repetitions, the
table gives the median CPU time per operation.""")
    s.table(["benchmark", "median CPU time", "against the plain drawText"], [
        ["`BM_ShowRenderAndPack` (render + pack + text copy)", f"{fmt(show, 2)} µs",
         f"{show / ref:.2f}"],
        ["`BM_PackBands` (packing only)", f"{fmt(pack, 2)} µs", f"{pack / ref:.2f}"],
        ["`BM_HexLogLineFullPackage` (4096 bytes to one line)", f"{fmt(line, 2)} µs",
         f"{line / ref:.2f}"],
        ["`BM_PlainDrawTextReference` (the reference)", f"{fmt(ref, 2)} µs", "1.00"],
    ])
    s.add(f"""\
A Show comes at most every 5 seconds and the receive poll runs every 100 ms: one Show is
{show / 80000 * 100:.3f} % of one 80 ms stepper period.""")
    return [s]
