"""Reads a data file of format version 0 to 3, field by field, as the program itself does: every count and
length is checked against the bytes left before anything is allocated, and the first damaged field raises
DataFileError naming the record and the byte offset."""

import mmap
import os
import struct

import numpy as np

from ._text import decode_text
from .records import (
    MAX_CHANNELS, ChannelEntry, DataFile, GapFreeParams, QrSeries, QrStimSegment, QrStimulation, Sweep, TimeStamp,
    default_units)

MAGIC = b"Quarbel"
FORMAT_VERSION = 3  # the newest version; 0 to 3 are read
SHORTEST_FILE = 10
MAX_TEXT_BYTES = 1 << 24  # the program refuses longer texts
SAMPLE_BYTES = 2

_I32 = struct.Struct("<i")
_F32 = struct.Struct("<f")
_F64 = struct.Struct("<d")
_STAMP = struct.Struct("<9H")
_SWEEP_NUMBERS = struct.Struct("<4i")  # sweep number, its copy, repetitions, leak flag
_SWEEP_READINGS = struct.Struct("<i7dii d18i")  # sample width to reserved integers
_EVENT_HEAD = struct.Struct("<iid")
_SEGMENT = struct.Struct("<ii6di4i")
_CHANNEL_ENTRY = struct.Struct("<iBB")
_PROTOCOL_MIDDLE = struct.Struct("<di2d2idi5i3ii3i")  # link wait to the reserved integers before the entries
_PROTOCOL_END = struct.Struct("<d3i")
_SERIES_READINGS = struct.Struct("<10d")
_SCALE_FACTORS = struct.Struct("<16d")
_SERIES_MODES = struct.Struct("<ii")  # averaging count, RecordingMode
_SERIES_TAIL = struct.Struct("<fi18i")
_FILE_TAIL = struct.Struct("<i100i")
_SAMPLE = np.dtype("<i2")
_DOUBLE = np.dtype("<f8")


class DataFileError(ValueError):
    """A data file that cannot be read. record names the record ("series 2, sweep 5"), offset the byte where
    the damaged field starts, alert the message the program itself shows for it (or None), and partial the
    DataFile with the series read completely before the damage."""

    def __init__(self, record, offset, reason, alert=None, partial=None):
        detail = "%s (%s)" % (alert, reason) if alert and reason else alert or reason
        super().__init__("%s at offset %d: %s" % (record, offset, detail))
        self.record = record
        self.offset = offset
        self.reason = reason
        self.alert = alert
        self.partial = partial


class _Cursor:
    """Little-endian fields one after the other from a buffer; a field beyond its end raises."""

    def __init__(self, buffer):
        self.buffer = buffer
        self.size = len(buffer)
        self.position = 0
        self.record = "file header"

    def remaining(self):
        return self.size - self.position

    def fail(self, reason, alert=None, offset=None):
        raise DataFileError(self.record, self.position if offset is None else offset, reason, alert)

    def unpack(self, layout, what):
        if layout.size > self.remaining():
            self.fail("%s incomplete: %d bytes needed, %d left" % (what, layout.size, self.remaining()))
        values = layout.unpack_from(self.buffer, self.position)
        self.position += layout.size
        return values

    def i32(self, what):
        return self.unpack(_I32, what)[0]

    def f64(self, what):
        return self.unpack(_F64, what)[0]

    def raw_bytes(self, count, what):
        if count > self.remaining():
            self.fail("%s incomplete: %d bytes needed, %d left" % (what, count, self.remaining()))
        data = bytes(self.buffer[self.position:self.position + count])
        self.position += count
        return data

    def text(self, what):
        start = self.position
        length = self.i32(what + " length")
        if length < 1:
            return ""
        if length > MAX_TEXT_BYTES or length > self.remaining():
            self.fail("%s of %d bytes, %d left" % (what, length, self.remaining()), offset=start)
        return decode_text(self.raw_bytes(length, what))

    def time_stamp(self, what):
        day, day_of_week, hour, milliseconds, _, minute, month, second, year = self.unpack(_STAMP, what)
        return TimeStamp(year, month, day_of_week, day, hour, minute, second, milliseconds)

    def array(self, dtype, count, what, alert):
        """count values of dtype, viewed in the buffer without a copy."""
        byte_count = count * dtype.itemsize
        if byte_count > self.remaining():
            self.fail("%s of %d bytes, %d left" % (what, byte_count, self.remaining()), alert)
        if count == 0:
            return np.empty(0, dtype)
        values = np.frombuffer(self.buffer, dtype, count, self.position)
        self.position += byte_count
        return values


