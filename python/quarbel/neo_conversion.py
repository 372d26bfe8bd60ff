"""neo objects from a data file: one Segment per sweep, one AnalogSignal per channel."""

import bisect
import os

import numpy as np

from .records import DataFile

# A series stored without its protocol has no sample interval; the program's exports then take 1 ms.
FALLBACK_SAMPLE_INTERVAL_S = 1e-3


def _neo_modules():
    try:
        import neo
        import quantities
    except ImportError as error:
        raise ImportError("to_neo needs the neo package (Debian: python3-neo): %s" % error) from error
    return neo, quantities


def _datetime_or_none(stamp):
    try:
        return stamp.to_datetime()
    except ValueError:
        return None


def _event_label(event):
    if event.kind == event.COMMENT:
        return event.comment
    return "holding %g mV" % event.holding_potential_mv


def _add_events(neo, pq, segments, starts, events, interval_s, owner):
    """Events counted in samples from the recording start, each in the segment (sweep) that holds its sample."""
    chosen = {}
    for event in events:
        index = max(0, bisect.bisect_right(starts, event.position) - 1)
        chosen.setdefault(index, []).append(event)
    for index, held in sorted(chosen.items()):
        segments[index].events.append(neo.Event(
            times=np.array([event.position * interval_s for event in held]) * pq.s,
            labels=np.array([_event_label(event) for event in held], dtype="U"),
            name="%s gap-free events" % owner,
            array_annotations={"kind": np.array([event.kind for event in held])}))


def to_neo(source, *, series=None, include_leak=False, **read_options):
    """A neo Block of a data file (a DataFile, or a path read with quarbel.read and read_options).

    Every sweep becomes a Segment holding one AnalogSignal per channel (in the series' units, sampled at the
    protocol's sample interval); with include_leak the leak responses follow as further signals named
    "channel N leak". series picks one series by index; by default all series are converted, and each gets a
    Group holding its signals. Gap-free events become neo Events of the segment they fall in; the sweeps of a
    gap-free series follow each other in time.
    """
    neo, pq = _neo_modules()
    if isinstance(source, DataFile):
        data_file, origin = source, None
    else:
        from .reader import read

        data_file, origin = read(source, **read_options), os.fspath(source)
    chosen = range(len(data_file.series)) if series is None else [series]

    block = neo.Block(name=os.path.basename(origin) if origin else None, file_origin=origin,
                      rec_datetime=_datetime_or_none(data_file.creation_time),
                      format_version=data_file.format_version)
    for series_index in chosen:
        item = data_file.series[series_index]
        owner = "series %d" % (series_index + 1)
        interval_s = item.sample_interval_s or FALLBACK_SAMPLE_INTERVAL_S
        group = neo.Group(name=owner, series_index=series_index,
                          protocol=item.stimulation.name if item.stimulation else "", gap_free=item.is_gap_free,
                          comment=item.comment)
        segments, starts, start = [], [], 0
        for sweep_index, sweep in enumerate(item.sweeps):
            t_start = start * interval_s if item.is_gap_free else 0.0
            segment = neo.Segment(name="%s sweep %d" % (owner, sweep_index + 1), index=len(block.segments),
                                  rec_datetime=_datetime_or_none(sweep.time_stamp), series_index=series_index,
                                  sweep_index=sweep_index, sweep_number=sweep.sweep_number, label=sweep.label)
            signals = [(channel, "channel %d" % channel, sweep.data(channel)) for channel in range(len(sweep.raw_data))]
            if include_leak and sweep.has_leak:
                signals += [(channel, "channel %d leak" % channel, sweep.leak(channel))
                            for channel in range(len(sweep.raw_leak_data))]
            for channel, name, values in signals:
                signal = neo.AnalogSignal(values.reshape(-1, 1), units=item.units[channel],
                                          sampling_period=interval_s * pq.s, t_start=t_start * pq.s, name=name,
                                          channel_index=channel, scale_factor=item.scale_factors[channel])
                segment.analogsignals.append(signal)
                group.analogsignals.append(signal)
            segments.append(segment)
            block.segments.append(segment)
            starts.append(start)
            start += sweep.number_of_points
        if item.is_gap_free and segments:
            _add_events(neo, pq, segments, starts, item.events(), interval_s, owner)
        block.groups.append(group)
    block.create_relationship()
    return block
