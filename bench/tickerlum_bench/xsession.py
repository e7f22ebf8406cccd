"""A private X server, the processes started on it, and a window driven with xdotool."""

import os
import select
import subprocess
import time

from .common import BenchError, run, wait_for


class Processes:
    """Processes this run started; ended in reverse order, each by its own id."""

    def __init__(self):
        self.started = []

    def start(self, command, **kwargs):
        process = subprocess.Popen(command, **kwargs)
        self.started.append(process)
        return process

    def stop(self, process):
        if process.poll() is None:
            process.terminate()
            try:
                process.wait(5)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()

    def stop_all(self):
        for process in reversed(self.started):
            self.stop(process)


def start_xvfb(processes, work):
    """Starts Xvfb; its display name once it accepts clients."""
    read_end, write_end = os.pipe()
    processes.start(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
                     "-nolisten", "tcp", "-noreset"], pass_fds=(write_end,),
                    stdout=subprocess.DEVNULL, stderr=open(work / "xvfb.log", "w"))
    os.close(write_end)
    number = b""
    deadline = time.monotonic() + 15
    while not number.endswith(b"\n"):
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([read_end], [], [], left)[0]:
            raise BenchError("Xvfb reported no display")
        chunk = os.read(read_end, 16)
        if not chunk:
            raise BenchError("Xvfb ended: " + (work / "xvfb.log").read_text())
        number += chunk
    os.close(read_end)
    return ":" + number.decode().strip()


def first_paint(processes, probe, env, command):
    """Starts the command under the paint probe; (seconds to map, to first paint, process)."""
    watcher = processes.start([probe], env=env, stdout=subprocess.PIPE, text=True)
    if watcher.stdout.readline().strip() != "ready":
        raise BenchError("the paint probe did not start")
    start = time.monotonic()
    app = processes.start(command, env=env, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL)
    output, _ = watcher.communicate(timeout=60)
    times = dict(line.split(" ", 1) for line in output.splitlines() if " " in line)
    if "painted" not in times:
        raise BenchError(f"the paint probe saw no paint of {command[0]}: {output}")
    return float(times["mapped"]) - start, float(times["painted"]) - start, app


class Window:
    """A program's main window on the X server, driven with xdotool."""

    def __init__(self, env, pid):
        self.env = env
        ids = []

        def visible():
            nonlocal ids
            ids = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                                 env=env, capture_output=True, text=True).stdout.split()
            return bool(ids)

        wait_for(visible, 20, "the window of the program")
        self.id = ids[0]
        geometry = run(["xdotool", "getwindowgeometry", "--shell", self.id], env=env)
        values = dict(line.split("=", 1) for line in geometry.split())
        self.x, self.y = int(values["X"]), int(values["Y"])

    def xdotool(self, *arguments):
        run(["xdotool", *arguments], env=self.env)

    def click(self, x, y):
        self.xdotool("mousemove", "--sync", str(self.x + x), str(self.y + y), "click", "1")
