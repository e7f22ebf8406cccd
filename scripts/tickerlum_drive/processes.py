"""The processes a run started, ended by their own ids; waiting for a condition with a deadline."""

import os
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

POLL = 0.05  # seconds between two looks at a condition


class DriveError(Exception):
    """Something the run needs did not happen; the message says what."""


def until(condition, seconds):
    """Polls the condition until it holds (True) or the time is up (False)."""
    deadline = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > deadline:
            return False
        time.sleep(POLL)
    return True


def wait_for(condition, seconds, what):
    """Polls the condition until it holds; DriveError naming what when the time is up."""
    if not until(condition, seconds):
        raise DriveError(f"timed out waiting for {what}")


def _start_time(pid):
    """When the process started, in clock ticks after boot; None when there is no such process."""
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return int(stat.read().rsplit(")", 1)[1].split()[19])
    except (OSError, IndexError, ValueError):
        return None


class Adopted:
    """A process that a child started for this run (script(1) its command, say). Its id and its
    start time name it, whatever takes the id over once it has ended."""

    def __init__(self, pid):
        self.pid = pid
        self.started = _start_time(pid)

    def running(self):
        return self.started is not None and _start_time(self.pid) == self.started


def running(process):
    """Whether a process of Processes.start or Processes.adopt still runs."""
    return process.running() if isinstance(process, Adopted) else process.poll() is None


class Processes:
    """Processes this run started, ended in reverse order, each by its own id."""

    def __init__(self):
        self.started = []

    def start(self, command, **kwargs):
        """Starts a child, as subprocess.Popen does; the Popen."""
        process = subprocess.Popen([str(part) for part in command], **kwargs)
        self.started.append(process)
        return process

    def adopt(self, pid):
        """Takes on a process a child started; it is ended before that child."""
        process = Adopted(pid)
        self.started.append(process)
        return process

    def stop(self, process, seconds=5):
        """Ends a process of start or adopt with SIGTERM, and with SIGKILL should it still run
        after the seconds."""
        if isinstance(process, Adopted):
            if process.running():
                os.kill(process.pid, signal.SIGTERM)
                if not until(lambda: not process.running(), seconds) and process.running():
                    os.kill(process.pid, signal.SIGKILL)
        elif process.poll() is None:
            process.terminate()
            try:
                process.wait(seconds)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()

    def stop_all(self):
        for process in reversed(self.started):
            self.stop(process)
        self.started.clear()


def run_session(name, body):
    """Runs body(processes, work), work a scratch folder, and ends every process it started
    before the folder goes, however it ends: body's exit status (0 for None); 1, with
    "name: what did not happen" on standard error, for a DriveError; 130 on Ctrl-C and 143 on
    SIGTERM, as a shell script that traps them."""
    signal.signal(signal.SIGTERM, lambda number, frame: sys.exit(128 + number))
    processes = Processes()
    try:
        with tempfile.TemporaryDirectory(prefix="tickerlum-") as work:
            try:
                return body(processes, Path(work)) or 0
            finally:
                processes.stop_all()
    except DriveError as error:
        print(f"{name}: {error}", file=sys.stderr)
        return 1
    except KeyboardInterrupt:
        return 130
