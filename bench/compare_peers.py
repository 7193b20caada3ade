#!/usr/bin/env python3
"""Runs the spectrum benchmarks and, on the same data and in the same run, the
tools a scientist would otherwise use, then prints the figures and one ratio
per comparison:

    ratio <case> vs <peer>: <ours/theirs>

Below 1 means ours is faster. Ours and the peers run in interleaved rounds
(one round of ours, then one of every peer, and again), so that a machine that
slows down or speeds up during the run affects both sides alike; every figure
is the median over the rounds. Needs Debian's numpy and pandas
(/usr/bin/python3).
"""

import argparse
import base64
import datetime
import io
import json
import os
import statistics
import subprocess
import sys
import tempfile
import struct
import time
import zlib

import numpy
import pandas

POINT_COUNT = 1_000_000
GRID_STEP = 0.001


def point_text(count):
    """Point text as a scientist types or pastes it: energies from 10 eV in
    1 meV steps with four decimals, intensities 0 to 999.99 from a 64-bit
    linear congruential generator (bench/peakmemory.cpp writes the same)."""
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


def timed(function):
    start = time.perf_counter()
    function()
    return time.perf_counter() - start


# Seconds per unit of Google Benchmark's figures.
TIME_UNITS = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


def benchmark_report(command):
    """Runs a Google Benchmark program and returns its JSON report."""
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        run = subprocess.run(
            command + [f"--benchmark_out={out.name}", "--benchmark_out_format=json"],
            capture_output=True, text=True)
        if run.returncode != 0:
            sys.exit(f"{command[0]} failed:\n{run.stderr}")
        with open(out.name) as report_file:
            return json.load(report_file)


def run_ours_once(binary, points_file, e18_file):
    """One round of every benchmark of ours: seconds and point count per case."""
    report = benchmark_report([binary, f"--points={points_file}", f"--points-e18={e18_file}"])
    figures = {entry["name"]: (entry["real_time"] * TIME_UNITS[entry["time_unit"]],
                               int(entry["points"]))
               for entry in report["benchmarks"]}
    return report["context"], figures


def make_peers(points_file, e18_file):
    """The peers, each a function of no arguments, and the points it handles."""
    data = numpy.loadtxt(points_file)
    x = numpy.ascontiguousarray(data[:, 0])
    y = numpy.ascontiguousarray(data[:, 1])
    x_list = x.tolist()
    y_list = y.tolist()
    start = x[0] + GRID_STEP
    steps = int(((x[-1] - GRID_STEP) - start) / GRID_STEP)

    def interp():
        # The grid is built in the timing, as ours builds it.
        grid = numpy.arange(steps + 1, dtype=float) * GRID_STEP + start
        return numpy.interp(grid, x, y)

    def savetxt():
        numpy.savetxt(io.StringIO(), numpy.column_stack((x, y)), fmt="%.3f %.2f")

    def fstring_join():
        return "\n".join([f"{a:.3f} {b:.2f}" for a, b in zip(x_list, y_list)])

    def normalize_join():
        scaled = (y / y.max() * 1000.0).tolist()
        return "\n".join([f"{a:.4f} {b:.2f}" for a, b in zip(x_list, scaled)])

    def read_csv(path):
        return lambda: pandas.read_csv(path, sep=" ", header=None)

    count = len(x)
    return {
        "numpy.loadtxt(path)": (lambda: numpy.loadtxt(points_file), count),
        "pandas.read_csv(path)": (read_csv(points_file), count),
        "numpy.loadtxt(e18 path)": (lambda: numpy.loadtxt(e18_file), count),
        "pandas.read_csv(e18 path)": (read_csv(e18_file), count),
        "numpy.interp": (interp, steps + 1),
        "numpy.savetxt(%.3f %.2f)": (savetxt, count),
        "f-string join": (fstring_join, count),
        "numpy normalize + f-string join": (normalize_join, count),
    }


