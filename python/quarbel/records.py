"""The records of a data file as plain objects. Samples stay raw 16-bit counts as stored; the physical value of
a sample is its count times the series' ScaleFactor of its channel."""

import datetime as _datetime
import enum
from dataclasses import dataclass, field
from typing import List, Optional, Tuple

import numpy as np

from ._text import decode_fixed_text

MAX_CHANNELS = 16


class RecordingMode(enum.IntEnum):
    INSIDE_OUT = 0
    ON_CELL = 1
    OUTSIDE_OUT = 2
    WHOLE_CELL = 3
    VOLTAGE_CLAMP = 4


_RECORDING_MODE_NAMES = ("inside-out", "on-cell", "outside-out", "whole-cell", "voltage-clamp")


def recording_mode_name(mode):
    """"inside-out", "on-cell", "outside-out", "whole-cell", "voltage-clamp"; empty for other values."""
    return _RECORDING_MODE_NAMES[mode] if 0 <= mode < len(_RECORDING_MODE_NAMES) else ""


def default_units(channels):
    """The units the program's own exports give channels: the current of channel 0 in A, the others in V. The
    data file does not store them."""
    return ["A"] + ["V"] * (channels - 1)


def _fixed_text(attribute):
    """The text of a zero-padded field, decoded."""
    return property(lambda self: decode_fixed_text(getattr(self, attribute)))


@dataclass(frozen=True, slots=True)
class TimeStamp:
    """The system time (UTC) of a series, sweep or file as stored; fields may hold any 16-bit value."""

    year: int = 0
    month: int = 0
    day_of_week: int = 0  # 0 = Sunday
    day: int = 0
    hour: int = 0
    minute: int = 0
    second: int = 0
    milliseconds: int = 0

    def to_datetime(self):
        """The time as an aware UTC datetime; ValueError when the fields are no valid date."""
        return _datetime.datetime(
            self.year, self.month, self.day, self.hour, self.minute, self.second, self.milliseconds * 1000,
            tzinfo=_datetime.timezone.utc)


@dataclass(slots=True)
class GapFreeParams:
    """One event of a gap-free recording: a holding-potential record (kind 0) or a comment (kind 2)."""

    HOLDING_POTENTIAL = 0
    COMMENT = 2

    position: int = 0  # sample index from the recording start
    kind: int = HOLDING_POTENTIAL
    holding_potential_mv: float = 0.0
    comment: str = ""
    spare_double: float = 1.0
    spare_doubles: np.ndarray = field(default_factory=lambda: np.zeros(100))


@dataclass(slots=True)
class QrStimSegment:
    segment_class: int = 0
    at_holding: int = 0
    voltage_mv: float = 0.0
    duration_ms: float = 0.0
    v_factor: float = 0.0  # also the sine amplitude
    delta_v_mv: float = 0.0
    t_factor: float = 0.0  # also the sine frequency in Hz
    delta_t_ms: float = 0.0
    reserved: Tuple[int, ...] = (0, 0, 0, 0)
    wave_points: np.ndarray = field(default_factory=lambda: np.empty(0))  # stored from format version 3 on


@dataclass(slots=True)
class ChannelEntry:
    number: int = 0
    first: int = ord("A")
    second: int = 0


@dataclass(slots=True)
class QrStimulation:
    """The protocol a series was recorded with. Voltages in mV, durations and the sample interval in ms, waits
    and intervals in s."""

    segments: List[QrStimSegment] = field(default_factory=list)
    name: str = ""
    sample_interval_ms: float = 0.0
    reserved_time: float = 0.0
    sweep_interval_s: float = 0.0
    number_of_sweeps: int = 0
    number_of_repeats: int = 0
    repeat_wait_s: float = 0.0
    linked_sequence: str = ""
    link_wait_s: float = 0.0
    number_of_leaks: int = 0
    leak_size: float = 0.0
    leak_holding_mv: float = 0.0
    leak_alternate: int = 0
    reserved_int16: int = 0
    leak_delay_s: float = 0.0
    reserved_int18: int = 0
    relevant_x_segment: int = 0
    relevant_y_segment: int = 0
    write_enable: int = 0
    reserved_int22: int = 0
    second_relevant_y_segment: int = 0
    reserved_ints24: Tuple[int, ...] = (0, 0, 0)
    absolute_voltages: int = 0
    reserved_ints28: Tuple[int, ...] = (0, 0, 0)
    channel_entries: List[ChannelEntry] = field(default_factory=list)
    reserved_double32: float = 0.0
    reserved_int33: int = 0
    use_alternative_output: int = 0
    wait_before_first_sweep: int = 0


