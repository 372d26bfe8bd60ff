"""Hand-built files of every format version, read by the Python reader and by the program's reader."""

import math
import unittest

import numpy as np

import quarbel
from quarbel._text import format_general
from quarbel_testing import (
    Bytes, EventSpec, SegmentSpec, StimulationSpec, SweepSpec, build_file, gap_free_series, program_reading,
    pulsed_series, python_dump, small_file)


class EveryVersion(unittest.TestCase):
    def test_same_reading_as_the_program(self):
        for version in range(4):
            with self.subTest(version=version):
                data = small_file(version)
                program = program_reading(data)
                self.assertTrue(program.read)
                self.assertEqual(python_dump(quarbel.read(data)), program.dump)

    def test_fields_of_each_version(self):
        for version in range(4):
            with self.subTest(version=version):
                file = quarbel.read(small_file(version))
                self.assertEqual(file.format_version, version)
                self.assertEqual(file.first_text, "first")
                self.assertEqual(file.spare_ints[99], 99)
                pulsed, gap_free = file.series
                self.assertEqual(pulsed.number_of_channels, 2)
                self.assertEqual(pulsed.sweeps[0].label, "first")
                self.assertEqual(pulsed.sweeps[1].label, "µ-pulse")
                np.testing.assert_array_equal(pulsed.sweeps[0].raw(1), [7, 32767, -32768])
                np.testing.assert_array_equal(pulsed.sweeps[0].raw_leak(0), [0, -3, 6])
                np.testing.assert_array_equal(pulsed.sweeps[1].raw_leak(1), [2, 2, 2])
                # Wave points are stored from version 3 on only.
                wave = pulsed.stimulation.segments[1].wave_points
                np.testing.assert_array_equal(wave, [1.0, 2.5] if version == 3 else [])
                # The series' time stamp holds two minute words; the second one counts.
                self.assertEqual(pulsed.time_stamp.minute, 57)
                self.assertEqual(pulsed.time_stamp.year, 2023)
                self.assertEqual(pulsed.recording_mode_name, "whole-cell")
                self.assertAlmostEqual(pulsed.motor_position_um, 2.5)
                self.assertEqual(gap_free.stimulation.name, "Gap Free")
                self.assertEqual(gap_free.sample_interval_s, 0.0005)
                self.assertEqual(file.alerts, [])

                self.assertTrue(gap_free.is_gap_free)
                self.assertFalse(pulsed.is_gap_free)
                self.assertEqual([event.position for event in gap_free.events()], [0, 3, 5])
                positions = [event.position for event in gap_free.gap_free_events]
                if version < 2:
                    # Old files keep the events with the sweeps and have no series flag.
                    self.assertEqual(gap_free.gap_free, 0)
                    self.assertEqual(positions, [])
                    self.assertEqual([[e.position for e in sweep.gap_free_events] for sweep in gap_free.sweeps],
                                     [[0, 3], [5]])
                    self.assertEqual(gap_free.sweeps[0].gap_free, 1)
                    self.assertEqual(gap_free.sweeps[0].gap_free_events[1].comment, "wash in")
                else:
                    self.assertEqual(gap_free.gap_free, 1)
                    self.assertEqual(positions, [0, 3, 5])
                    self.assertEqual(gap_free.gap_free_events[1].kind, quarbel.GapFreeParams.COMMENT)
                    self.assertEqual(gap_free.gap_free_events[2].holding_potential_mv, -50.0)
                    self.assertEqual(gap_free.gap_free_events[0].spare_doubles[42], 0.5)
                    self.assertTrue(all(sweep.gap_free_events == [] for sweep in gap_free.sweeps))

    def test_samples_in_physical_units(self):
        file = quarbel.read(small_file())
        series = file.series[0]
        self.assertEqual(series.units, ["A", "V"])
        sweep = series.sweeps[0]
        for channel in range(2):
            expected = sweep.raw(channel).astype(np.float64) * series.scale_factors[channel]
            np.testing.assert_array_equal(sweep.data(channel), expected)
            self.assertEqual(sweep.data(channel).dtype, np.float64)
        self.assertEqual(sweep.data(1)[1], 32767 * 2e-12)
        np.testing.assert_array_equal(sweep.leak(0), [0.0, -3e-12, 6e-12])
        np.testing.assert_allclose(sweep.times(), [0.0, 1e-4, 2e-4])
        self.assertFalse(sweep.raw(0).flags.writeable, "the stored counts are read-only views")
        custom = quarbel.read(small_file(), units=["pA"])
        self.assertEqual(custom.series[0].units, ["pA", "V"])

    def test_multi_channel_blocks_alternate_data_and_leak(self):
        spec = pulsed_series(sweeps=[SweepSpec([[1, 2], [3, 4]], leak=[[-1, -2], [-3, -4]])])
        sweep = quarbel.read(build_file(3, [spec])).series[0].sweeps[0]
        self.assertEqual([sweep.raw(0).tolist(), sweep.raw_leak(0).tolist(), sweep.raw(1).tolist(),
                          sweep.raw_leak(1).tolist()], [[1, 2], [-1, -2], [3, 4], [-3, -4]])
        self.assertEqual(sweep.sweep_bytes(), 8)

    def test_memory_mapped_reading_is_the_same(self):
        import tempfile
        data = small_file()
        with tempfile.NamedTemporaryFile(suffix=".dat") as stream:
            stream.write(data)
            stream.flush()
            for memory_map in (False, True):
                with self.subTest(memory_map=memory_map):
                    self.assertEqual(python_dump(quarbel.read(stream.name, memory_map=memory_map)),
                                     python_dump(quarbel.read(data)))


