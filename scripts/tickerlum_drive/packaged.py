"""The run of scripts/test.d/65-package: the packaged programs, unpacked into a scratch root, on a
private X server with both packaged simulators, set up through the settings file as an installed
program is, until a stock reaches the device; then SIGTERM ends the program with 0.

    python3 -m tickerlum_drive.packaged BIN_DIR
"""

import subprocess
import sys
from pathlib import Path

from .processes import DriveError, run_session, until
from .program import start_program
from .simulators import start_devsim, start_quotesim
from .window import Window
from .xserver import start_xvfb, x_environment

QUOTE = "sh600010=包钢股份,2.180,2.170"
# The text message of the pinned figures as the device records it: in hex, upper case.
TEXT = b"13#Prev: 2.180#Open: 2.170#PCT : -0.45%#".hex().upper()


def run(processes, work, bin_dir):
    display = start_xvfb(processes, work / "xvfb.log", screen="1024x768x24")
    requests = work / "requests.jsonl"
    _, base = start_quotesim(processes, bin_dir / "tickerlum-quotesim",
                             ["--port", "0", "--quote", QUOTE], work / "quotesim.out", requests,
                             name="the packaged tickerlum-quotesim")
    record = work / "record.jsonl"
    _, com3 = start_devsim(processes, bin_dir / "tickerlum-devsim", ["--record", record],
                           work / "devsim.out", name="the packaged tickerlum-devsim")

    # Set up as an installed program is: through its settings file, with neither variable set.
    config = work / "config"
    (config / "tickerlum").mkdir(parents=True, exist_ok=True)
    (config / "tickerlum" / "tickerlum.conf").write_text(
        f"[quotes]\nbase={base}\n[ports]\nCOM3={com3}\n")
    log = work / "tickerlum.log"
    program = start_program(processes, bin_dir / "tickerlum", log, display=display,
                            XDG_CONFIG_HOME=config, XDG_RUNTIME_DIR=work)
    window = Window.find(x_environment(display), program)
    if window is None:
        raise DriveError(f"no window of the packaged tickerlum appeared: {log.read_text()}")

    window.click("code box")  # it holds 600010 of 沪市 already
    window.click("Add")
    if not until(lambda: '"key":"sh600010"' in requests.read_text(), 10):
        raise DriveError('"Add" reached no quote service')
    window.click("COM")
    window.click("Auto")  # the stock's figures and name on the device at once

    def shown():
        lines = record.read_text().splitlines() if record.exists() else []
        return (any(f'"hex": "{TEXT}"' in line for line in lines) and
                '"kind": "bottom"' in lines[-1])

    if not until(shown, 15):
        said = log.read_text() + (record.read_text() if record.exists() else "")
        raise DriveError(f"the stock did not reach the device: {said}")

    program.terminate()
    try:
        status = program.wait(30)
    except subprocess.TimeoutExpired:
        raise DriveError("the packaged tickerlum did not end within 30 s of SIGTERM") from None
    if status != 0:
        raise DriveError(f"the packaged tickerlum ended with "
                         f"{status if status > 0 else 128 - status} on SIGTERM")


def main(bin_dir):
    return run_session("65-package", lambda processes, work: run(processes, work, Path(bin_dir)))


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
