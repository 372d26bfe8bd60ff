"""The neo conversion (Debian's python3-neo), and the reader without neo."""

import subprocess
import sys
import tempfile
import unittest
from unittest import mock

import numpy as np
import quantities as pq

import quarbel
from quarbel_testing import SweepSpec, build_file, gap_free_series, pulsed_series, record, small_file


class Recorded(unittest.TestCase):
    def test_segments_signals_rate_and_units(self):
        with tempfile.TemporaryDirectory() as folder:
            path = record("PotassiumChannel.txt", "IV", folder)
            block = quarbel.to_neo(path)
            series = quarbel.read(path).series[0]
        self.assertEqual(block.file_origin, path)
        self.assertEqual(len(block.segments), 13)
        self.assertEqual(len(block.groups), 1)
        for segment, sweep in zip(block.segments, series.sweeps):
            self.assertEqual([signal.name for signal in segment.analogsignals], ["channel 0", "channel 1"])
            for channel, signal in enumerate(segment.analogsignals):
                self.assertEqual(signal.sampling_rate.rescale(pq.Hz).magnitude, 10000.0)
                self.assertEqual(signal.units, pq.A if channel == 0 else pq.V)
                self.assertEqual(signal.shape, (800, 1))
                np.testing.assert_array_equal(signal.magnitude[:, 0], sweep.data(channel))
            self.assertIs(segment.block, block)
        self.assertEqual(len(block.groups[0].analogsignals), 26)
        self.assertEqual(block.groups[0].annotations["protocol"], "IV")


class HandBuilt(unittest.TestCase):
    def test_leak_signals_on_request(self):
        file = quarbel.read(small_file())
        plain = quarbel.to_neo(file, series=0)
        self.assertEqual([len(segment.analogsignals) for segment in plain.segments], [2, 2])
        with_leak = quarbel.to_neo(file, series=0, include_leak=True)
        self.assertEqual([signal.name for signal in with_leak.segments[1].analogsignals],
                         ["channel 0", "channel 1", "channel 0 leak", "channel 1 leak"])
        np.testing.assert_array_equal(with_leak.segments[1].analogsignals[3].magnitude[:, 0],
                                      file.series[0].sweeps[1].leak(1))

    def test_gap_free_chunks_follow_each_other_with_their_events(self):
        for version in (3, 1):
            with self.subTest(version=version):
                block = quarbel.to_neo(quarbel.read(small_file(version)), series=1)
                first, second = block.segments
                self.assertEqual(first.analogsignals[0].t_start, 0 * pq.s)
                self.assertAlmostEqual(float(second.analogsignals[0].t_start.rescale(pq.s)), 4 * 0.0005)
                self.assertEqual(first.analogsignals[0].sampling_period.rescale(pq.s), 0.0005 * pq.s)
                # Events at samples 0 and 3 lie in the first chunk of 4 samples, the one at 5 in the second.
                self.assertEqual(list(first.events[0].labels), ["holding -70 mV", "wash in"])
                np.testing.assert_allclose(first.events[0].times.rescale(pq.s).magnitude, [0.0, 0.0015])
                self.assertEqual(list(second.events[0].labels), ["holding -50 mV"])

    def test_series_without_protocol_and_several_series(self):
        spec = pulsed_series(stimulation=None, channels=1, sweeps=[SweepSpec([[1, 2]])])
        file = quarbel.read(build_file(3, [spec, gap_free_series(3)]), units=["V"])
        block = quarbel.to_neo(file)
        self.assertEqual(len(block.segments), 3)
        self.assertEqual([group.name for group in block.groups], ["series 1", "series 2"])
        signal = block.segments[0].analogsignals[0]
        self.assertEqual(signal.sampling_period.rescale(pq.s), 0.001 * pq.s)
        self.assertEqual(signal.units, pq.V)
        self.assertEqual([segment.annotations["series_index"] for segment in block.segments], [0, 1, 1])


class WithoutNeo(unittest.TestCase):
    def test_reading_needs_no_neo(self):
        script = "import sys, quarbel; quarbel.read(sys.argv[1]); print('neo' in sys.modules)"
        with tempfile.NamedTemporaryFile(suffix=".dat") as stream:
            stream.write(small_file())
            stream.flush()
            result = subprocess.run([sys.executable, "-c", script, stream.name], check=True, capture_output=True,
                                    text=True)
        self.assertEqual(result.stdout.strip(), "False")

    def test_to_neo_says_what_is_missing(self):
        file = quarbel.read(small_file())
        with mock.patch.dict(sys.modules, {"neo": None}):
            with self.assertRaisesRegex(ImportError, "python3-neo"):
                quarbel.to_neo(file)


if __name__ == "__main__":
    unittest.main()
