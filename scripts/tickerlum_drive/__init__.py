"""Drives the real Tickerlum from outside, as the scripts and the benchmarks do: a private X
server, the quote and device simulators, the program with its environment, its main window
clicked at the designed places of its controls and typed into, waits with a deadline, and the end
of every process it started, by its id.

processes.py  what was started and how it ends; waiting for a condition
xserver.py    a private Xvfb and the environment of its clients
simulators.py tickerlum-quotesim and tickerlum-devsim, and the first lines they print
program.py    tickerlum started against them
window.py     its main window, driven with xdotool at the points of click_points.json

The entry points of scripts/run and scripts/test.d/65-package are run.py and packaged.py;
scripts/soak and the benchmarks' desktop section import the package.
"""
