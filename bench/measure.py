#!/usr/bin/env python3
"""Times ferrox and its floors side by side, interleaved, with transparent huge
pages turned off and on, and prints medians, peak resident memory, the
ratios against their targets and instruction counts.

measure.py BINDIR WORKDIR [FERROX] [--earlier EARLIER_FERROX]

FERROX defaults to BINDIR's; an earlier ferrox (the last release, say) is
measured in the same run, interleaved with the rest, against the same
floors."""
import argparse
import ctypes
import filecmp
import os
import re
import shutil
import statistics
import subprocess
import sys

import spawn

parser = argparse.ArgumentParser()
parser.add_argument("bindir")
parser.add_argument("workdir")
parser.add_argument("ferrox", nargs="?")
parser.add_argument("--earlier")
arguments = parser.parse_args()
bindir, workdir = arguments.bindir, arguments.workdir
ferroxes = {"ferrox": arguments.ferrox or os.path.join(bindir, "ferrox", "driver", "ferrox")}
if arguments.earlier:
    ferroxes["earlier"] = arguments.earlier
document_only = os.path.join(bindir, "bench", "document_path_only")
parse_floor = os.path.join(bindir, "bench", "parse_floor")
startup_floor = os.path.join(bindir, "bench", "startup_floor")
copy_floor = os.path.join(bindir, "bench", "copy_floor")
peak_of = os.path.join(bindir, "bench", "peak_of")

# Many build machines never give transparent huge pages; prctl turns them
# off for this process and, inherited, for every program it starts, ferrox
# and floors alike.
libc = ctypes.CDLL(None, use_errno=True)
PR_SET_THP_DISABLE = 41


def huge_pages(on):
    if libc.prctl(PR_SET_THP_DISABLE, 0 if on else 1, 0, 0, 0) != 0:
        sys.exit("prctl(PR_SET_THP_DISABLE) failed: %s" % os.strerror(ctypes.get_errno()))


