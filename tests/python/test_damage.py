"""Damaged and hostile files: a clear DataFileError naming the record and offset, never a hang, never an
allocation sized by a number from the file."""

import os
import struct
import tempfile
import tracemalloc
import unittest

import quarbel
from quarbel_testing import SegmentSpec, StimulationSpec, assert_same_outcome, build_file, pulsed_series, small_file

# Offsets of the first fields of each name in small_file(3), whose pulsed series comes first.
MARKS = {}
SMALL_FILE = small_file(3, MARKS)
FIRST_BLOCK = MARKS["width"] + 148
HUGE = 0x7FFFFFFF
MEMORY_LIMIT = 1 << 20


def patched(data, offset, value, layout="<i"):
    return data[:offset] + struct.pack(layout, value) + data[offset + struct.calcsize(layout):]


class Truncation(unittest.TestCase):
    def test_every_cut_of_a_small_file_is_refused(self):
        for version in (3, 1):
            data = small_file(version)
            tracemalloc.start()
            try:
                for length in range(len(data)):
                    with self.assertRaises(quarbel.DataFileError, msg="cut at %d" % length) as caught:
                        quarbel.read(data[:length])
                    error = caught.exception
                    self.assertRegex(str(error), r"^(file header|file trailer|series \d)[^:]* at offset \d+: ")
                    self.assertLessEqual(error.offset, length)
                    self.assertIsInstance(error.partial, quarbel.DataFile)
                peak = tracemalloc.get_traced_memory()[1]
            finally:
                tracemalloc.stop()
            self.assertLess(peak, MEMORY_LIMIT, "version %d" % version)
            self.assertEqual(len(quarbel.read(data).series), 2)

    def test_messages_name_the_record(self):
        data = SMALL_FILE
        cases = [
            (9, "file header at offset 0: not a data file: 9 bytes, fewer than 10"),
            (MARKS["sweeps"] + 2, "series 1 at offset 27: number of sweeps incomplete: 4 bytes needed, 2 left"),
            (FIRST_BLOCK + 3, "series 1, sweep 1 at offset 226: could not read data (channel 0 data block of 6 "
                              "bytes, 3 left)"),
            (FIRST_BLOCK + 6 + 4, "series 1, sweep 1 at offset 232: could not read data (channel 0 leak block of "
                                  "6 bytes, 4 left)"),
            (len(data) - 1, "file trailer at offset %d: spare integers incomplete: 404 bytes needed, 403 left"
             % (len(data) - 404)),
        ]
        for length, message in cases:
            with self.subTest(length=length):
                error = assert_same_outcome(self, data[:length])
                self.assertEqual(str(error), message)

    def test_partial_file_keeps_the_series_read_before_the_damage(self):
        data = small_file()
        with self.assertRaises(quarbel.DataFileError) as caught:
            quarbel.read(data[:-500])
        self.assertEqual(len(caught.exception.partial.series), 1)
        self.assertRegex(str(caught.exception), r"^series 2 at offset ")

    def test_cut_files_on_disk_with_and_without_memory_map(self):
        data = small_file()
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "cut.dat")
            for length in (0, 5, FIRST_BLOCK + 3, len(data) - 1):
                with open(path, "wb") as stream:
                    stream.write(data[:length])
                for memory_map in (False, True):
                    with self.subTest(length=length, memory_map=memory_map):
                        with self.assertRaises(quarbel.DataFileError) as caught:
                            quarbel.read(path, memory_map=memory_map)
                        self.assertTrue(str(caught.exception).startswith(path + ": "))


class HostileCounts(unittest.TestCase):
    def test_counts_and_lengths(self):
        data = SMALL_FILE
        marks = {}
        pulsed_only = build_file(3, [pulsed_series()], marks=marks)
        cases = [
            ("negative series count", data, MARKS["series count"], -1, "no of series < 0"),
            ("no channels", data, MARKS["channels"], 0, "NumberOfChannels <1 in QrSeries::ReadFromFile"),
            ("negative channels", data, MARKS["channels"], -5, "NumberOfChannels <1 in QrSeries::ReadFromFile"),
            ("more channels than a sweep holds", data, MARKS["channels"], 17,
             "NumberOfChannels >16 in QrSeries::ReadFromFile"),
            ("no sweeps", data, MARKS["sweeps"], 0, "Number of sweeps <1 in QrSeries::ReadFromFile"),
            ("negative sweeps", data, MARKS["sweeps"], -1, "Number of sweeps <1 in QrSeries::ReadFromFile"),
            ("negative points", data, MARKS["points"], -5, "could not allocate data while reading file"),
            ("most negative points", data, MARKS["points"], -HUGE - 1, "could not allocate data while reading file"),
            ("more points than the file holds", data, MARKS["points"], HUGE, "could not read data"),
            ("points just beyond the file", data, MARKS["points"], 1000, "could not read data"),
            ("samples of 4 bytes", data, MARKS["width"], 4, "could not allocate data while reading file"),
            ("negative sample width", data, MARKS["width"], -2, "could not allocate data while reading file"),
            ("huge label", data, MARKS["label"], HUGE, None),
            # Counts far beyond the file read what follows as further records, until the file ends.
            ("huge series count", data, MARKS["series count"], HUGE, ...),
            ("huge sweep count", data, MARKS["sweeps"], HUGE, ...),
            ("huge event count", data, MARKS["event count"], HUGE, ...),
            ("huge wave point count", pulsed_only, marks["wave point count"], HUGE,
             "ERROR IN STIMSEGEMNTS in QrStimulation::ReadFromFile"),
            ("segment count at its limit", pulsed_only, marks["segment count"], 10000,
             "ERROR IN STIMSEGEMNTS in QrStimulation::ReadFromFile"),
            ("huge comment", pulsed_only, marks["comment"], HUGE, None),
            ("comment longer than a text may be", pulsed_only, marks["comment"], (1 << 24) + 1, None),
        ]
        expected = {"series count": 2, "channels": 2, "sweeps": 2, "points": 3, "width": 2, "label": 5,
                    "event count": 3}
        self.assertEqual({name: struct.unpack_from("<i", data, MARKS[name])[0] for name in expected}, expected)
        self.assertEqual(struct.unpack_from("<3i", pulsed_only, marks["segment count"])[0], 2)
        self.assertEqual(struct.unpack_from("<i", pulsed_only, marks["wave point count"])[0], 2)
        for what, good, offset, value, alert in cases:
            with self.subTest(what):
                damaged = patched(good, offset, value)
                tracemalloc.start()
                try:
                    with self.assertRaises(quarbel.DataFileError) as caught:
                        quarbel.read(damaged)
                    peak = tracemalloc.get_traced_memory()[1]
                finally:
                    tracemalloc.stop()
                self.assertLess(peak, MEMORY_LIMIT)
                if alert is not ...:
                    self.assertEqual(caught.exception.alert, alert, str(caught.exception))
                assert_same_outcome(self, damaged)

    def test_large_but_legal_counts_read_only_what_is_there(self):
        # A long comment and many segments are read when the file holds them.
        segments = [SegmentSpec(voltage_mv=float(i)) for i in range(3000)]
        data = build_file(3, [pulsed_series(comment=b"x" * 100000,
                                            stimulation=StimulationSpec(segments=segments))])
        series = quarbel.read(data).series[0]
        self.assertEqual(len(series.comment), 100000)
        self.assertEqual(series.stimulation.segments[2999].voltage_mv, 2999.0)
        assert_same_outcome(self, data)


if __name__ == "__main__":
    unittest.main()
