#!/usr/bin/python3
"""What a user might script instead of the package channel: Python with pyserial and a simple
byte-stuffing codec (head 0xDB, tail 0xDE, escape 0xDC in front of any of the three), over the
same kind of pseudo-terminal pair as the channel benchmark.

The sender opens the slave with pyserial; the far end, a forked process so that it has an
interpreter of its own, reads the master with os.read and decodes byte by byte.

- throughput: 4096-byte packages of random bytes, one-way, until the far end has them all;
- latency: one 86-byte package at a time, from the start of encoding to the far end holding it
  (both read CLOCK_MONOTONIC); the far end answers with an 8-byte package and the next one
  leaves once the answer is decoded.

Prints one JSON object: throughput in bytes per second (median of the repetitions) and the
median and 90th percentile one-way latency in microseconds.
"""

import argparse
import json
import os
import random
import statistics
import sys
import time
import tty

import serial

HEAD, TAIL, CTRL = 0xDB, 0xDE, 0xDC
MARKS = frozenset((HEAD, TAIL, CTRL))


def encode(payload):
    frame = bytearray((HEAD,))
    for b in payload:
        if b in MARKS:
            frame.append(CTRL)
        frame.append(b)
    frame.append(TAIL)
    return bytes(frame)


class Decoder:
    """Byte-at-a-time state machine; frames may come split over any number of reads."""

    def __init__(self):
        self.in_frame = False
        self.escaped = False
        self.package = bytearray()

    def feed(self, data):
        done = []
        for b in data:
            if not self.escaped and b == HEAD:
                self.package = bytearray()
                self.in_frame = True
            elif self.in_frame:
                if self.escaped:
                    self.package.append(b)
                    self.escaped = False
                elif b == CTRL:
                    self.escaped = True
                elif b == TAIL:
                    done.append(bytes(self.package))
                    self.in_frame = False
                else:
                    self.package.append(b)
            else:
                self.escaped = not self.escaped and b == CTRL
        return done


def far_end(master, report, expected, answer):
    """Decodes what arrives; notes when each package was whole; answers when asked to."""
    decoder = Decoder()
    times = []
    frame = encode(b"\x55" * 8)
    while len(times) < expected:
        data = os.read(master, 65536)
        for _ in decoder.feed(data):
            times.append(time.monotonic_ns())
            if answer:
                os.write(master, frame)
    os.write(report, json.dumps(times).encode() + b"\n")


def run_pair(expected, answer, sender):
    """Runs sender(port) against a forked far end on a fresh pair; returns the far end's times."""
    master, slave = os.openpty()
    tty.setraw(master)
    tty.setraw(slave)
    report_read, report_write = os.pipe()
    child = os.fork()
    if child == 0:
        os.close(report_read)
        try:
            far_end(master, report_write, expected, answer)
        finally:
            os._exit(0)
    os.close(report_write)
    port = serial.Serial(os.ttyname(slave), baudrate=9600, timeout=5)
    try:
        sender(port)
        with os.fdopen(report_read) as report:
            times = json.loads(report.readline())
    finally:
        port.close()
        os.waitpid(child, 0)
        os.close(master)
        os.close(slave)
    return times


def throughput(packages, size):
    payload = bytes(random.Random(1).randbytes(size))
    start = []

    def send(port):
        start.append(time.monotonic_ns())
        for _ in range(packages):
            port.write(encode(payload))

    times = run_pair(packages, False, send)
    return packages * size / ((times[-1] - start[0]) / 1e9)


def latency(samples, size):
    payload = bytes(random.Random(2).randbytes(size))
    starts = []

    def send(port):
        decoder = Decoder()
        for _ in range(samples):
            starts.append(time.monotonic_ns())
            port.write(encode(payload))
            answers = []
            while not answers:
                answers = decoder.feed(port.read(max(1, port.in_waiting)))

    times = run_pair(samples, True, send)
    return [(t - s) / 1000 for s, t in zip(starts, times)]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--packages", type=int, default=256, help="4096-byte packages per run")
    parser.add_argument("--repetitions", type=int, default=3)
    parser.add_argument("--samples", type=int, default=1000, help="latency samples")
    args = parser.parse_args()
    rates = [throughput(args.packages, 4096) for _ in range(args.repetitions)]
    delays = sorted(latency(args.samples, 86))
    json.dump({
        "throughput_bytes_per_second": statistics.median(rates),
        "latency_median_us": statistics.median(delays),
        "latency_p90_us": delays[len(delays) * 9 // 10],
        "python": sys.version.split()[0],
        "pyserial": serial.__version__,
    }, sys.stdout)
    print()


if __name__ == "__main__":
    main()