class Texts(unittest.TestCase):
    def read_series(self, **fields):
        return quarbel.read(build_file(3, [pulsed_series(**fields)])).series[0]

    def test_names_and_units_of_fixed_width(self):
        cases = [
            # name1, unit1, expected name, expected unit
            (b"ABCDEFGHIJKLMNOPQRST", b"mV", "ABCDEFGHIJKLMN", "mV"),  # cut to 14 bytes, no terminator
            (b"Pa", b"s", "Pa", "s"),
            (b"", b"", "", ""),
            ("µ".encode() * 7, "µm".encode(), "µ" * 7, "µ"),  # UTF-8; the unit keeps only the two bytes of µ
            ("Tµµµµµµµ".encode(), b"\xb5m", "Tµµµµµµ", "µm"),  # a cut UTF-8 character is dropped; cp1252 µ
        ]
        for name, unit, expected_name, expected_unit in cases:
            with self.subTest(name=name, unit=unit):
                series = self.read_series(name1=name, unit1=unit)
                self.assertEqual(series.user_param1_name, expected_name)
                self.assertEqual(series.user_param1_unit, expected_unit)
                self.assertEqual(series.user_param2_name, "abc", "the names are interleaved byte by byte")
                self.assertEqual(series.user_param2_unit, "s")
                self.assertEqual(len(series.user_param1_name_bytes), 14)

    def test_variable_texts_in_utf8_or_cp1252(self):
        cases = [(b"3 \xb5M", "3 µM"), ("3 µM".encode(), "3 µM"), (b"\x96 \x81", "– \x81"), (b"", "")]
        for raw, expected in cases:
            with self.subTest(raw=raw):
                self.assertEqual(self.read_series(comment=raw).comment, expected)

    def test_text_of_length_zero_or_negative_is_empty(self):
        for length in (0, -1, -2147483648):
            with self.subTest(length=length):
                data = bytearray(build_file(3, [], first=b""))
                offset = len(data) - (4 + 4 + 4 + 400)
                data[offset:offset + 4] = length.to_bytes(4, "little", signed=True)
                self.assertEqual(quarbel.read(bytes(data)).first_text, "")

    def test_general_number_format(self):
        cases = [(200000.0, 8, "200000."), (1.0, 8, "1."), (1.5e-5, 8, "1.5e-005"), (0.0001, 8, "0.0001"),
                 (-0.0, 8, "0."), (123456789.0, 8, "1.2345679e+008"), (9999.6, 4, "1.e+004"), (0.1, 8, "0.1")]
        for value, digits, text in cases:
            self.assertEqual(format_general(value, digits), text)


class FileLevel(unittest.TestCase):
    def test_empty_file_is_header_then_trailer(self):
        data = build_file(3, [])
        self.assertEqual(len(data), 19 + 18 + 4 + 5 + 4 + 4 + 400)
        file = quarbel.read(data)
        self.assertEqual(file.series, [])
        self.assertEqual(file.creation_time.to_datetime().isoformat(), "2024-02-29T08:00:00.001000+00:00")

    def test_refuses_what_is_no_data_file(self):
        good = small_file()
        refused = {"empty": b"", "magic only": b"Quarbel", "9 bytes": good[:9], "10 bytes": good[:10]}
        for at in (0, 3, 6):
            damaged = bytearray(good)
            damaged[at] ^= 0x20  # another character, or the same in the other case
            refused["byte %d" % at] = bytes(damaged)
        for version in (4, 99, -1):
            refused["version %d" % version] = good[:7] + version.to_bytes(4, "little", signed=True) + good[11:]
        for what, data in refused.items():
            with self.subTest(what):
                with self.assertRaises(quarbel.DataFileError) as caught:
                    quarbel.read(data)
                self.assertIsInstance(caught.exception, ValueError)
                self.assertIn("file header at offset", str(caught.exception))
                self.assertFalse(program_reading(data).read)

    def test_series_without_stimulation_and_empty_sweep_are_noted(self):
        spec = pulsed_series(stimulation=None, channels=1, sweeps=[SweepSpec([[]], width=7)])
        data = build_file(3, [spec, pulsed_series()])
        file = quarbel.read(data)
        self.assertEqual(file.alerts, ["series 1, sweep 1: Data points < 1", "series 1: stim not present"])
        self.assertIsNone(file.series[0].stimulation)
        self.assertIsNone(file.series[0].sample_interval_s)
        self.assertEqual(file.series[0].sweeps[0].raw(0).size, 0)
        program = program_reading(data)
        self.assertEqual(program.reports, ["Alert: Data points < 1", "Alert: stim not present"])
        self.assertEqual(python_dump(file), program.dump)