def _read_events(cursor, owner):
    count = cursor.i32("number of event records")
    events = []
    # Each record takes at least 828 bytes, so a huge count ends at the end of the file.
    while len(events) < count:
        cursor.record = "%s, gap-free event %d" % (owner, len(events) + 1)
        event = GapFreeParams()
        event.position, event.kind, event.holding_potential_mv = cursor.unpack(_EVENT_HEAD, "event record")
        event.comment = cursor.text("comment")
        event.spare_double = cursor.f64("event record")
        event.spare_doubles = cursor.array(_DOUBLE, 100, "event record", None)
        events.append(event)
    cursor.record = owner
    return events


def _checked(cursor, key, value, low, high, value_text, confirm, offset):
    """A protocol value outside its range is put to confirm, as the program asks the user."""
    if low <= value <= high:
        return
    question = ("Warning: Parameter " + key + "has a value of " + value_text + " - This seems to be incorrect"
                "\r\n Do you want to continue anyway to load this setting file?")
    if confirm is None or not confirm(question):
        cursor.fail("%s %s refused" % (key, value_text), question, offset)


def _checked_i32(cursor, key, low, high, confirm):
    offset = cursor.position
    value = cursor.i32(key)
    _checked(cursor, key, value, low, high, str(value), confirm, offset)
    return value


def _checked_f64(cursor, key, low, high, confirm):
    offset = cursor.position
    value = cursor.f64(key)
    _checked(cursor, key, value, low, high, "%.8g" % value, confirm, offset)
    return value


def _read_segment(cursor, version):
    values = cursor.unpack(_SEGMENT, "segment record")
    segment = QrStimSegment(*values[:8])
    count = values[8]
    segment.reserved = values[9:]
    # Wave points are stored from version 3 on; older records carry a count but no points.
    if version > 2 and count > 0:
        segment.wave_points = cursor.array(_DOUBLE, count, "%d wave points" % count, None)
    return segment


def _read_stimulation(cursor, version, confirm, owner):
    cursor.record = owner + ", stimulation"
    stimulation = QrStimulation()
    count = _checked_i32(cursor, "NumberOfSegments", -1, 10000, confirm)
    while len(stimulation.segments) < count:
        cursor.record = "%s, stimulation, segment %d" % (owner, len(stimulation.segments) + 1)
        try:
            stimulation.segments.append(_read_segment(cursor, version))
        except DataFileError as error:
            cursor.fail(error.reason, "ERROR IN STIMSEGEMNTS in QrStimulation::ReadFromFile", error.offset)
    cursor.record = owner + ", stimulation"
    if len(stimulation.segments) != count:
        cursor.fail("%d segments" % count, "ERROR IN STIMSEGEMNTS in QrStimulation::ReadFromFile")

    s = stimulation
    s.name = cursor.text("name")
    s.sample_interval_ms = _checked_f64(cursor, "SampleInterval", 0.0, 100000.0, confirm)
    s.reserved_time = cursor.f64("reserved time")
    s.sweep_interval_s = cursor.f64("sweep interval")
    s.number_of_sweeps = _checked_i32(cursor, "NumberSweeps", 0, 100000, confirm)
    s.number_of_repeats = _checked_i32(cursor, "NumberRepeats", 0, 100000, confirm)
    s.repeat_wait_s = _checked_f64(cursor, "RepeatWait", 0.0, 10000.0, confirm)
    s.linked_sequence = cursor.text("linked sequence")
    (s.link_wait_s, s.number_of_leaks, s.leak_size, s.leak_holding_mv, s.leak_alternate, s.reserved_int16,
     s.leak_delay_s, s.reserved_int18, s.relevant_x_segment, s.relevant_y_segment, s.write_enable, s.reserved_int22,
     s.second_relevant_y_segment, *rest) = cursor.unpack(_PROTOCOL_MIDDLE, "protocol record")
    s.reserved_ints24 = tuple(rest[0:3])
    s.absolute_voltages = rest[3]
    s.reserved_ints28 = tuple(rest[4:7])
    s.channel_entries = [ChannelEntry(*cursor.unpack(_CHANNEL_ENTRY, "channel entries")) for _ in range(16)]
    s.reserved_double32, s.reserved_int33, s.use_alternative_output, s.wait_before_first_sweep = cursor.unpack(
        _PROTOCOL_END, "protocol record")
    return stimulation


