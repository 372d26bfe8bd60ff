"""Shared by the Python tests: data files built field by field independently of the reader under test, the
program's own reading of a file through dump-data-file, and the same dump made from the Python objects."""

import os
import re
import struct
import subprocess
import tempfile
from dataclasses import dataclass, field
from typing import List, Optional

import quarbel
from quarbel._text import decode_text

DUMP = os.environ.get("QUARBEL_DUMP")
TOOL = os.environ.get("QUARBEL_TOOL")
EXAMPLES = os.environ.get("QUARBEL_EXAMPLES")


# ------------------------------------------------------------------ building files

class Bytes:
    def __init__(self):
        self.parts = []
        self.size = 0
        self.marks = {}  # the offset of the first field of each name

    def mark(self, name):
        self.marks.setdefault(name, self.size)
        return self

    def raw(self, data):
        self.parts.append(bytes(data))
        self.size += len(data)
        return self

    def pack(self, layout, *values):
        return self.raw(struct.pack("<" + layout, *values))

    def i32(self, *values):
        return self.pack("%di" % len(values), *values)

    def f64(self, *values):
        return self.pack("%dd" % len(values), *values)

    def text(self, data, length=None):
        data = data.encode("utf-8") if isinstance(data, str) else data
        return self.i32(len(data) if length is None else length).raw(data)

    def stamp(self, year, month, day, hour, minute, second, ms, day_of_week=3, second_minute=None):
        minute2 = minute if second_minute is None else second_minute
        return self.pack("9H", day, day_of_week, hour, ms, minute, minute2, month, second, year)

    def value(self):
        return b"".join(self.parts)


@dataclass
class EventSpec:
    position: int
    kind: int = 0
    holding_mv: float = -70.0
    comment: bytes = b""


@dataclass
class SegmentSpec:
    segment_class: int = 0
    voltage_mv: float = -80.0
    duration_ms: float = 10.0
    wave_points: List[float] = field(default_factory=list)


@dataclass
class StimulationSpec:
    name: bytes = b"IV"
    sample_interval_ms: float = 0.1
    segments: List[SegmentSpec] = field(default_factory=lambda: [SegmentSpec(), SegmentSpec(voltage_mv=20.0)])
    segment_count: Optional[int] = None  # the stored count, when it should differ
    sweeps: int = 3


@dataclass
class SweepSpec:
    samples: List[List[int]]  # per channel
    leak: Optional[List[List[int]]] = None
    label: bytes = b""
    width: int = 2
    points: Optional[int] = None  # stored number of points, when it should differ
    events: Optional[List[EventSpec]] = None  # the legacy per-sweep list (versions 0 and 1)


@dataclass
class SeriesSpec:
    sweeps: List[SweepSpec]
    channels: int = 1
    events: Optional[List[EventSpec]] = None  # the gap-free list (versions 2 and 3)
    stimulation: Optional[StimulationSpec] = field(default_factory=StimulationSpec)
    name1: bytes = b"Temperature"
    name2: bytes = b"pH"
    unit1: bytes = b"C"
    unit2: bytes = b""
    comment: bytes = b""
    scale_factors: List[float] = field(default_factory=lambda: [1e-12 * (c + 1) for c in range(16)])
    mode: int = 3
    motor_um: float = 2.5


def _fixed(data, width):
    return (data + bytes(width))[:width]


def _events(out, events):
    out.mark("event count").i32(len(events))
    for event in events:
        out.i32(event.position, event.kind).f64(event.holding_mv).text(event.comment)
        out.f64(1.0, *[0.5 if i == 42 else 0.0 for i in range(100)])


def _stimulation(out, spec, version):
    count = len(spec.segments) if spec.segment_count is None else spec.segment_count
    out.mark("segment count").i32(count)
    for segment in spec.segments:
        out.i32(segment.segment_class, 0).f64(segment.voltage_mv, segment.duration_ms, 1.0, 5.0, 1.0, 0.0)
        if segment.wave_points:
            out.mark("wave point count")
        out.i32(len(segment.wave_points), 0, 1, 2, 3)
        if version > 2:
            out.f64(*segment.wave_points)
    out.text(spec.name).f64(spec.sample_interval_ms, 3.0, 1.5).i32(spec.sweeps, 1).f64(0.0).text(b"NIL")
    out.f64(0.0).i32(4).f64(0.25, -100.0).i32(0, 16).f64(0.0).i32(18, 1, 1, 1, 22, 2, 0, 1, 0, 1, 0, 0, 0)
    for channel in range(16):
        out.i32(channel).raw(bytes([ord("A") + channel, channel]))
    out.f64(32.0).i32(33, 0, 1)