class ProtocolChecks(unittest.TestCase):
    """Protocol values outside their usual range are put to a question, as the program asks the user."""

    def build(self, **stimulation):
        return build_file(3, [pulsed_series(stimulation=StimulationSpec(**stimulation))])

    def test_out_of_range_values_are_refused_unless_confirmed(self):
        cases = [
            ("SampleInterval", {"sample_interval_ms": 200000.0}, "200000"),
            ("SampleInterval", {"sample_interval_ms": math.nan}, "nan"),
            ("NumberSweeps", {"sweeps": -3}, "-3"),
            ("NumberOfSegments", {"segment_count": 20000}, "20000"),
        ]
        for key, fields, value_text in cases:
            with self.subTest(key=key, fields=fields):
                data = self.build(**fields)
                with self.assertRaises(quarbel.DataFileError) as caught:
                    quarbel.read(data)
                question = ("Warning: Parameter %shas a value of %s - This seems to be incorrect\r\n Do you want to "
                            "continue anyway to load this setting file?" % (key, value_text))
                self.assertEqual(caught.exception.alert, question)
                self.assertIn("series 1, stimulation at offset", str(caught.exception))
                program = program_reading(data)
                self.assertFalse(program.read)
                if key != "SampleInterval" or value_text != "nan":  # the C++ writes NaN in its own way
                    self.assertEqual(program.reports[-1], "Please confirm: " + question.replace("\r\n", "\\r\\n"))

                asked = []
                if key == "NumberOfSegments":
                    # Confirmed, the count must still match the records that follow.
                    with self.assertRaises(quarbel.DataFileError) as caught:
                        quarbel.read(data, confirm=lambda text: asked.append(text) or True)
                    self.assertEqual(caught.exception.alert, "ERROR IN STIMSEGEMNTS in QrStimulation::ReadFromFile")
                    self.assertFalse(program_reading(data, yes=True).read)
                else:
                    file = quarbel.read(data, confirm=lambda text: asked.append(text) or True)
                    self.assertEqual(python_dump(file), program_reading(data, yes=True).dump)
                self.assertEqual(asked, [question])

    def test_segment_count_that_does_not_match(self):
        # -1 passes the range check but can never match; other counts read the wrong bytes as fields.
        for count in (-1, 1, 3):
            with self.subTest(count=count):
                data = self.build(segment_count=count, segments=[SegmentSpec(), SegmentSpec()])
                with self.assertRaises(quarbel.DataFileError) as caught:
                    quarbel.read(data)
                if count == -1:
                    self.assertEqual(caught.exception.alert,
                                     "ERROR IN STIMSEGEMNTS in QrStimulation::ReadFromFile")
                self.assertFalse(program_reading(data).read)

    def test_no_segments(self):
        data = self.build(segments=[])
        self.assertEqual(quarbel.read(data).series[0].stimulation.segments, [])
        self.assertTrue(program_reading(data).read)


class LegacyEvents(unittest.TestCase):
    def test_events_with_comments_in_version_1(self):
        spec = gap_free_series(1)
        spec.sweeps[1].events = [EventSpec(7, kind=2, comment=b"puff \xb5l"), EventSpec(9)]
        file = quarbel.read(build_file(1, [spec]))
        events = file.series[0].sweeps[1].gap_free_events
        self.assertEqual([(e.position, e.kind, e.comment) for e in events], [(7, 2, "puff µl"), (9, 0, "")])

    def test_gap_free_flag_other_than_one_has_no_events(self):
        data = Bytes().raw(build_file(3, [gap_free_series(3)])).value()
        offset = 19
        patched = data[:offset] + (2).to_bytes(4, "little") + data[offset + 4:]
        # With flag 2 the event count and records are read as the rest of the series: the file is damaged.
        self.assertEqual(program_reading(patched).read, False)
        with self.assertRaises(quarbel.DataFileError):
            quarbel.read(patched)


if __name__ == "__main__":
    unittest.main()