def _read_sweep(cursor, version, channels, owner, alerts):
    sweep = Sweep(number_of_channels=channels)
    if version < 2:
        sweep.gap_free = cursor.i32("gap-free flag")
        if sweep.gap_free == 1:
            sweep.gap_free_events = _read_events(cursor, owner)
    sweep.time_stamp = cursor.time_stamp("time stamp")
    sweep.sweep_number, sweep.sweep_number_copy, sweep.repetitions, sweep.leak_flag = cursor.unpack(
        _SWEEP_NUMBERS, "sweep numbers")
    sweep.label = cursor.text("label")
    points = sweep.number_of_points = cursor.i32("number of points")
    if points < 1:
        alerts.append("%s: Data points < 1" % owner)
    readings = cursor.unpack(_SWEEP_READINGS, "sweep readings")
    sweep.sample_width = width = readings[0]
    sweep.cm_f, sweep.conductance_s, sweep.rs_ohm = readings[1:4]
    sweep.reserved_doubles = readings[4:8]
    sweep.analysed_points, sweep.reserved_int, sweep.temperature_c = readings[8:11]
    sweep.reserved_ints = readings[11:]

    # Samples are 16-bit; a negative count or another width cannot be held.
    if not (points == 0 or (points > 0 and width == SAMPLE_BYTES)):
        cursor.fail("%d points of %d bytes" % (points, width), "could not allocate data while reading file")
    for channel in range(channels):
        sweep.raw_data.append(cursor.array(_SAMPLE, points, "channel %d data block" % channel, "could not read data"))
        if sweep.leak_flag != 0:
            sweep.raw_leak_data.append(
                cursor.array(_SAMPLE, points, "channel %d leak block" % channel, "could not read data"))
    return sweep


def _read_series(cursor, version, confirm, units, owner, alerts):
    cursor.record = owner
    series = QrSeries()
    if version >= 2:
        series.gap_free = cursor.i32("gap-free flag")
        if series.gap_free == 1:
            series.gap_free_events = _read_events(cursor, owner)
    channels = cursor.i32("NumberOfChannels")
    if channels < 1:
        cursor.fail("%d channels" % channels, "NumberOfChannels <1 in QrSeries::ReadFromFile", cursor.position - 4)
    if channels > MAX_CHANNELS:
        cursor.fail("%d channels" % channels, "NumberOfChannels >16 in QrSeries::ReadFromFile", cursor.position - 4)
    series.number_of_channels = channels
    sweep_count = cursor.i32("number of sweeps")
    if sweep_count < 1:
        cursor.fail("%d sweeps" % sweep_count, "Number of sweeps <1 in QrSeries::ReadFromFile", cursor.position - 4)
    # Each sweep record takes at least 190 bytes, so a huge count ends at the end of the file.
    while len(series.sweeps) < sweep_count:
        sweep_owner = "%s, sweep %d" % (owner, len(series.sweeps) + 1)
        cursor.record = sweep_owner
        series.sweeps.append(_read_sweep(cursor, version, channels, sweep_owner, alerts))
    cursor.record = owner
    if cursor.i32("stimulation flag") != 0:
        series.stimulation = _read_stimulation(cursor, version, confirm, owner)
    else:
        alerts.append("%s: stim not present" % owner)

    cursor.record = owner
    s = series
    s.time_stamp = cursor.time_stamp("time stamp")
    (s.bandwidth_hz, s.voltage_reading, s.holding_potential_mv, s.reserved_double1, s.resistance_reading_ohm,
     s.reserved_double2, s.temperature_c, s.reserved_double3, s.user_param1, s.user_param2) = cursor.unpack(
        _SERIES_READINGS, "series readings")
    names = cursor.raw_bytes(28, "user parameter names")  # byte i of name 1, then byte i of name 2
    s.user_param1_name_bytes, s.user_param2_name_bytes = names[0::2], names[1::2]
    unit_bytes = cursor.raw_bytes(4, "user parameter units")
    s.user_param1_unit_bytes, s.user_param2_unit_bytes = unit_bytes[0::2], unit_bytes[1::2]
    s.scale_factors = cursor.unpack(_SCALE_FACTORS, "scale factors")
    s.averaging_count, s.recording_mode = cursor.unpack(_SERIES_MODES, "series header")
    s.comment = cursor.text("comment")
    s.motor_position_um, s.reserved_int, *reserved = cursor.unpack(_SERIES_TAIL, "series header")
    s.reserved_ints = tuple(reserved)

    s.units = _channel_units(units, channels)
    for sweep in s.sweeps:
        sweep.scale_factors = s.scale_factors
        sweep.units = s.units
        sweep.sample_interval_s = s.sample_interval_s
    return series