def _sweep(out, spec, number, version):
    if version < 2:
        out.i32(1 if spec.events is not None else 0)
        if spec.events is not None:
            _events(out, spec.events)
    out.stamp(2024, 5, 17, 9, 30, 15, 250 + number).i32(number, number, 1, 1 if spec.leak else 0)
    out.mark("label").text(spec.label)
    points = len(spec.samples[0]) if spec.points is None else spec.points
    out.mark("points").i32(points).mark("width").i32(spec.width).f64(12e-12, 1e-7, 1e7, 0.0, 0.0, 0.0, 4.0).i32(points, 8).f64(21.5)
    out.i32(*range(100, 118))
    for channel, samples in enumerate(spec.samples):
        out.pack("%dh" % len(samples), *samples)
        if spec.leak:
            out.pack("%dh" % len(spec.leak[channel]), *spec.leak[channel])


def _series(out, spec, version):
    if version >= 2:
        out.i32(1 if spec.events is not None else 0)
        if spec.events is not None:
            _events(out, spec.events)
    out.mark("channels").i32(spec.channels).mark("sweeps").i32(len(spec.sweeps))
    for number, sweep in enumerate(spec.sweeps, 1):
        _sweep(out, sweep, number, version)
    out.i32(1 if spec.stimulation else 0)
    if spec.stimulation:
        _stimulation(out, spec.stimulation, version)
    out.stamp(2023, 11, 30, 23, 58, 59, 999, second_minute=57)
    out.f64(3000.0, -0.065, -80.0, 1.5, 1.5e9, 2.5, 21.25, 3.5, 7.125, -1e-12)
    for a, b in zip(_fixed(spec.name1, 14), _fixed(spec.name2, 14)):
        out.raw(bytes([a, b]))
    for a, b in zip(_fixed(spec.unit1, 2), _fixed(spec.unit2, 2)):
        out.raw(bytes([a, b]))
    out.f64(*spec.scale_factors).i32(3, spec.mode).mark("comment").text(spec.comment).pack("f", spec.motor_um)
    out.i32(-9, *range(200, 218))


def build_file(version, series, width=2, first=b"first", second=b"", marks=None):
    """The file's bytes; marks, when given, receives the offset of the first field of each marked name."""
    out = Bytes().raw(b"Quarbel").i32(version, width).mark("series count").i32(len(series))
    for spec in series:
        _series(out, spec, version)
    out.stamp(2024, 2, 29, 8, 0, 0, 1).text(first).text(second).i32(5, *range(100))
    if marks is not None:
        marks.update(out.marks)
    return out.value()


def pulsed_series(**overrides):
    """Two 2-channel sweeps with leak blocks and a wave segment, every header field set."""
    spec = SeriesSpec(
        channels=2,
        sweeps=[SweepSpec([[0, 3, -6], [7, 32767, -32768]], leak=[[0, -3, 6], [-7, 1, 2]], label=b"first"),
                SweepSpec([[10, -1, 32767], [1, 2, 3]], leak=[[1, 1, 1], [2, 2, 2]], label="µ-pulse".encode())],
        stimulation=StimulationSpec(segments=[SegmentSpec(), SegmentSpec(segment_class=3, wave_points=[1.0, 2.5])]),
        name1=b"ABCDEFGHIJKLMNOP", name2=b"abc", unit1="µ".encode(), unit2=b"s",
        comment="first cell, 3 µm from the pipette".encode())
    for key, value in overrides.items():
        setattr(spec, key, value)
    return spec


def gap_free_series(version, **overrides):
    """A gap-free recording of two chunks whose events sit where the version keeps them."""
    events = [EventSpec(0), EventSpec(3, kind=2, comment=b"wash in"), EventSpec(5, holding_mv=-50.0)]
    sweeps = [SweepSpec([[1, 2, 3, 4]], label=b"drug; "), SweepSpec([[5, 6, 7, 8]])]
    if version < 2:
        sweeps[0].events, sweeps[1].events = events[:2], events[2:]
    spec = SeriesSpec(sweeps=sweeps, events=events if version >= 2 else None,
                      stimulation=StimulationSpec(name=b"Gap Free", sample_interval_ms=0.5,
                                                  segments=[SegmentSpec(duration_ms=2.0)], sweeps=1))
    for key, value in overrides.items():
        setattr(spec, key, value)
    return spec


