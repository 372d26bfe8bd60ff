"""Exports recorded series as ABF files with quarbel-tool and decodes them with two ABF readers of other
programs, neo (AxonIO) and stfio, both from Debian: every file must come back with the right number of
episodes, points per episode, units and physical values (within one ADC count). What the data files hold
comes from the project's own reader (python/quarbel)."""
import argparse
import os
import subprocess
import sys

import neo
import numpy as np
import quarbel
import stfio

PREFIXES = {"p": 1e-12, "n": 1e-9, "u": 1e-6, "\u00b5": 1e-6, "m": 1e-3, "": 1.0}


def run(*command):
    result = subprocess.run([str(part) for part in command], capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit("failed: %s\n%s%s" % (" ".join(map(str, command)), result.stdout, result.stderr))


def si_factor(unit, base):
    """Factor from the unit text to its SI base; the base letter must be the expected one."""
    unit = unit.strip()
    if not unit.endswith(base) or unit[:-1] not in PREFIXES:
        raise AssertionError("unit %r is no multiple of %s" % (unit, base))
    return PREFIXES[unit[:-1]]


def expected_episodes(series, sweeps, channels, joined):
    """Per episode, per exported channel, the physical values in A or V (padding zeros included)."""
    sweeps = [[sweep.raw(c).astype(float) * series.scale_factors[c] for c in channels] for sweep in sweeps]
    if joined:
        return [[np.concatenate([sweep[i] for sweep in sweeps]) for i in range(len(channels))]]
    points = max(len(sweep[0]) for sweep in sweeps)
    return [[np.pad(trace, (0, points - len(trace))) for trace in sweep] for sweep in sweeps]


def compare(reader, episodes, decoded, scale_factors, channels):
    """decoded: per episode, per channel, (values, unit)."""
    if len(decoded) != len(episodes):
        raise AssertionError("%s: %d episodes instead of %d" % (reader, len(decoded), len(episodes)))
    for e, (want, got) in enumerate(zip(episodes, decoded)):
        if len(got) != len(want):
            raise AssertionError("%s episode %d: %d channels instead of %d" % (reader, e, len(got), len(want)))
        for i, channel in enumerate(channels):
            values, unit = got[i]
            base = "A" if channel == 0 else "V"
            physical = np.asarray(values, dtype=float).ravel() * si_factor(unit, base)
            if physical.size != want[i].size:
                raise AssertionError("%s episode %d channel %d: %d points instead of %d"
                                     % (reader, e, channel, physical.size, want[i].size))
            count = abs(scale_factors[channel])
            worst = float(np.max(np.abs(physical - want[i]))) if physical.size else 0.0
            if not worst <= count * 1.0001:
                raise AssertionError("%s episode %d channel %d: off by %g %s, one ADC count is %g"
                                     % (reader, e, channel, worst, base, count))


def decode_neo(path):
    block = neo.io.AxonIO(filename=path).read_block(signal_group_mode="split-all")
    return [[(np.asarray(signal), signal.dimensionality.string) for signal in segment.analogsignals]
            for segment in block.segments]


def decode_stfio(path):
    recording = stfio.read(path, ftype="abf")
    episodes = len(recording[0])
    return [[(np.asarray(channel[e]), channel.yunits) for channel in recording] for e in range(episodes)]


def check(label, abf_path, series, sweeps, channels, joined):
    episodes = expected_episodes(series, sweeps, channels, joined)
    for reader, decode in (("neo", decode_neo), ("stfio", decode_stfio)):
        compare(reader, episodes, decode(abf_path), series.scale_factors, channels)
    print("%s: %d episode(s) of %d points, channels %s: read alike by neo and stfio"
          % (label, len(episodes), episodes[0][0].size, channels))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", required=True)
    parser.add_argument("--fixture", required=True)
    parser.add_argument("--examples", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    os.makedirs(args.work, exist_ok=True)
    work = lambda name: os.path.join(args.work, name)

    examples = args.examples
    run(args.tool, "simulate", "--model", os.path.join(examples, "PotassiumChannel.txt"), "--stim",
        os.path.join(examples, "ExampleProtocols.stm"), "--sequence", "IV", "--settings",
        os.path.join(examples, "SimulatedCell.set"), "-o", work("iv.dat"))
    run(args.fixture, "gap-free", work("gap-free.dat"))

    cases = [
        ("IV, both channels", "iv.dat", ["--all-channels"], [0, 1], False),
        ("IV, sweep 5, voltage channel", "iv.dat", ["--sweep", "5", "--channel", "2"], [1], False),
        ("gap-free as one trace", "gap-free.dat", ["--all-channels", "--gap-free", "one"], [0, 1], True),
        ("gap-free as many traces", "gap-free.dat", ["--all-channels", "--gap-free", "many"], [0, 1], False),
    ]
    for number, (label, data, options, channels, joined) in enumerate(cases, 1):
        abf = work("case%d.abf" % number)
        run(args.tool, "export", work(data), "--kind", "abf", "--series", "1", *options, "-o", abf)
        series = quarbel.read(work(data)).series[0]
        sweeps = series.sweeps
        if "--sweep" in options:
            sweeps = [sweeps[int(options[options.index("--sweep") + 1]) - 1]]
        check(label, abf, series, sweeps, channels, joined)


if __name__ == "__main__":
    try:
        main()
    except AssertionError as failure:
        sys.exit("ABF readers disagree: %s" % failure)