def _channel_units(units, channels):
    chosen = default_units(channels)
    if units is not None:
        given = list(units)[:channels]
        chosen[:len(given)] = given
    return chosen


def _read_buffer(buffer, confirm, units):
    cursor = _Cursor(buffer)
    result = DataFile()
    try:
        if cursor.size < SHORTEST_FILE:
            cursor.fail("not a data file: %d bytes, fewer than %d" % (cursor.size, SHORTEST_FILE))
        if bytes(buffer[:len(MAGIC)]) != MAGIC:
            cursor.fail("not a data file: it does not begin with \"Quarbel\"")
        cursor.position = len(MAGIC)
        version = result.format_version = cursor.i32("format version")
        result.sample_width = cursor.i32("sample width")
        # A version this reader does not know would be read with the wrong layout.
        if not 0 <= version <= FORMAT_VERSION:
            cursor.fail("format version %d, not one of 0 to %d" % (version, FORMAT_VERSION), offset=len(MAGIC))
        count = cursor.i32("number of series")
        if count < 0:
            cursor.fail("%d series" % count, "no of series < 0", cursor.position - 4)
        # Each series record takes more than 500 bytes, so a huge count ends at the end of the file.
        while len(result.series) < count:
            owner = "series %d" % (len(result.series) + 1)
            result.series.append(_read_series(cursor, version, confirm, units, owner, result.alerts))
        cursor.record = "file trailer"
        result.creation_time = cursor.time_stamp("creation time")
        result.first_text = cursor.text("first text")
        result.second_text = cursor.text("second text")
        result.spare_int, *spare = cursor.unpack(_FILE_TAIL, "spare integers")
        result.spare_ints = tuple(spare)
    except DataFileError as error:
        error.partial = result
        raise
    return result


def _file_buffer(path, memory_map):
    with open(path, "rb") as stream:
        size = os.fstat(stream.fileno()).st_size
        if memory_map and size > 0:
            return mmap.mmap(stream.fileno(), 0, access=mmap.ACCESS_READ)
        # The whole file in one bulk read into memory that is not cleared first; the sample arrays are views.
        view = memoryview(np.empty(size, np.uint8))
        filled = 0
        while filled < size:
            got = stream.readinto(view[filled:])
            if not got:
                break
            filled += got
        return view[:filled].toreadonly()


def read(source, *, memory_map=False, units=None, confirm=None):
    """Reads a whole data file.

    source: a path, or the file's bytes (bytes, bytearray, memoryview).
    memory_map: map the file instead of reading it into memory; the sample arrays then read from the file as
        they are used (the file must stay unchanged while they are in use).
    units: the physical unit of each channel ("A", "V"), which the file does not store; by default channel 0 is
        a current in A and the others are voltages in V, as the program's exports assume.
    confirm: called with the program's "Please confirm" question when a protocol value lies outside its usual
        range; reading goes on when it returns True. Without it such a file is refused, as the headless
        program refuses it.

    Raises DataFileError (a ValueError) naming the damaged record and its byte offset.
    """
    if isinstance(source, (bytes, bytearray, memoryview)):
        buffer = memoryview(source).cast("B").toreadonly()
        name = None
    else:
        buffer = _file_buffer(source, memory_map)
        name = os.fspath(source)
    try:
        return _read_buffer(buffer, confirm, units)
    except DataFileError as error:
        if name is not None:
            error.args = ("%s: %s" % (name, error.args[0]),)
        raise
