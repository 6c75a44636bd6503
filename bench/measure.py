#!/usr/bin/env python3
"""Times ferrox and its floors side by side, interleaved, and prints medians,
peak resident memory and the ratios against their targets."""
import os
import re
import shutil
import statistics
import subprocess
import sys
import time

bindir, workdir = sys.argv[1:3]
ferrox = os.path.join(bindir, "ferrox", "driver", "ferrox")
parse_floor = os.path.join(bindir, "bench", "parse_floor")
startup_floor = os.path.join(bindir, "bench", "startup_floor")


def run(argv):
    """Wall seconds and peak resident KiB of one run."""
    devnull = os.open(os.devnull, os.O_WRONLY)
    start = time.perf_counter()
    pid = os.posix_spawn(argv[0], argv, os.environ,
                         file_actions=[(os.POSIX_SPAWN_DUP2, devnull, 1)])
    _, status, usage = os.wait4(pid, 0)
    wall = time.perf_counter() - start
    os.close(devnull)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("%s failed" % " ".join(argv))
    return wall, usage.ru_maxrss


def ferrox_argv(n):
    return [ferrox, "--manifest", os.path.join(workdir, "m%d.json" % n),
            "--out-file", os.path.join(workdir, "gen%d.cpp" % n), "--include-headers", "a.hpp"]


programs = {
    ("ferrox", 1): ferrox_argv(1),
    ("startup floor", 1): [startup_floor],
    ("ferrox", 10000): ferrox_argv(10000),
    ("ferrox", 100000): ferrox_argv(100000),
    ("parse floor", 100000): [parse_floor, os.path.join(workdir, "m100000.json")],
}
rounds = {1: 300, 10000: 15, 100000: 9}
samples = {key: [] for key in programs}
for key in programs:  # warm the page cache
    run(programs[key])
for r in range(max(rounds.values())):
    for key, argv in programs.items():
        if r < rounds[key[1]]:
            samples[key].append(run(argv))

median = {key: statistics.median(w for w, _ in s) for key, s in samples.items()}
fastest = {key: min(w for w, _ in s) for key, s in samples.items()}
peak = {key: max(m for _, m in s) for key, s in samples.items()}
print("%-14s %8s %6s %12s %12s %12s" % ("program", "N", "runs", "median ms", "fastest ms",
                                        "peak MiB"))
for key in programs:
    print("%-14s %8d %6d %12.2f %12.2f %12.1f" % (key[0], key[1], len(samples[key]),
                                                 median[key] * 1000, fastest[key] * 1000,
                                                 peak[key] / 1024))

ratios = [
    ("wall, ferrox / parse floor, N=100000", median[("ferrox", 100000)] / median[("parse floor", 100000)], 1.15),
    ("peak memory, ferrox / parse floor, N=100000", peak[("ferrox", 100000)] / peak[("parse floor", 100000)], 1.25),
    ("wall, ferrox / start-up floor, N=1", median[("ferrox", 1)] / median[("startup floor", 1)], 1.2),
    ("wall, ferrox N=100000 / N=10000", median[("ferrox", 100000)] / median[("ferrox", 10000)], 10.5),
]
print()
print("%-46s %8s %8s" % ("ratio of medians", "value", "target"))
for name, value, target in ratios:
    print("%-46s %8.3f %8s  %s" % (name, value, "<= %.2f" % target, "met" if value <= target else "MISSED"))

# Wall times on a shared machine only ever gain noise; the fastest runs and
# instruction counts are steadier views of the same ratios.
print()
print("%-46s %8.3f" % ("wall, fastest runs, ferrox / parse floor, N=100000",
                       fastest[("ferrox", 100000)] / fastest[("parse floor", 100000)]))
print("%-46s %8.3f" % ("wall, fastest runs, ferrox / start-up floor, N=1",
                       fastest[("ferrox", 1)] / fastest[("startup floor", 1)]))


def instructions(argv):
    out = os.path.join(workdir, "callgrind.out")
    result = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out] + argv,
                            capture_output=True, text=True)
    os.remove(out)
    return int(re.search(r"Collected : (\d+)", result.stderr).group(1))


if shutil.which("valgrind"):
    ratio = instructions(ferrox_argv(10000)) / instructions(
        [parse_floor, os.path.join(workdir, "m10000.json")])
    print("%-46s %8.3f" % ("instructions, ferrox / parse floor, N=10000", ratio))
