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
document_only = os.path.join(bindir, "bench", "document_path_only")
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


def generator_argv(program, manifest):
    return [program, "--manifest", os.path.join(workdir, manifest + ".json"),
            "--out-file", os.path.join(workdir, "gen-%s.cpp" % manifest), "--include-headers",
            "a.hpp"]


def ferrox_argv(n):
    return generator_argv(ferrox, "m%d" % n)


# (program, manifest): argv, rounds. "m100000-comment" differs from
# "m100000" by one comment before its end, so ferrox falls back after a
# full quick scan; document_path_only reads every manifest as before.
programs = {
    ("ferrox", "m1"): (ferrox_argv(1), 300),
    ("start-up floor", "m1"): ([startup_floor], 300),
    ("ferrox", "m10000"): (ferrox_argv(10000), 15),
    ("ferrox", "m100000"): (ferrox_argv(100000), 9),
    ("parse floor", "m100000"): ([parse_floor, os.path.join(workdir, "m100000.json")], 9),
    ("document path", "m100000"): (generator_argv(document_only, "m100000"), 9),
    ("ferrox", "m100000-comment"): (generator_argv(ferrox, "m100000-comment"), 15),
    ("document path", "m100000-comment"): (generator_argv(document_only, "m100000-comment"), 15),
}
samples = {key: [] for key in programs}
for argv, _ in programs.values():  # warm the page cache
    run(argv)
for r in range(max(rounds for _, rounds in programs.values())):
    for key, (argv, rounds) in programs.items():
        if r < rounds:
            samples[key].append(run(argv))

median = {key: statistics.median(w for w, _ in s) for key, s in samples.items()}
fastest = {key: min(w for w, _ in s) for key, s in samples.items()}
peak = {key: max(m for _, m in s) for key, s in samples.items()}
print("%-14s %-16s %6s %12s %12s %12s" % ("program", "manifest", "runs", "median ms",
                                            "fastest ms", "peak MiB"))
for key in programs:
    print("%-14s %-16s %6d %12.2f %12.2f %12.1f" % (key[0], key[1], len(samples[key]),
                                                   median[key] * 1000, fastest[key] * 1000,
                                                   peak[key] / 1024))


def ratio(measure, a, b):
    return measure[a] / measure[b]


F, P, D = "ferrox", "parse floor", "document path"
ratios = [
    ("wall, ferrox / parse floor, N=100000", ratio(median, (F, "m100000"), (P, "m100000")), 0.45),
    ("peak memory, ferrox / parse floor, N=100000", ratio(peak, (F, "m100000"), (P, "m100000")),
     0.55),
    ("wall, fallback: ferrox / document path, N=100000",
     ratio(median, (F, "m100000-comment"), (D, "m100000-comment")), 1.10),
    ("wall, ferrox / start-up floor, N=1", ratio(median, (F, "m1"), ("start-up floor", "m1")), 1.15),
    ("wall, ferrox N=100000 / N=10000", ratio(median, (F, "m100000"), (F, "m10000")), 10.5),
]
print()
print("%-50s %8s %8s" % ("ratio of medians", "value", "target"))
for name, value, target in ratios:
    print("%-50s %8.3f %8s  %s" % (name, value, "<= %.2f" % target, "met" if value <= target else "MISSED"))
print("%-50s %8.3f" % ("wall, document path / parse floor, N=100000",
                       ratio(median, (D, "m100000"), (P, "m100000"))))

# Wall times on a shared machine only ever gain noise; the fastest runs and
# instruction counts are steadier views of the same ratios.
print()
print("%-50s %8.3f" % ("wall, fastest runs, ferrox / parse floor, N=100000",
                       ratio(fastest, (F, "m100000"), (P, "m100000"))))
print("%-50s %8.3f" % ("wall, fastest runs, fallback: ferrox / document path",
                       ratio(fastest, (F, "m100000-comment"), (D, "m100000-comment"))))
print("%-50s %8.3f" % ("wall, fastest runs, ferrox / start-up floor, N=1",
                       ratio(fastest, (F, "m1"), ("start-up floor", "m1"))))


def instructions(argv):
    out = os.path.join(workdir, "callgrind.out")
    result = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out] + argv,
                            capture_output=True, text=True)
    os.remove(out)
    return int(re.search(r"Collected : (\d+)", result.stderr).group(1))


if shutil.which("valgrind"):
    counted = instructions(ferrox_argv(10000)) / instructions(
        [parse_floor, os.path.join(workdir, "m10000.json")])
    print("%-50s %8.3f" % ("instructions, ferrox / parse floor, N=10000", counted))
    counted = instructions(generator_argv(ferrox, "m10000-comment")) / instructions(
        generator_argv(document_only, "m10000-comment"))
    print("%-50s %8.3f" % ("instructions, fallback: ferrox / document path, N=10000", counted))
