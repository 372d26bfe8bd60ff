"""Reads the data files of Quarbel (".dat") into plain Python objects with numpy sample arrays.

    import quarbel
    data = quarbel.read("cell.dat")
    sweep = data.series[0].sweeps[0]
    current = sweep.data(0)      # float64, in data.series[0].units[0]
    counts = sweep.raw(0)        # the stored int16 counts

to_neo() turns a file into neo objects when neo is installed.
"""

from .reader import FORMAT_VERSION, DataFileError, read
from .records import (
    ChannelEntry, DataFile, GapFreeParams, QrSeries, QrStimSegment, QrStimulation, RecordingMode, Sweep, TimeStamp,
    default_units, recording_mode_name)
from .neo_conversion import to_neo

__all__ = [
    "FORMAT_VERSION", "DataFileError", "read", "to_neo", "ChannelEntry", "DataFile", "GapFreeParams", "QrSeries",
    "QrStimSegment", "QrStimulation", "RecordingMode", "Sweep", "TimeStamp", "default_units", "recording_mode_name",
]