def small_file(version=3, marks=None):
    """One of each record: a pulsed series with leak blocks and a gap-free series with events."""
    return build_file(version, [pulsed_series(), gap_free_series(version)], marks=marks)


def record(model, sequence, folder):
    """A pulsed series of the example stimulus file on the simulated cell, recorded by quarbel-tool."""
    if TOOL is None or EXAMPLES is None:
        raise RuntimeError("QUARBEL_TOOL and QUARBEL_EXAMPLES name the program and its examples; run through ctest")
    path = os.path.join(folder, "%s-%s.dat" % (model.split(".")[0], sequence))
    subprocess.run([TOOL, "simulate", "--model", os.path.join(EXAMPLES, model), "--stim",
                    os.path.join(EXAMPLES, "ExampleProtocols.stm"), "--settings",
                    os.path.join(EXAMPLES, "SimulatedCell.set"), "--sequence", sequence, "-o", path],
                   check=True, capture_output=True)
    return path


# ------------------------------------------------------------------ the program's reading and ours

@dataclass
class ProgramReading:
    read: bool
    reports: List[str]
    dump: str  # without the result and report lines


def program_reading(data, yes=False):
    """What the program's reader makes of the bytes (or of the file at a path)."""
    if DUMP is None:
        raise RuntimeError("QUARBEL_DUMP names the dump-data-file program; run the tests through ctest")
    if isinstance(data, (bytes, bytearray)):
        with tempfile.NamedTemporaryFile(suffix=".dat", delete=False) as stream:
            stream.write(data)
        try:
            return program_reading(stream.name, yes)
        finally:
            os.unlink(stream.name)
    command = [DUMP] + (["--yes"] if yes else []) + [os.fspath(data)]
    output = subprocess.run(command, check=True, capture_output=True).stdout.decode("latin-1")
    lines = output.splitlines()
    reports = [line[len("report "):] for line in lines if line.startswith("report ")]
    body = [line for line in lines if not line.startswith(("result ", "report "))]
    return ProgramReading(lines[0] == "result read", reports, _decoded_texts("\n".join(body) + "\n"))


def _decoded_texts(dump):
    """Variable texts compared as the Python reader decodes them."""
    return re.sub(r"(?<=t:)([0-9a-f]*)",
                  lambda match: decode_text(bytes.fromhex(match.group(1))).encode("utf-8").hex(), dump)


def _text(name, value):
    data = value.encode("utf-8") if isinstance(value, str) else bytes(value)
    return " %s=t:%s" % (name, data.hex())


def _fixed_bytes(name, value):
    return " %s=b:%s" % (name, value.hex())


def _ints(name, values):
    values = values.tolist() if hasattr(values, "tolist") else values
    return " %s=%s" % (name, ",".join(str(v) for v in values))


def _reals(name, values):
    return " %s=%s" % (name, ",".join("%.17g" % v for v in values))


def _stamp(name, t):
    return " %s=%d-%d-%d/%d %d:%d:%d.%d" % (name, t.year, t.month, t.day, t.day_of_week, t.hour, t.minute,
                                           t.second, t.milliseconds)


def _events_dump(owner, events):
    return "".join("%s-event position=%d kind=%d holding=%.17g%s spare=%.17g%s\n" % (
        owner, e.position, e.kind, e.holding_potential_mv, _text("comment", e.comment), e.spare_double,
        _reals("spares", e.spare_doubles)) for e in events)


def _stimulation_dump(s):
    line = ("stimulation%s interval=%.17g reserved_time=%.17g sweep_interval=%.17g sweeps=%d repeats=%d "
            "repeat_wait=%.17g%s link_wait=%.17g leaks=%d leak_size=%.17g leak_holding=%.17g leak_alternate=%d "
            "reserved16=%d leak_delay=%.17g reserved18=%d relevant_x=%d relevant_y=%d write_enable=%d reserved22=%d "
            "second_relevant_y=%d%s absolute=%d%s entries=%s reserved32=%.17g reserved33=%d alternative_output=%d "
            "wait_first=%d\n") % (
        _text("name", s.name), s.sample_interval_ms, s.reserved_time, s.sweep_interval_s, s.number_of_sweeps,
        s.number_of_repeats, s.repeat_wait_s, _text("linked", s.linked_sequence), s.link_wait_s, s.number_of_leaks,
        s.leak_size, s.leak_holding_mv, s.leak_alternate, s.reserved_int16, s.leak_delay_s, s.reserved_int18,
        s.relevant_x_segment, s.relevant_y_segment, s.write_enable, s.reserved_int22, s.second_relevant_y_segment,
        _ints("reserved24", s.reserved_ints24), s.absolute_voltages, _ints("reserved28", s.reserved_ints28),
        "".join("%d/%d/%d," % (e.number, e.first, e.second) for e in s.channel_entries), s.reserved_double32,
        s.reserved_int33, s.use_alternative_output, s.wait_before_first_sweep)
    for g in s.segments:
        line += "segment class=%d at_holding=%d%s%s%s\n" % (
            g.segment_class, g.at_holding,
            _reals("values", [g.voltage_mv, g.duration_ms, g.v_factor, g.delta_v_mv, g.t_factor, g.delta_t_ms]),
            _ints("reserved", g.reserved), _reals("wave", g.wave_points))
    return line


