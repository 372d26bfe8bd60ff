"""Files that quarbel-tool records on the simulated cell read back by the Python reader as the program reads
them."""

import re
import subprocess
import tempfile
import unittest

import numpy as np

import quarbel
from quarbel_testing import TOOL, program_reading, python_dump, record

RECORDINGS = [("PotassiumChannel.txt", "IV"), ("SodiumChannel.txt", "Inactivation")]


def setUpModule():
    global folder, recordings
    folder = tempfile.TemporaryDirectory()
    recordings = [(sequence, record(model, sequence, folder.name)) for model, sequence in RECORDINGS]


def tearDownModule():
    folder.cleanup()


class Recorded(unittest.TestCase):
    def test_every_field_and_sample_as_the_program_reads_them(self):
        for sequence, path in recordings:
            program = program_reading(path)
            self.assertTrue(program.read)
            for memory_map in (False, True):
                with self.subTest(sequence=sequence, memory_map=memory_map):
                    self.assertEqual(python_dump(quarbel.read(path, memory_map=memory_map)), program.dump)

    def test_physical_values_as_the_program_prints_them(self):
        for sequence, path in recordings:
            with self.subTest(sequence=sequence):
                info = subprocess.run([TOOL, "info", path], check=True, capture_output=True, text=True).stdout
                ranges = re.findall(r"channel 0 from (\S+) to (\S+)", info)
                series = quarbel.read(path).series[0]
                self.assertEqual(len(ranges), len(series.sweeps))
                for sweep, (lowest, highest) in zip(series.sweeps, ranges):
                    current = sweep.data(0)
                    self.assertEqual(("%.6g" % current.min(), "%.6g" % current.max()), (lowest, highest))

    def test_what_a_recording_holds(self):
        sequence, path = recordings[0]
        file = quarbel.read(path)
        self.assertEqual(file.format_version, 3)
        (series,) = file.series
        self.assertEqual(series.stimulation.name, sequence)
        self.assertEqual(len(series.sweeps), 13)
        self.assertEqual(series.number_of_channels, 2)
        self.assertEqual(series.units, ["A", "V"])
        self.assertEqual(series.sample_interval_s, 1e-4)
        self.assertEqual(series.holding_potential_mv, -80.0)
        self.assertEqual(series.recording_mode, quarbel.RecordingMode.WHOLE_CELL)
        self.assertEqual([sweep.sweep_number for sweep in series.sweeps], list(range(1, 14)))
        for sweep in series.sweeps:
            self.assertEqual(sweep.raw(0).dtype, np.int16)
            np.testing.assert_array_equal(sweep.data(1), sweep.raw(1) * series.scale_factors[1])
        # The voltage channel shows the holding potential before the step, within one count.
        self.assertAlmostEqual(series.sweeps[0].data(1)[0], -0.080, delta=series.scale_factors[1])
        self.assertEqual(file.data_bytes(), 13 * 2 * 2 * series.sweeps[0].number_of_points)


if __name__ == "__main__":
    unittest.main()
