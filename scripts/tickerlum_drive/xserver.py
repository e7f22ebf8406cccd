"""A private X server without a window manager, and the environment of the programs on it."""

import os
import select
import subprocess
import time

from .processes import DriveError


def start_xvfb(processes, log, screen="1280x1024x24", seconds=10):
    """Starts Xvfb on a display number it picks itself; the display (":N") once it accepts
    clients. log: where its messages go.

    Without -noreset the server would reset whenever its last client goes, and the program's
    first connection could meet a reset after one of the short xdotool calls that look for its
    window."""
    read_end, write_end = os.pipe()
    command = ["Xvfb", "-displayfd", str(write_end), "-screen", "0", screen, "-nolisten", "tcp",
               "-noreset"]
    with open(log, "w") as messages:
        processes.start(command, pass_fds=(write_end,), stdin=subprocess.DEVNULL,
                        stdout=messages, stderr=subprocess.STDOUT)
    os.close(write_end)
    number = b""
    deadline = time.monotonic() + seconds
    try:
        while not number.endswith(b"\n"):
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([read_end], [], [], left)[0]:
                raise DriveError(f"Xvfb did not start: {log.read_text()}")
            chunk = os.read(read_end, 16)
            if not chunk:
                raise DriveError(f"Xvfb did not start: {log.read_text()}")
            number += chunk
    finally:
        os.close(read_end)
    return ":" + number.decode().strip()


def x_environment(display, base=None):
    """The environment (base, or this process's) for a client of the display alone: no Wayland
    session, no session manager, no authority file of another server."""
    environment = dict(os.environ if base is None else base, DISPLAY=display)
    for name in ("WAYLAND_DISPLAY", "XAUTHORITY", "SESSION_MANAGER"):
        environment.pop(name, None)
    return environment