def python_dump(data_file):
    """The Python reading in dump-data-file's form."""
    f = data_file
    out = ["file width=%d series=%d%s%s%s spare=%d%s\n" % (
        f.sample_width, len(f.series), _stamp("created", f.creation_time), _text("first", f.first_text),
        _text("second", f.second_text), f.spare_int, _ints("spares", f.spare_ints))]
    for s in f.series:
        out.append("series gap_free=%d channels=%d sweeps=%d%s%s%s%s%s%s%s averaging=%d mode=%d%s motor=%.9g "
                   "reserved=%d%s\n" % (
                       s.gap_free, s.number_of_channels, len(s.sweeps), _stamp("stamp", s.time_stamp),
                       _reals("readings", [s.bandwidth_hz, s.voltage_reading, s.holding_potential_mv,
                                           s.reserved_double1, s.resistance_reading_ohm, s.reserved_double2,
                                           s.temperature_c, s.reserved_double3, s.user_param1, s.user_param2]),
                       _fixed_bytes("name1", s.user_param1_name_bytes), _fixed_bytes("name2", s.user_param2_name_bytes),
                       _fixed_bytes("unit1", s.user_param1_unit_bytes), _fixed_bytes("unit2", s.user_param2_unit_bytes),
                       _reals("scale", s.scale_factors), s.averaging_count, s.recording_mode,
                       _text("comment", s.comment), s.motor_position_um, s.reserved_int,
                       _ints("reserved_ints", s.reserved_ints)))
        out.append(_events_dump("series", s.gap_free_events))
        for w in s.sweeps:
            out.append("sweep gap_free=%d%s number=%d copy=%d repetitions=%d leak=%d%s points=%d channels=%d "
                       "width=%d%s%s analysed=%d reserved=%d temperature=%.17g%s\n" % (
                           w.gap_free, _stamp("stamp", w.time_stamp), w.sweep_number, w.sweep_number_copy,
                           w.repetitions, w.leak_flag, _text("label", w.label), w.number_of_points,
                           w.number_of_channels, w.sample_width, _reals("readings", [w.cm_f, w.conductance_s, w.rs_ohm]),
                           _reals("reserved_doubles", w.reserved_doubles), w.analysed_points, w.reserved_int,
                           w.temperature_c, _ints("reserved_ints", w.reserved_ints)))
            out.append(_events_dump("sweep", w.gap_free_events))
            for channel in range(w.number_of_channels):
                out.append("data %d%s\n" % (channel, _ints("samples", w.raw(channel))))
                if w.has_leak:
                    out.append("leak %d%s\n" % (channel, _ints("samples", w.raw_leak(channel))))
        if s.stimulation is not None:
            out.append(_stimulation_dump(s.stimulation))
    return "".join(out)


NON_FATAL_ALERTS = ("Alert: Data points < 1", "Alert: stim not present")


def assert_same_outcome(test, data, yes=False):
    """The Python reader reads what the program reads, the same way, and refuses what it refuses with the same
    message."""
    program = program_reading(data, yes)
    confirm = (lambda text: True) if yes else None
    if program.read:
        test.assertEqual(python_dump(quarbel.read(data, confirm=confirm)), program.dump)
        return None
    with test.assertRaises(quarbel.DataFileError) as caught:
        quarbel.read(data, confirm=confirm)
    fatal = [report for report in program.reports if report not in NON_FATAL_ALERTS]
    expected = fatal[-1].split(": ", 1)[1].replace("\\r\\n", "\r\n") if fatal else None
    test.assertEqual(caught.exception.alert, expected, str(caught.exception))
    return caught.exception