@dataclass(slots=True)
class Sweep:
    """One sweep: per channel its raw samples and, with the leak flag, the leak-pulse response."""

    gap_free: int = 0  # only in files of format version 0 or 1, which kept the events per sweep
    gap_free_events: List[GapFreeParams] = field(default_factory=list)
    time_stamp: TimeStamp = TimeStamp()
    sweep_number: int = 0
    sweep_number_copy: int = 0
    repetitions: int = 1
    leak_flag: int = 0
    label: str = ""
    number_of_points: int = 0  # per channel
    number_of_channels: int = 1  # the series' NumberOfChannels
    sample_width: int = 2
    cm_f: float = 0.0
    conductance_s: float = 0.0
    rs_ohm: float = 0.0
    reserved_doubles: Tuple[float, ...] = (0.0,) * 4
    analysed_points: int = 0
    reserved_int: int = 0
    temperature_c: float = 0.0
    reserved_ints: Tuple[int, ...] = (0,) * 18
    raw_data: List[np.ndarray] = field(default_factory=list)  # per channel, int16 counts
    raw_leak_data: List[np.ndarray] = field(default_factory=list)  # per channel when the leak flag is set
    scale_factors: Tuple[float, ...] = (1.0,) * MAX_CHANNELS  # the series'
    units: List[str] = field(default_factory=lambda: ["A"])  # the series'
    sample_interval_s: Optional[float] = None  # the series'

    @property
    def has_leak(self):
        return self.leak_flag != 0

    def raw(self, channel=0):
        """The stored counts of a channel (read-only int16 array)."""
        return self.raw_data[channel]

    def raw_leak(self, channel=0):
        if not self.has_leak:
            raise ValueError("sweep %d has no leak samples" % self.sweep_number)
        return self.raw_leak_data[channel]

    def data(self, channel=0):
        """The samples of a channel in its physical unit (self.units[channel]) as float64."""
        return self.raw_data[channel] * self.scale_factors[channel]

    def leak(self, channel=0):
        return self.raw_leak(channel) * self.scale_factors[channel]

    def times(self):
        """Sample times in s from the sweep start; ValueError when the series has no sample interval."""
        if self.sample_interval_s is None:
            raise ValueError("the series has no stimulation and so no sample interval")
        return np.arange(self.number_of_points) * self.sample_interval_s

    def sweep_bytes(self):
        """Sample width x channels x points; leak blocks are not counted."""
        return self.sample_width * self.number_of_channels * self.number_of_points


@dataclass(slots=True)
class QrSeries:
    """One recorded series: its sweeps, the protocol it was recorded with, the readings taken at its start and,
    for a gap-free recording, the event list."""

    gap_free: int = 0
    gap_free_events: List[GapFreeParams] = field(default_factory=list)  # when gap_free is 1
    number_of_channels: int = 1
    sweeps: List[Sweep] = field(default_factory=list)
    stimulation: Optional[QrStimulation] = None
    time_stamp: TimeStamp = TimeStamp()
    bandwidth_hz: float = 0.0
    voltage_reading: float = 0.0
    holding_potential_mv: float = 0.0
    reserved_double1: float = 0.0
    resistance_reading_ohm: float = 0.0
    reserved_double2: float = 0.0
    temperature_c: float = 0.0
    reserved_double3: float = 0.0
    user_param1: float = 0.0
    user_param2: float = 0.0
    user_param1_name_bytes: bytes = bytes(14)
    user_param2_name_bytes: bytes = bytes(14)
    user_param1_unit_bytes: bytes = bytes(2)
    user_param2_unit_bytes: bytes = bytes(2)
    recording_mode: int = RecordingMode.INSIDE_OUT
    comment: str = ""
    scale_factors: Tuple[float, ...] = (1.0,) * MAX_CHANNELS
    averaging_count: int = 1
    motor_position_um: float = 0.0
    reserved_int: int = 0
    reserved_ints: Tuple[int, ...] = (0,) * 18
    units: List[str] = field(default_factory=lambda: ["A"])  # per recorded channel; not stored in the file

    user_param1_name = _fixed_text("user_param1_name_bytes")
    user_param2_name = _fixed_text("user_param2_name_bytes")
    user_param1_unit = _fixed_text("user_param1_unit_bytes")
    user_param2_unit = _fixed_text("user_param2_unit_bytes")

    @property
    def recording_mode_name(self):
        return recording_mode_name(self.recording_mode)

    @property
    def is_gap_free(self):
        """A gap-free recording; files of format version 0 and 1 mark its sweeps instead of the series."""
        return self.gap_free == 1 or any(sweep.gap_free == 1 for sweep in self.sweeps)

    def events(self):
        """The gap-free events, wherever the file's version keeps them, as the program saves them again."""
        events = list(self.gap_free_events) if self.gap_free == 1 else []
        for sweep in self.sweeps:
            if sweep.gap_free == 1:
                events += sweep.gap_free_events
        return events

    @property
    def sample_interval_s(self):
        """The protocol's sample interval in s, or None for a series stored without its protocol."""
        return None if self.stimulation is None else self.stimulation.sample_interval_ms / 1000.0

    def data_bytes(self):
        return sum(sweep.sweep_bytes() for sweep in self.sweeps)


@dataclass(slots=True)
class DataFile:
    """Everything one data file holds."""

    format_version: int = 3  # the version the file was written in
    sample_width: int = 2
    series: List[QrSeries] = field(default_factory=list)
    creation_time: TimeStamp = TimeStamp()
    first_text: str = ""
    second_text: str = ""
    spare_int: int = 0
    spare_ints: Tuple[int, ...] = (0,) * 100
    # What the program would have shown in an alert box without failing the read ("stim not present",
    # "Data points < 1"), each behind the record it concerns.
    alerts: List[str] = field(default_factory=list)

    def data_bytes(self):
        """The bytes of all data blocks (leak blocks not counted)."""
        return sum(series.data_bytes() for series in self.series)