# (our case, its peer or floor, the name printed for the comparison)
COMPARISONS = [
    ("text_to_points", "numpy.loadtxt(path)", "text-to-points vs numpy.loadtxt(path)"),
    ("text_to_points", "pandas.read_csv(path)", "text-to-points vs pandas.read_csv(path)"),
    ("text_to_points_e18", "numpy.loadtxt(e18 path)",
     "text-to-points-e18 vs numpy.loadtxt(path)"),
    ("text_to_points_e18", "pandas.read_csv(e18 path)",
     "text-to-points-e18 vs pandas.read_csv(path)"),
    ("load_record_with_editor", "set_plain_text", "load-record-with-editor vs setPlainText"),
    ("resample", "numpy.interp", "resample vs numpy.interp"),
    ("write_fixed_text", "numpy.savetxt(%.3f %.2f)", "write-fixed-text vs numpy.savetxt"),
    ("write_fixed_text", "f-string join", "write-fixed-text vs f-string join"),
    ("normalize", "numpy normalize + f-string join", "normalize vs numpy + f-string join"),
    ("clean_html_1M", "copy_1M", "clean-html-1M vs copy"),
]


# (window case, its floor, the name printed for the comparison)
WINDOW_COMPARISONS = [
    ("spectrum_window_200k", "chart_floor_window_200k", "spectrum-window-200k vs chart-floor"),
    ("spectrum_update_200k", "chart_floor_update_200k", "spectrum-update-200k vs chart-floor"),
    # The same chart of 25 times the points: near 1 while drawing follows the
    # pixels; the target is at most 2.5.
    ("chart_5M", "chart_200k", "chart-5M vs chart-200k"),
]


# (document case, its floor, the name printed for the comparison)
DOCUMENT_COMPARISONS = [
    ("open_species", "toolkit_floor_open", "open-species vs toolkit-floor"),
    ("open_species", "json_parse", "open-species vs json-parse"),
    ("open_species_every_tab", "toolkit_floor_open", "open-species-every-tab vs toolkit-floor"),
    ("save_species", "json_write", "save-species vs json-write"),
    ("next_species_2000", "list_and_check_2000", "next-species-2000 vs list-and-check"),
    # The same points in ten times as many spectra: near 1 while the work
    # grows with the points alone.
    ("open_1000_spectra", "open_100_spectra", "open-1000-spectra vs open-100-spectra"),
    ("clean_1000_spectra", "clean_100_spectra", "clean-1000-spectra vs clean-100-spectra"),
    ("save_1000_spectra", "save_100_spectra", "save-1000-spectra vs save-100-spectra"),
    ("undo_normalize_1M", "normalize_1M", "undo-normalize-1M vs normalize-1M"),
]


# (database case, its Python peer, the name printed for the comparison)
DATABASE_COMPARISONS = [
    ("compile_database", "python-json", "compile-database vs python-json"),
    ("compile_database_compact", "python-json-compact",
     "compile-database-compact vs python-json-compact"),
]


def run_repeated(command, repetitions):
    """The cases of a program and their floors in one run, repetitions
    interleaved: the median seconds and the point count per case."""
    report = benchmark_report(command + [f"--benchmark_repetitions={repetitions}",
                                         "--benchmark_enable_random_interleaving=true"])
    times = {}
    counts = {}
    for entry in report["benchmarks"]:
        if entry["run_type"] == "iteration":
            name = entry["run_name"]
            times.setdefault(name, []).append(entry["real_time"] * TIME_UNITS[entry["time_unit"]])
            counts[name] = int(entry["points"])
    return {name: statistics.median(values) for name, values in times.items()}, counts


def print_against_floors(medians, counts, comparisons):
    """The figures of run_repeated and one ratio per comparison."""
    # Each case beside its floor, whatever order the interleaving ran them in;
    # a case compared twice is printed once.
    for name in dict.fromkeys(name for case, floor, _ in comparisons for name in (case, floor)):
        seconds = medians[name]
        print(f"{name:34} {seconds * 1e3:10.2f} {seconds * 1e9 / counts[name]:10.1f} "
              f"{counts[name]:9d}")
    for case, floor, label in comparisons:
        print(f"ratio {label}: {medians[case] / medians[floor]:.3f}")


