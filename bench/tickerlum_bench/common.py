"""What every section uses: running programs, Google Benchmark's output, numbers."""

import json
import statistics
import subprocess
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent.parent
PYTHON = "/usr/bin/python3"  # Debian's, with python3-serial; a python3 on PATH may lack it


class BenchError(Exception):
    """A benchmark could not be built or run; the run ends with status 2."""


def log(text):
    print(text, flush=True)


def run(command, **kwargs):
    """Runs a command to its end; its standard output, or BenchError with its errors."""
    result = subprocess.run(command, capture_output=True, text=True, **kwargs)
    if result.returncode != 0:
        raise BenchError(f"{' '.join(map(str, command))} failed ({result.returncode}):\n"
                         f"{result.stderr[-3000:]}")
    return result.stdout


def gbench(binary, *arguments):
    """Runs a Google Benchmark program; its benchmarks as JSON entries."""
    output = run([binary, "--benchmark_format=json", *arguments])
    entries = json.loads(output)["benchmarks"]
    for entry in entries:
        if entry.get("error_occurred"):
            raise BenchError(f"{entry['name']}: {entry.get('error_message', 'failed')}")
    return entries


def gbench_medians(entries, key):
    """run_name -> median of key over the repetitions (or the aggregate median when given)."""
    values = {}
    for entry in entries:
        value = entry.get(key, entry.get("counters", {}).get(key))
        if value is None:
            continue
        if entry.get("run_type") == "aggregate":
            if entry.get("aggregate_name") == "median":
                values[entry["run_name"]] = [value]
        else:
            values.setdefault(entry["run_name"], []).append(value)
    return {name: statistics.median(v) for name, v in values.items()}


def quartiles(values):
    """The lower quartile, median and upper quartile (all the one value when there is one)."""
    if len(values) < 2:
        return [values[0]] * 3 if values else [0, 0, 0]
    return statistics.quantiles(values, n=4)


def fmt(value, digits=1):
    return f"{value:,.{digits}f}".replace(",", " ")
