"""What scripts/run does once the three programs are built: both simulators, then Tickerlum
against them, in the desktop's window or on a private X server through the tour.

    python3 -m tickerlum_drive.run window|tour PORT BUILD_DIR
"""

import datetime
import sys
import time
from pathlib import Path

from .processes import DriveError, run_session, until
from .program import start_program
from .simulators import start_devsim, start_quotesim
from .window import Window
from .xserver import start_xvfb, x_environment

# Code, exchange item (0 沪市, 1 深市) and name of the stocks the tour adds.
TOUR_STOCKS = [("600010", 0, "包钢股份"), ("000001", 1, "平安银行"), ("600519", 0, "贵州茅台")]


def count(pattern, path):
    """Lines of the file that hold the pattern (0 while there is no file)."""
    if not path.exists():
        return 0
    return sum(1 for line in path.read_text(errors="replace").splitlines() if pattern in line)


def main(mode, port, build):
    return run_session("scripts/run", lambda processes, work: session(processes, work, mode, port,
                                                                      Path(build)))


def session(processes, work, mode, port, build):
    if mode == "tour":
        out = Path(f"out/tour-{datetime.datetime.now():%Y%m%d-%H%M%S}")
        out.mkdir(parents=True, exist_ok=True)
        logs = out
    else:
        out, logs = None, work

    requests = logs / "requests.jsonl"
    try:
        _, base = start_quotesim(processes, build / "tickerlum-quotesim", ["--port", port],
                                 work / "quotesim.out", requests)
    except DriveError:
        said = requests.read_text(errors="replace")
        raise DriveError(f"the quote simulator did not start on port {port} "
                         f"(in use? try --port N): {said}") from None

    # In a terminal the device simulator draws the display there, so it gets a terminal of its
    # own through script(1).
    arguments = ["--png", out / "device.png", "--record", out / "packages.jsonl"] if out else []
    devsim, device = start_devsim(processes, build / "tickerlum-devsim", arguments,
                                  work / "devsim.out", name="the device simulator",
                                  shown="terminal" if sys.stdout.isatty() else "echo")

    if mode == "window":
        log = work / "tickerlum.log"
        program = start_program(processes, build / "tickerlum", log, quote_base=base, com3=device)
        if program.wait() != 0:
            raise DriveError(f"Tickerlum failed: {log.read_text(errors='replace')}")
        return
    tour(build, work, out, processes, base, device, devsim)


def tour(build, work, out, processes, base, device, devsim):
    """The tour, on a private X server without a window manager."""
    display = start_xvfb(processes, work / "xvfb.log", screen="1024x768x24")

    def say(text):
        print(f"tour: {text}", flush=True)
        with open(out / "tour.log", "a") as log:
            print(f"tour: {text}", file=log)

    log = out / "tickerlum.log"
    program = start_program(processes, build / "tickerlum", log, display=display,
                            quote_base=base, com3=device)
    window = Window.find(x_environment(display), program, seconds=15)
    if window is None:
        raise DriveError(f"no Tickerlum window: {log.read_text(errors='replace')}")

    requests = lambda: count('"key"', out / "requests.jsonl")
    packages = lambda: count('"kind"', out / "packages.jsonl")
    texts = lambda: count('"kind": "text"', out / "packages.jsonl")

    for code, exchange, name in TOUR_STOCKS:
        before = requests()
        say(f"Add {code} ({name})")
        window.add_stock(code, exchange)
        if not until(lambda: requests() >= before + 1, 10):
            raise DriveError(f"no quote request for {code}")
    say("COM: open the port, show the name")
    window.click("COM")
    if not until(lambda: packages() >= 2, 10):
        raise DriveError("the device received nothing after COM")
    say("Auto: one stock every 5 s")
    window.click("Auto")

    # The first tick comes at once, two more 5 s apart; the third ends with its lower band.
    def third_shown():
        lines = (out / "packages.jsonl").read_text().splitlines()
        return texts() >= 3 and '"bottom"' in lines[-1]

    if not until(third_shown, 20):
        raise DriveError("the rotation did not show its third stock")
    window.screenshot(out / "window.png")
    say("enlarging the window to the whole screen (there is no window manager to maximise it)")
    window.fill_screen()
    time.sleep(0.5)  # let it repaint at the new size
    window.screenshot(out / "window-maximised.png")

    processes.stop(program)
    processes.stop(devsim)
    print()
    print(f"Tour done: {requests()} quote requests, {packages()} packages to the device "
          f"({texts()} text messages).")
    print(f"Pictures and logs: {out}/")
    print("  window.png, window-maximised.png  the window after two rotation ticks")
    print("  device.png                        the device's display at the end")
    print("  requests.jsonl, packages.jsonl    what the program sent to the quote service and "
          "the device")


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
