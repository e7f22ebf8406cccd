"""The benchmarks of Tickerlum, run together: `scripts/bench` builds what they need in release
mode, runs them and writes docs/PERFORMANCE.md, each figure next to a reference measured in the
same run and the bars the figures are held to.

One module per section of the report (desktop, latency, show, channel, codec); each names the
programs it runs in PROGRAMS, and the build makes exactly those. report.py writes the file.
"""