SPECIES_FILE_COUNT = 1000
SPECIES_POINTS = 560


def lcg(state):
    """The next state of the 64-bit linear congruential generator above."""
    return (state * 6364136223846793005 + 1442695040888963407) & ((1 << 64) - 1)


def species_document(number):
    """A species file as the editor writes it, about 50 KB: the species
    fields, a picture of 3 KB in Base64 and two spectra of SPECIES_POINTS
    points with six significant digits."""
    state = number + 1
    picture = bytearray()
    for _ in range(3000):
        state = lcg(state)
        picture.append(state >> 56)
    document = {
        "Type": "Species v1",
        "Species": {
            "Name": f"Species {number}", "Aliases": "Alias<br>Other name", "Mass": 78.11,
            "Formula": "C<sub>6</sub>H<sub>6</sub>", "InChI": "InChI=1S/C6H6/c1-2-4-6-5-3-1/h1-6H",
            "CAS": "71-43-2", "PubChem": "241", "AIE": "9.2437", "VIE": "9.24",
            "AIE_Comment": "Threshold photoelectron spectrum", "VIE_Comment": "Band maximum",
            "StructuralFormula": base64.b64encode(bytes(picture)).decode("ascii")},
    }
    for spectrum in (1, 2):
        energies = []
        intensities = []
        for k in range(SPECIES_POINTS):
            state = lcg(state)
            energies.append(round(8.5 + spectrum + 0.001 * k, 3))
            intensities.append(float(f"{(state >> 33) % 1000000 / 1000:.6g}"))
        document[f"Dataset{spectrum}"] = {
            "Title": f"TPES of species {number}", "SpectType": 2, "DOI": "10.1000/bench",
            "T": "300", "CreatedDate": "2024-03-01", "LineSpectrum": False,
            "E": energies, "I": intensities}
    return document


def write_species_files(folder):
    """SPECIES_FILE_COUNT species files, indented as the editor writes them;
    their paths in name order and their total size."""
    paths = []
    size = 0
    for number in range(1, SPECIES_FILE_COUNT + 1):
        path = os.path.join(folder, f"species{number:04d}.json")
        text = json.dumps(species_document(number), indent=4, sort_keys=True)
        with open(path, "w", encoding="utf-8") as out:
            out.write(text)
        paths.append(path)
        size += len(text)
    return paths, size


def python_compile(paths, output, compact):
    """What the compiler does, with Python's json module: every file read and
    checked, its "Type" dropped, the whole written to a temporary file that
    replaces the output once it is on disk, as QSaveFile does."""
    database = {"Type": "Database v1",
                "Header": {"Version": "1.0", "Database": "3.0", "Title": "Benchmark compendium",
                           "Date": datetime.date.today().isoformat()}}
    for number, path in enumerate(paths, 1):
        with open(path, "rb") as species_file:
            species = json.load(species_file)
        if not isinstance(species, dict) or species.get("Type") != "Species v1":
            raise ValueError(f"Invalid species type in file: {path}")
        del species["Type"]
        database[f"Entry{number}"] = species
    if compact:
        text = json.dumps(database, sort_keys=True, separators=(",", ":"), ensure_ascii=False)
    else:
        text = json.dumps(database, sort_keys=True, indent=4, ensure_ascii=False)
    temporary = output + ".new"
    with open(temporary, "w", encoding="utf-8") as out:
        out.write(text)
        out.flush()
        os.fsync(out.fileno())
    os.replace(temporary, output)


CHECK_COMPARISONS = [("check_1000", "compile_1000", "check-1000 vs compile-1000")]


def png(width, height, state):
    """A PNG file of noise, which compresses little: about 3 bytes a pixel."""
    rows = bytearray()
    for _ in range(height):
        rows.append(0)
        for _ in range(width * 3):
            state = lcg(state)
            rows.append(state >> 56)

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(bytes(rows))) + chunk(b"IEND", b""))


