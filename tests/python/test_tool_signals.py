"""quarbel-tool simulate broken off by a signal or its timeout: the series ends as by Break, the sweeps
recorded so far are written, and the status is 1 with a message."""

import os
import re
import signal
import subprocess
import tempfile
import time
import unittest

import quarbel
from quarbel_testing import EXAMPLES, TOOL

DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "simcell", "data")


def simulate(model, stimulus, output, *extra):
    return [TOOL, "simulate", "--model", model, "--stim", stimulus, "--settings",
            os.path.join(EXAMPLES, "SimulatedCell.set"), "-o", output, *extra]


class Interrupted(unittest.TestCase):
    def test_a_signal_breaks_the_series_and_writes_its_sweeps(self):
        # 100000 sweeps of 80 ms: far more than can be simulated before the signal.
        for number, name in ((signal.SIGINT, "SIGINT"), (signal.SIGTERM, "SIGTERM")):
            with self.subTest(signal=name), tempfile.TemporaryDirectory() as folder:
                output = os.path.join(folder, "long.dat")
                tool = subprocess.Popen(simulate(os.path.join(EXAMPLES, "PotassiumChannel.txt"),
                                                 os.path.join(DATA, "LongSeries.stm"), output),
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
                self.assertEqual(tool.stdout.readline(), "Starting series 1: Long\n")
                time.sleep(2.0)
                tool.send_signal(number)
                stdout, stderr = tool.communicate(timeout=60)
                self.assertEqual(tool.returncode, 1, stderr)
                self.assertIn("Break\n", stdout)
                found = re.fullmatch(r"quarbel-tool simulate: interrupted by %s; the (\d+) sweep\(s\) recorded before "
                                     r"were written to (.*)\n" % name, stderr)
                self.assertIsNotNone(found, stderr)
                self.assertEqual(found.group(2), output)
                sweeps = int(found.group(1))
                self.assertGreater(sweeps, 0)
                (series,) = quarbel.read(output).series
                self.assertEqual(len(series.sweeps), sweeps)
                self.assertEqual([sweep.sweep_number for sweep in series.sweeps], list(range(1, sweeps + 1)))

    def test_the_timeout_breaks_a_stiff_model_off(self):
        # Rates of 1e15/s: every sample takes 50000 integration steps; no sweep is done within the timeout.
        with tempfile.TemporaryDirectory() as folder:
            output = os.path.join(folder, "stiff.dat")
            started = time.monotonic()
            done = subprocess.run(simulate(os.path.join(DATA, "StiffRates.txt"),
                                           os.path.join(EXAMPLES, "ExampleProtocols.stm"), output, "--timeout", "1.5"),
                                  capture_output=True, text=True, timeout=60)
            self.assertLess(time.monotonic() - started, 30.0)
            self.assertEqual(done.returncode, 1)
            self.assertIn("Break\n", done.stdout)
            self.assertEqual(done.stderr, "quarbel-tool simulate: stopped after the --timeout of 1.5 s; no sweep had "
                                          "been recorded, nothing was written\n")
            self.assertFalse(os.path.exists(output))

    def test_a_timeout_must_be_a_positive_number(self):
        for value in ("0", "-1", "soon", "inf", "nan"):
            with self.subTest(value=value):
                done = subprocess.run([TOOL, "simulate", "--timeout", value], capture_output=True, text=True)
                self.assertEqual(done.returncode, 2)
                self.assertIn('--timeout needs a number of seconds above 0, not "%s"' % value, done.stderr)


if __name__ == "__main__":
    unittest.main()
