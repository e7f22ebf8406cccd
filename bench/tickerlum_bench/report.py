"""The report: sections of text, tables and bars, written out as docs/PERFORMANCE.md."""

import os
import re
import subprocess
import textwrap
from pathlib import Path

WIDTH = 100
# Prose about past work (how a cost was found, what was mended) lives in this page beside the
# report, not in the report, which every run writes anew.
NOTES = "performance-notes.md"


def reflow(text, width=WIDTH):
    """Wraps paragraphs and "- " list items to the width; tables are left as they are."""
    blocks = []
    for block in text.strip("\n").split("\n\n"):
        if block.startswith("|"):
            blocks.append(block)
            continue
        items = re.split(r"\n(?=- )", block)
        blocks.append("\n".join(
            textwrap.fill(" ".join(item.split()), width,
                          subsequent_indent="  " if item.startswith("- ") else "",
                          break_on_hyphens=False, break_long_words=False)
            for item in items))
    return "\n\n".join(blocks)


class Bar:
    """A figure of this run held to its bar."""

    def __init__(self, name, figure, bar, met):
        self.name, self.figure, self.bar, self.met = name, figure, bar, met


class Section:
    """One section of the report; only and program say how to run it alone."""

    def __init__(self, title, only=None, program=None):
        self.title = title
        self.text = []
        self.bars = []
        self.only, self.program = only, program

    def alone(self):
        """How to run this section by itself."""
        if not self.only:
            return ""
        text = f"Alone: `scripts/bench --no-build --only {self.only} --output FILE`"
        if self.program:
            text += f"; the benchmark program is `build-bench/{self.program}`"
        return text + ".\n"

    def add(self, text):
        self.text.append(reflow(text) + "\n")

    def table(self, header, rows):
        lines = ["| " + " | ".join(header) + " |", "|" + "---|" * len(header)]
        lines += ["| " + " | ".join(str(c) for c in row) + " |" for row in rows]
        self.add("\n".join(lines))

    def bar(self, name, figure, bar, met):
        self.bars.append(Bar(name, figure, bar, met))


def machine():
    model = "unknown"
    for line in Path("/proc/cpuinfo").read_text().splitlines():
        if line.startswith("model name"):
            model = line.split(":", 1)[1].strip()
            break
    qt = subprocess.run(["dpkg-query", "-W", "-f", "${Version}", "libqt6core6"],
                        capture_output=True, text=True).stdout.strip() or "unknown"
    return model, os.cpu_count(), os.uname().release, qt


def write(path, sections, command, started, load_before, load_after):
    model, cpus, kernel, qt = machine()
    out = ["# Performance\n", reflow(f"""\
The figures of one run of `scripts/bench`, which builds Tickerlum in release mode (its own folder
`build-bench/`, `-DCMAKE_BUILD_TYPE=Release -DTICKERLUM_TESTS=OFF`), runs every benchmark of the
project and writes this file anew. The machine is shared with other work, so absolute times
drift from run to run; each figure therefore stands next to a reference measured in the same
run, and the bars are set on the ratio where there is one. `scripts/bench --help` tells the
options; what earlier work on these figures found is in [{NOTES}]({NOTES}).

- Date: {started:%Y-%m-%d %H:%M} UTC
- Machine: {cpus} CPUs ({model}), Linux {kernel}, Qt {qt}; load average {load_before[0]:.1f}
  at the start of the run, {load_after[0]:.1f} at its end
- Command: `{command}`, about four minutes after the build
""") + "\n"]
    bars = [bar for section in sections for bar in section.bars]
    out.append("## Bars\n")
    lines = ["| figure | this run | bar | met |", "|---|---|---|---|"]
    lines += [f"| {b.name} | {b.figure} | {b.bar} | {'yes' if b.met else '**no**'} |"
              for b in bars]
    out.append("\n".join(lines) + "\n")
    for section in sections:
        out.append(f"## {section.title}\n")
        out.extend(section.text)
        if section.alone():
            out.append(section.alone())
    path.write_text("\n".join(out))