def cas_number(first):
    """A CAS registry number with the given first group and its check digit."""
    digits = f"{first}00"
    check = sum(int(digit) * weight for weight, digit in enumerate(reversed(digits), 1)) % 10
    return f"{first}-00-{check}"


def clean_species_document(number):
    """species_document with nothing for the checker to find: every key, a
    real picture of about 3 KB and its own CAS number and InChI."""
    document = species_document(number)
    species = document["Species"]
    species["StructuralFormula"] = base64.b64encode(png(32, 32, number + 1)).decode("ascii")
    species["CAS"] = cas_number(1000 + number)
    species["InChI"] = f"InChI=1S/benchmark{number}"
    for spectrum in (1, 2):
        record = document[f"Dataset{spectrum}"]
        for key in ("Uploader", "FurtherRefs", "FurtherComments", "FacilityDate", "Source",
                    "Resolution", "Normalization"):
            record.setdefault(key, "")
    return document


def run_check(binary, rounds):
    """Checking and compiling the same clean species files, interleaved."""
    with tempfile.TemporaryDirectory() as folder:
        size = 0
        for number in range(1, SPECIES_FILE_COUNT + 1):
            text = json.dumps(clean_species_document(number), indent=4, sort_keys=True)
            with open(os.path.join(folder, f"species{number:04d}.json"), "w",
                      encoding="utf-8") as out:
                out.write(text)
            size += len(text)
        print(f"check and compile of {SPECIES_FILE_COUNT} species files, {size / 1e6:.1f} MB")
        print_against_floors(*run_repeated([binary, folder], rounds), CHECK_COMPARISONS)


# Runs a program and prints the largest resident set it had, in KiB. A
# child's figure includes what the process it was started from had in use, so
# it runs from this small process rather than from the large one here.
MEASURE_PEAK = """
import os, subprocess, sys
child = subprocess.Popen(sys.argv[1:], stdout=subprocess.DEVNULL)
_, status, usage = os.wait4(child.pid, 0)
if status:
    sys.exit(os.waitstatus_to_exitcode(status) or 1)
print(usage.ru_maxrss)
"""