def peak(argv):
    """Peak resident KiB of one run, from a parent that does not count."""
    result = subprocess.run([peak_of] + argv, capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit("%s failed" % " ".join(argv))
    return int(result.stdout)


cpu_samples = {}


def run(argv):
    """Wall seconds of one run; its CPU seconds go to cpu_samples."""
    wall, cpu = spawn.run(argv)
    cpu_samples.setdefault(tuple(argv), []).append(cpu)
    return wall


def generator_argv(program, manifest, name="ferrox"):
    return [program, "--manifest", os.path.join(workdir, manifest + ".json"),
            "--out-file", os.path.join(workdir, "gen-%s-%s.cpp" % (name, manifest)),
            "--include-headers", "a.hpp"]


def processor():
    try:
        with open("/proc/cpuinfo") as info:
            for line in info:
                if line.startswith("model name"):
                    return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return "unknown"


run(generator_argv(ferroxes["ferrox"], "m100000"))
output = os.path.join(workdir, "gen-ferrox-m100000.cpp")
output_size = os.path.getsize(output)

# (program, manifest): argv, rounds. "m100000-comment" differs from
# "m100000" by one comment before its end, so ferrox falls back after a
# full quick scan; document_path_only reads every manifest as before.
programs = {}
for name, program in ferroxes.items():
    programs[(name, "m1")] = (generator_argv(program, "m1", name), 300)
    programs[(name, "m10000")] = (generator_argv(program, "m10000", name), 15)
    programs[(name, "m100000")] = (generator_argv(program, "m100000", name), 9)
    programs[(name, "m100000-comment")] = (generator_argv(program, "m100000-comment", name), 15)
programs.update({
    ("start-up floor", "m1"): ([startup_floor], 300),
    ("parse floor", "m100000"): ([parse_floor, os.path.join(workdir, "m100000.json")], 9),
    ("copy floor", "m100000"): ([copy_floor, os.path.join(workdir, "m100000.json"),
                                 os.path.join(workdir, "copy-m100000.cpp"), str(output_size)], 9),
    ("copy floor in place", "m100000"): ([copy_floor, os.path.join(workdir, "m100000.json"),
                                          os.path.join(workdir, "copy-in-place-m100000.cpp"),
                                          str(output_size), "in-place"], 9),
    ("document path", "m100000"): (generator_argv(document_only, "m100000", "document"), 9),
    ("document path", "m100000-comment"):
        (generator_argv(document_only, "m100000-comment", "document"), 15),
})
MODES = ("no huge pages", "huge pages")
samples = {(mode,) + key: [] for mode in MODES for key in programs}
for argv, _ in programs.values():  # warm the page cache
    run(argv)
# Compared a block at a time, keeping this process small.
for name in ferroxes:
    if not filecmp.cmp(output, os.path.join(workdir, "gen-%s-m100000.cpp" % name), shallow=False):
        sys.exit("%s writes other bytes than ferrox" % name)
for r in range(max(rounds for _, rounds in programs.values())):
    for mode in MODES:
        huge_pages(mode == "huge pages")
        for key, (argv, rounds) in programs.items():
            if r < rounds:
                samples[(mode,) + key].append(run(argv))
# Peak memory from one run each, in each mode, after the timed ones.
peaks = {}
for mode in MODES:
    huge_pages(mode == "huge pages")
    for key, (argv, _) in programs.items():
        peaks[(mode,) + key] = peak(argv)
huge_pages(True)

median = {key: statistics.median(s) for key, s in samples.items()}
fastest = {key: min(s) for key, s in samples.items()}
print("processor: %s, %d cores" % (processor(), os.cpu_count()))
for name, program in ferroxes.items():
    print("%s measured: %s" % (name, program))
print("output of 100000 components: %.1f MiB" % (output_size / 2**20))
print("%-14s %-14s %-16s %5s %11s %11s %11s %9s" % ("pages", "program", "manifest", "runs",
                                                     "median ms", "fastest ms", "CPU ms",
                                                     "peak MiB"))
for key in samples:
    # CPU: the median over the runs of both page modes.
    cpu = statistics.median(cpu_samples[tuple(programs[key[1:]][0])])
    print("%-14s %-14s %-16s %5d %11.2f %11.2f %11.2f %9.1f" % (
        key[0], key[1], key[2], len(samples[key]), median[key] * 1000, fastest[key] * 1000,
        cpu * 1000, peaks[key] / 1024))

P, D, C, S = "parse floor", "document path", "copy floor", "start-up floor"
N, H = MODES


# Targets: the quick path, on one thread as a build runs it, within three
# and a half times the copy floor (a new file of the output's size) and a
# tenth of the parse floor; memory no more than ferrox 1.0.0's here (0.184 of the parse
# floor's); a manifest that falls back after a full quick scan within 1.3
# parse floors; one component no dearer to start than before.
def ratios(F):
    return [
        ("wall, %s / parse floor, N=100000" % F, (F, "m100000"), (P, "m100000"), 0.10),
        ("wall, %s / copy floor, N=100000" % F, (F, "m100000"), (C, "m100000"), 1.5),
        ("wall, %s / copy floor in place, N=100000" % F, (F, "m100000"),
         ("copy floor in place", "m100000"), None),
        ("peak memory, %s / parse floor, N=100000" % F, (F, "m100000"), (P, "m100000"), 0.19),
        ("wall, commented: %s / parse floor" % F, (F, "m100000-comment"), (P, "m100000"), 1.30),
        ("wall, fallback: %s / document path" % F, (F, "m100000-comment"),
         (D, "m100000-comment"), 1.10),
        ("wall, %s / start-up floor, N=1" % F, (F, "m1"), (S, "m1"), 1.06),
        ("wall, %s N=100000 / N=10000" % F, (F, "m100000"), (F, "m10000"), 10.5),
    ]


def report(title, measures):
    print()
    print("%-46s %-14s %8s %8s" % (title, "pages", "value", "target"))
    rows = [row for name in ferroxes for row in ratios(name)]
    rows.append(("wall, document path / parse floor, N=100000", (D, "m100000"), (P, "m100000"),
                 None))
    for name, a, b, target in rows:
        for mode in MODES:
            measure = peaks if name.startswith("peak") else measures
            value = measure[(mode,) + a] / measure[(mode,) + b]
            verdict = "" if target is None else ("met" if value <= target else "MISSED")
            print("%-46s %-14s %8.3f %8s  %s" % (name, mode, value,
                                                  "" if target is None else "<= %.2f" % target,
                                                  verdict))


report("ratio of medians", median)
# Wall times on a shared machine only ever gain noise; the fastest runs and
# instruction counts are steadier views of the same ratios.
report("ratio of fastest runs", fastest)


def instructions(argv):
    out = os.path.join(workdir, "callgrind.out")
    result = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out] + argv,
                            capture_output=True, text=True)
    os.remove(out)
    return int(re.search(r"Collected : (\d+)", result.stderr).group(1))


if shutil.which("valgrind"):
    # Counted once each: the same binary and input give the same count.
    print()
    counts = {
        "start-up floor": instructions([startup_floor]),
        "parse floor, N=10000": instructions([parse_floor, os.path.join(workdir, "m10000.json")]),
    }
    for name, program in ferroxes.items():
        for manifest in ("m100000", "m10000", "m1", "m10000-comment"):
            counts["%s, %s" % (name, manifest)] = instructions(
                generator_argv(program, manifest, name))
    for name, count in counts.items():
        print("%-54s %14d" % ("instructions, " + name, count))
    for name in ferroxes:
        for title, a, b in [
                ("%s / parse floor, N=10000" % name, "%s, m10000" % name, "parse floor, N=10000"),
                ("%s / start-up floor, N=1" % name, "%s, m1" % name, "start-up floor"),
                ("commented: %s / parse floor, N=10000" % name, "%s, m10000-comment" % name,
                 "parse floor, N=10000")]:
            print("%-54s %14.3f" % ("instructions, " + title, counts[a] / counts[b]))
