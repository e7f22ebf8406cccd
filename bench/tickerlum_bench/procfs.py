"""A process's memory, CPU time and threads, from /proc."""

import contextlib
import re
from pathlib import Path

from .common import BenchError


def kib_field(path, field):
    """The KiB a "Field:  N kB" line of a /proc file gives."""
    for line in path.read_text().splitlines():
        if line.startswith(field + ":"):
            return int(line.split()[1])
    raise BenchError(f"no {field} in {path}")


def rss_kib(pid):
    return kib_field(Path(f"/proc/{pid}/status"), "VmRSS")


def cpu_seconds(pid):
    """Time on a CPU so far, summed over the process's threads (nanoseconds from schedstat)."""
    total = 0
    for task in Path(f"/proc/{pid}/task").iterdir():
        with contextlib.suppress(OSError):
            total += int((task / "schedstat").read_text().split()[0])
    return total / 1e9


def anonymous_kib(pid):
    """Resident memory not backed by a file: heap, stacks, pages of libraries written to."""
    return kib_field(Path(f"/proc/{pid}/smaps_rollup"), "Anonymous")


def resident_by_mapping(pid):
    """Resident KiB per mapped file (or [heap], [stack], [anon]...)."""
    result = {}
    name = None
    for line in Path(f"/proc/{pid}/smaps").read_text().splitlines():
        parts = line.split()
        if re.match(r"^[0-9a-f]+-[0-9a-f]+$", parts[0]):
            name = parts[5] if len(parts) > 5 else "[anon]"
        elif parts[0] == "Rss:":
            result[name] = result.get(name, 0) + int(parts[1])
    return result


def memory_difference(program, reference):
    """The program's extra resident KiB by kind of page, from two resident_by_mapping tables."""
    kinds = {}
    for name in set(program) | set(reference):
        extra = program.get(name, 0) - reference.get(name, 0)
        if name.startswith("/usr/share/fonts/"):
            kind = "font files"
        elif name.startswith("[") or name.startswith("/memfd") or name.startswith("/SYSV"):
            kind = "heap, stacks and other anonymous memory"
        elif name not in reference or name not in program:
            kind = "the executables, and libraries only the program loads"
        elif "/libQt6" in name:
            kind = "more of the Qt libraries both load"
        else:
            kind = "more of the other libraries both load"
        kinds[kind] = kinds.get(kind, 0) + extra
    return sorted(kinds.items(), key=lambda item: -item[1])


def threads(pid):
    """tid -> (name, context switches so far)."""
    result = {}
    for task in Path(f"/proc/{pid}/task").iterdir():
        with contextlib.suppress(OSError):
            name = (task / "comm").read_text().strip()
            switches = 0
            for line in (task / "status").read_text().splitlines():
                if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                    switches += int(line.split()[1])
            result[int(task.name)] = (name, switches)
    return result