def peak_memory_kib(command):
    """The largest resident set of a program run to its end, in KiB."""
    run = subprocess.run([sys.executable, "-c", MEASURE_PEAK] + command,
                         capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit(f"{command[0]} failed:\n{run.stderr}")
    return int(run.stdout)


def run_database(binary, compiler, rounds):
    """Ours and Python's json module on the same species files, interleaved;
    prints the figures, the ratios and the compiler's peak memory."""
    with tempfile.TemporaryDirectory() as folder:
        inputs = os.path.join(folder, "species")
        os.mkdir(inputs)
        paths, size = write_species_files(inputs)
        peers = {
            "python-json": lambda: python_compile(paths, os.path.join(folder, "py.json"), False),
            "python-json-compact":
                lambda: python_compile(paths, os.path.join(folder, "py-compact.json"), True),
        }
        times = {}
        for _ in range(rounds):
            report = benchmark_report([binary, inputs])
            for entry in report["benchmarks"]:
                times.setdefault(entry["name"], []).append(
                    entry["real_time"] * TIME_UNITS[entry["time_unit"]])
            for name, function in peers.items():
                times.setdefault(name, []).append(timed(function))
        output = os.path.join(folder, "database.json")
        command = [compiler, "--db-version", "1.0", "--release", "3.0", "--title", "Benchmark",
                   "-o", output]
        peak = peak_memory_kib(command + paths)
        written = os.path.getsize(output)
        baseline = peak_memory_kib([compiler, "--version"])

    print(f"database of {len(paths)} species files, {size / 1e6:.1f} MB, "
          f"median of {rounds} interleaved rounds")
    medians = {name: statistics.median(values) for name, values in times.items()}
    for name, seconds in medians.items():
        print(f"{name:34} {seconds * 1e3:10.2f} ms")
    for case, peer, label in DATABASE_COMPARISONS:
        print(f"ratio {label}: {medians[case] / medians[peer]:.3f}")
    print(f"compile-database peak memory: {peak / 1024:.1f} MiB resident for "
          f"{size / 1e6:.1f} MB of input and {written / 1e6:.1f} MB written "
          f"({baseline / 1024:.1f} MiB of it the program's own, as for --version)")


def run_memory(binary, points):
    run = subprocess.run([binary, str(points)], capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit(f"{binary} failed:\n{run.stderr}")
    return run.stdout.strip()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--ours", required=True, help="path of the quorvel-bench program")
    parser.add_argument("--memory", help="path of the quorvel-bench-memory program")
    parser.add_argument("--memory-points", type=int, default=10_000_000)
    parser.add_argument("--window", help="path of the quorvel-bench-window program")
    parser.add_argument("--document", help="path of the quorvel-bench-document program")
    parser.add_argument("--largefile", help="path of the quorvel-bench-largefile program")
    parser.add_argument("--database", help="path of the quorvel-bench-database program")
    parser.add_argument("--compiler", help="path of the quorvel-compile-database program, "
                        "run for its peak memory")
    parser.add_argument("--check", help="path of the quorvel-bench-check program")
    parser.add_argument("--stall", help="path of the quorvel-bench-stall program")
    parser.add_argument("--save-stall", help="path of the quorvel-bench-save-stall program")
    parser.add_argument("--rounds", type=int, default=5)
    arguments = parser.parse_args()

    with tempfile.TemporaryDirectory() as folder:
        points_file = os.path.join(folder, "points.txt")
        e18_file = os.path.join(folder, "points-e18.txt")
        with open(points_file, "w") as out:
            out.write(point_text(POINT_COUNT))
        # numpy's own default notation, as numpy.savetxt writes a spectrum.
        numpy.savetxt(e18_file, numpy.loadtxt(points_file))
        peers = make_peers(points_file, e18_file)

        rounds = {}
        counts = {}
        context = None
        for _ in range(arguments.rounds):
            context, ours = run_ours_once(arguments.ours, points_file, e18_file)
            for name, (seconds, count) in ours.items():
                rounds.setdefault(name, []).append(seconds)
                counts[name] = count
            for name, (function, count) in peers.items():
                rounds.setdefault(name, []).append(timed(function))
                counts[name] = count
        if arguments.window:
            window = run_repeated([arguments.window, points_file], arguments.rounds)

    print(f"{cpu_model()}, {context['num_cpus']} CPUs at {context['mhz_per_cpu']} MHz, "
          f"numpy {numpy.__version__}, pandas {pandas.__version__}, "
          f"median of {arguments.rounds} interleaved rounds")
    print(f"{'case':34} {'ms':>10} {'ns/point':>10} {'points':>9}")
    medians = {name: statistics.median(times) for name, times in rounds.items()}
    for name, seconds in medians.items():
        print(f"{name:34} {seconds * 1e3:10.2f} {seconds * 1e9 / counts[name]:10.1f} "
              f"{counts[name]:9d}")
    for case, peer, label in COMPARISONS:
        ratio = (medians[case] / counts[case]) / (medians[peer] / counts[peer])
        print(f"ratio {label}: {ratio:.3f}")
    if arguments.memory:
        print(run_memory(arguments.memory, arguments.memory_points))
    if arguments.largefile:
        print(run_memory(arguments.largefile, 200))
    if arguments.stall:
        # Writes and removes its own file of 1 GB.
        print(run_memory(arguments.stall, 1024))
    if arguments.save_stall:
        # Writes and removes its own document of 40 MB, saved in as many rounds.
        print(run_memory(arguments.save_stall, arguments.rounds))
    if arguments.window:
        print_against_floors(*window, WINDOW_COMPARISONS)
    if arguments.document:
        # The program writes its own species file and needs no argument.
        print_against_floors(*run_repeated([arguments.document], arguments.rounds),
                             DOCUMENT_COMPARISONS)
    if arguments.database and arguments.compiler:
        run_database(arguments.database, arguments.compiler, arguments.rounds)
    if arguments.check:
        run_check(arguments.check, arguments.rounds)
    return 0


if __name__ == "__main__":
    sys.exit(main())
