"""A program's main window on a private X server, driven with xdotool: clicked at the designed
points of its controls (click_points.json), typed into, shot, enlarged."""

import json
import subprocess
from pathlib import Path

from .processes import DriveError, running, until

POINTS = json.loads(Path(__file__).with_name("click_points.json").read_text())["points"]
# The exchange group's items, by index: 0 沪市 (Shanghai), 1 深市 (Shenzhen).
EXCHANGES = ("沪市", "深市")


def _tool(environment, *command):
    result = subprocess.run([str(part) for part in command], env=environment,
                            stdin=subprocess.DEVNULL, capture_output=True, text=True)
    if result.returncode != 0:
        raise DriveError(f"{' '.join(map(str, command))} failed ({result.returncode}): "
                         f"{result.stderr.strip()}")
    return result.stdout


class Window:
    """The first visible window of a process. Without a window manager there is no frame, so
    the window's place on the screen is that of its client area."""

    def __init__(self, environment, window_id):
        self.environment = environment
        self.id = window_id
        geometry = dict(line.split("=", 1) for line in
                        self.xdotool("getwindowgeometry", "--shell", window_id).split())
        self.x, self.y = int(geometry["X"]), int(geometry["Y"])

    @classmethod
    def find(cls, environment, process, seconds=20):
        """The process's window once it is visible; None when none came within the time or the
        process ended."""
        ids = []

        def visible():
            nonlocal ids
            ids = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(process.pid)],
                                 env=environment, stdin=subprocess.DEVNULL,
                                 capture_output=True, text=True).stdout.split()
            return bool(ids) or not running(process)

        until(visible, seconds)
        return cls(environment, ids[0]) if ids else None

    def xdotool(self, *arguments):
        return _tool(self.environment, "xdotool", *arguments)

    def click_at(self, x, y):
        """A left click at a point of the client area."""
        self.xdotool("mousemove", "--sync", self.x + x, self.y + y, "click", "1")

    def click(self, control):
        """A left click at the control's point: "code box", "沪市", "深市", "Add", "COM", "Auto"."""
        point = POINTS[control]
        self.click_at(point["x"], point["y"])

    def type_code(self, code, delay=40):
        """Clicks into the code box and types the code over what is there, a key every delay
        milliseconds."""
        self.click("code box")
        self.xdotool("key", "ctrl+a", "type", "--delay", delay, code)

    def add_stock(self, code, exchange, delay=40):
        """Types the code, picks the exchange's item (0 沪市, 1 深市) and presses "Add"."""
        self.type_code(code, delay)
        self.click(EXCHANGES[exchange])
        self.click("Add")

    def screenshot(self, path):
        _tool(self.environment, "import", "-window", self.id, path)

    def fill_screen(self):
        """Enlarges the window to the whole screen, as maximising would with a window manager."""
        self.xdotool("windowsize", "--sync", self.id, "100%", "100%")
