#!/usr/bin/env python3
"""Runs the spectrum benchmarks and, on the same data and in the same run, the
tools a scientist would otherwise use, then prints both sets of figures and
one ratio per comparison:

    ratio <case> vs <peer>: <ours/theirs>

Below 1 means ours is faster. Needs Debian's numpy and pandas (/usr/bin/python3).
"""

import argparse
import io
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

import numpy
import pandas

POINT_COUNT = 1_000_000
GRID_STEP = 0.001


def point_text(count):
    """The point text of quorvel-bench's own generator: energies from 10 eV in
    1 meV steps with four decimals, intensities 0 to 999.99 from a 64-bit
    linear congruential generator."""
    mask = (1 << 64) - 1
    state = 1
    lines = []
    for k in range(count):
        state = (state * 6364136223846793005 + 1442695040888963407) & mask
        intensity = (state >> 33) % 100000
        lines.append(f"{10 + k // 1000}.{k % 1000:03d}0 {intensity // 100}.{intensity % 100:02d}\n")
    return "".join(lines)


def cpu_model():
    try:
        with open("/proc/cpuinfo") as info:
            for line in info:
                if line.startswith("model name"):
                    return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return "unknown processor"


def median_seconds(function, repetitions):
    times = []
    for _ in range(repetitions):
        start = time.perf_counter()
        function()
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def run_ours(binary, points_file, repetitions):
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        run = subprocess.run(
            [binary, f"--points={points_file}",
             f"--benchmark_repetitions={repetitions}",
             "--benchmark_report_aggregates_only=true",
             f"--benchmark_out={out.name}", "--benchmark_out_format=json"],
            capture_output=True, text=True)
        if run.returncode != 0:
            sys.exit(f"{binary} failed:\n{run.stderr}")
        with open(out.name) as report_file:
            report = json.load(report_file)
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
    figures = {}
    for entry in report["benchmarks"]:
        if entry.get("aggregate_name") == "median":
            figures[entry["run_name"]] = (entry["real_time"] * scale[entry["time_unit"]],
                                          int(entry["points"]))
    return report["context"], figures


def run_peers(text, repetitions):
    data = numpy.loadtxt(io.StringIO(text))
    x = numpy.ascontiguousarray(data[:, 0])
    y = numpy.ascontiguousarray(data[:, 1])
    start = x[0] + GRID_STEP
    steps = int(((x[-1] - GRID_STEP) - start) / GRID_STEP)
    grid = numpy.arange(steps + 1, dtype=float) * GRID_STEP + start

    def savetxt(columns, fmt):
        numpy.savetxt(io.StringIO(), numpy.column_stack(columns), fmt=fmt)

    def normalize():
        savetxt((x, y / y.max() * 1000.0), "%.4f %.2f")

    def read_to_lists():
        frame = pandas.read_csv(io.StringIO(text), sep=" ", header=None)
        return frame[0].tolist(), frame[1].tolist()

    peers = {
        "numpy.loadtxt": (lambda: numpy.loadtxt(io.StringIO(text)), len(x)),
        "pandas.read_csv": (lambda: pandas.read_csv(io.StringIO(text), sep=" ", header=None),
                            len(x)),
        "pandas.read_csv+tolist": (read_to_lists, len(x)),
        "numpy.savetxt(%g)": (lambda: savetxt((x, y), "%.6g; %.6g"), len(x)),
        "numpy normalize+savetxt": (normalize, len(x)),
        "numpy.savetxt(%.3f %.2f)": (lambda: savetxt((x, y), "%.3f %.2f"), len(x)),
        "numpy.interp": (lambda: numpy.interp(grid, x, y), len(grid)),
    }
    return {name: (median_seconds(function, repetitions), count)
            for name, (function, count) in peers.items()}


COMPARISONS = [
    ("parse_lines", "numpy.loadtxt"),
    ("parse_lines", "pandas.read_csv"),
    ("parse_lines", "from_chars_loop"),
    ("load_record", "numpy.savetxt(%g)"),
    ("to_json", "pandas.read_csv+tolist"),
    ("normalize", "numpy normalize+savetxt"),
    ("write_fixed_lines", "numpy.savetxt(%.3f %.2f)"),
    ("resample", "numpy.interp"),
]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--ours", required=True, help="path of the quorvel-bench program")
    parser.add_argument("--repetitions", type=int, default=5)
    arguments = parser.parse_args()

    text = point_text(POINT_COUNT)
    with tempfile.TemporaryDirectory() as folder:
        points_file = os.path.join(folder, "points.txt")
        with open(points_file, "w") as out:
            out.write(text)
        context, ours = run_ours(arguments.ours, points_file, arguments.repetitions)
    theirs = run_peers(text, arguments.repetitions)

    print(f"{cpu_model()}, {context['num_cpus']} CPUs at {context['mhz_per_cpu']} MHz, "
          f"numpy {numpy.__version__}, pandas {pandas.__version__}, "
          f"median of {arguments.repetitions} runs")
    print(f"{'case':32} {'ms':>10} {'ns/point':>10} {'points':>9}")
    figures = {**ours, **theirs}
    for name, (seconds, count) in figures.items():
        print(f"{name:32} {seconds * 1e3:10.2f} {seconds * 1e9 / count:10.1f} {count:9d}")
    for case, peer in COMPARISONS:
        (our_seconds, our_count), (their_seconds, their_count) = figures[case], figures[peer]
        ratio = (our_seconds / our_count) / (their_seconds / their_count)
        print(f"ratio {case} vs {peer}: {ratio:.3f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
