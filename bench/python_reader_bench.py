#!/usr/bin/env python3
"""Speed of the Python reader (python/quarbel) on a large data file, against numpy.fromfile of the same file.

    python3 bench/python_reader_bench.py [--gigabytes 1.0] [--repeats 3] [--folder DIR]

Writes a data file of one 2-channel series with sweeps of 125,000 points into a temporary file, then times,
with the file in the page cache (best of the repeats):
  - numpy.fromfile of the whole file as int16, against quarbel.read (the file read into memory in one piece,
    the sample arrays views into it);
  - the same, each followed by a sum over every sample, against quarbel.read(memory_map=True), whose samples
    are read from the mapped file as the sum touches them.
The goal is a reader at least half as fast as numpy.fromfile.
"""

import argparse
import os
import struct
import sys
import tempfile
import time

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "python"))
import quarbel  # noqa: E402

CHANNELS = 2
POINTS = 125_000


def text(data):
    return struct.pack("<i", len(data)) + data


def write_file(path, sweeps):
    stamp = struct.pack("<9H", 17, 5, 9, 0, 30, 30, 5, 0, 2024)
    samples = (np.arange(CHANNELS * POINTS) % 4096 - 2048).astype("<i2").tobytes()
    with open(path, "wb") as out:
        out.write(b"Quarbel" + struct.pack("<iii", 3, 2, 1))
        out.write(struct.pack("<iii", 0, CHANNELS, sweeps))  # not gap-free, channels, sweeps
        for number in range(1, sweeps + 1):
            out.write(stamp + struct.pack("<4i", number, number, 1, 0) + text(b""))
            out.write(struct.pack("<i i7dii d18i", POINTS, 2, *[0.0] * 7, POINTS, 0, 20.0, *[0] * 18))
            out.write(samples)
        out.write(struct.pack("<i", 1))  # the protocol: no segments, 0.1 ms
        out.write(struct.pack("<i", 0) + text(b"Bench") + struct.pack("<3dii d", 0.1, 3.0, 0.0, sweeps, 1, 0.0))
        out.write(text(b"NIL") + bytes(96 + 96 + 20))
        out.write(stamp + bytes(80 + 28 + 4) + struct.pack("<2d14d", 6.1e-13, 3.05e-5, *[1.0] * 14))
        out.write(struct.pack("<ii", 1, 3) + text(b"") + bytes(4 + 4 + 72))
        out.write(stamp + text(b"") + text(b"") + bytes(404))


def best_time(action, repeats):
    best = float("inf")
    for _ in range(repeats):
        start = time.perf_counter()
        action()
        best = min(best, time.perf_counter() - start)
    return best


def sum_of_samples(data_file):
    return sum(int(sweep.raw(channel).sum()) for series in data_file.series for sweep in series.sweeps
               for channel in range(series.number_of_channels))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--gigabytes", type=float, default=1.0)
    parser.add_argument("--repeats", type=int, default=3)
    parser.add_argument("--folder", default=None)
    arguments = parser.parse_args()
    sweeps = max(1, round(arguments.gigabytes * 1e9 / (CHANNELS * POINTS * 2)))

    with tempfile.TemporaryDirectory(dir=arguments.folder) as folder:
        path = os.path.join(folder, "bench.dat")
        write_file(path, sweeps)
        size = os.path.getsize(path)
        checked = quarbel.read(path)
        assert len(checked.series[0].sweeps) == sweeps and checked.alerts == []
        del checked
        np.fromfile(path, dtype="<i2")  # into the page cache

        rows = [
            ("read", lambda: np.fromfile(path, dtype="<i2"), lambda: quarbel.read(path)),
            ("read and sum", lambda: int(np.fromfile(path, dtype="<i2").sum()),
             lambda: sum_of_samples(quarbel.read(path))),
            ("memory-mapped, sum", lambda: int(np.fromfile(path, dtype="<i2").sum()),
             lambda: sum_of_samples(quarbel.read(path, memory_map=True))),
        ]
        print("file: %.3f GB, %d sweeps x %d channels x %d points" % (size / 1e9, sweeps, CHANNELS, POINTS))
        print("%-20s %14s %14s %8s" % ("", "numpy.fromfile", "quarbel", "ratio"))
        for name, reference, reader in rows:
            reference_s = best_time(reference, arguments.repeats)
            reader_s = best_time(reader, arguments.repeats)
            print("%-20s %9.3f GB/s %9.3f GB/s %7.0f%%" % (name, size / reference_s / 1e9, size / reader_s / 1e9,
                                                          100.0 * reference_s / reader_s))


if __name__ == "__main__":
    main()
