#!/usr/bin/env python3
"""Times ferrox and its floors side by side, interleaved, with transparent huge
pages turned off and on, and prints medians, peak resident memory and the
ratios against their targets."""
import ctypes
import os
import re
import shutil
import statistics
import subprocess
import sys
import time

bindir, workdir = sys.argv[1:3]
# A third argument measures another ferrox (an earlier build, say) against
# the same floors.
ferrox = sys.argv[3] if len(sys.argv) > 3 else os.path.join(bindir, "ferrox", "driver", "ferrox")
document_only = os.path.join(bindir, "bench", "document_path_only")
parse_floor = os.path.join(bindir, "bench", "parse_floor")
startup_floor = os.path.join(bindir, "bench", "startup_floor")
copy_floor = os.path.join(bindir, "bench", "copy_floor")

# Many build machines never give transparent huge pages; prctl turns them
# off for this process and, inherited, for every program it starts, ferrox
# and floors alike.
libc = ctypes.CDLL(None, use_errno=True)
PR_SET_THP_DISABLE = 41


def huge_pages(on):
    if libc.prctl(PR_SET_THP_DISABLE, 0 if on else 1, 0, 0, 0) != 0:
        sys.exit("prctl(PR_SET_THP_DISABLE) failed: %s" % os.strerror(ctypes.get_errno()))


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


run(ferrox_argv(100000))
output_size = os.path.getsize(os.path.join(workdir, "gen-m100000.cpp"))

# (program, manifest): argv, rounds. "m100000-comment" differs from
# "m100000" by one comment before its end, so ferrox falls back after a
# full quick scan; document_path_only reads every manifest as before.
programs = {
    ("ferrox", "m1"): (ferrox_argv(1), 300),
    ("start-up floor", "m1"): ([startup_floor], 300),
    ("ferrox", "m10000"): (ferrox_argv(10000), 15),
    ("ferrox", "m100000"): (ferrox_argv(100000), 9),
    ("parse floor", "m100000"): ([parse_floor, os.path.join(workdir, "m100000.json")], 9),
    ("copy floor", "m100000"): ([copy_floor, os.path.join(workdir, "m100000.json"),
                                 os.path.join(workdir, "copy-m100000.cpp"), str(output_size)], 9),
    ("document path", "m100000"): (generator_argv(document_only, "m100000"), 9),
    ("ferrox", "m100000-comment"): (generator_argv(ferrox, "m100000-comment"), 15),
    ("document path", "m100000-comment"): (generator_argv(document_only, "m100000-comment"), 15),
}
MODES = ("no huge pages", "huge pages")
samples = {(mode,) + key: [] for mode in MODES for key in programs}
for argv, _ in programs.values():  # warm the page cache
    run(argv)
for r in range(max(rounds for _, rounds in programs.values())):
    for mode in MODES:
        huge_pages(mode == "huge pages")
        for key, (argv, rounds) in programs.items():
            if r < rounds:
                samples[(mode,) + key].append(run(argv))
huge_pages(True)

median = {key: statistics.median(w for w, _ in s) for key, s in samples.items()}
fastest = {key: min(w for w, _ in s) for key, s in samples.items()}
peak = {key: max(m for _, m in s) for key, s in samples.items()}
def processor():
    try:
        with open("/proc/cpuinfo") as info:
            for line in info:
                if line.startswith("model name"):
                    return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return "unknown"


print("processor: %s, %d cores" % (processor(), os.cpu_count()))
print("ferrox measured: %s; output of 100000 components: %.1f MiB" % (ferrox, output_size / 2**20))
print("%-14s %-14s %-16s %5s %11s %11s %9s" % ("pages", "program", "manifest", "runs",
                                                "median ms", "fastest ms", "peak MiB"))
for key in samples:
    print("%-14s %-14s %-16s %5d %11.2f %11.2f %9.1f" % (key[0], key[1], key[2], len(samples[key]),
                                                        median[key] * 1000, fastest[key] * 1000,
                                                        peak[key] / 1024))


def ratio(measure, a, b):
    return measure[a] / measure[b]


F, P, D, C, S = "ferrox", "parse floor", "document path", "copy floor", "start-up floor"
N, H = MODES
# Targets: the quick path within twice the copy floor and a tenth of the
# parse floor; memory no more than the earlier ferrox's here (0.184 of the
# parse floor's); a manifest that falls back after a full quick scan within
# 1.3 parse floors; one component no dearer to start than before.
ratios = [
    ("wall, ferrox / parse floor, N=100000", N, (F, "m100000"), (P, "m100000"), 0.10),
    ("wall, ferrox / parse floor, N=100000", H, (F, "m100000"), (P, "m100000"), 0.10),
    ("wall, ferrox / copy floor, N=100000", N, (F, "m100000"), (C, "m100000"), 2.0),
    ("wall, ferrox / copy floor, N=100000", H, (F, "m100000"), (C, "m100000"), 2.0),
    ("peak memory, ferrox / parse floor, N=100000", N, (F, "m100000"), (P, "m100000"), 0.19),
    ("peak memory, ferrox / parse floor, N=100000", H, (F, "m100000"), (P, "m100000"), 0.19),
    ("wall, commented: ferrox / parse floor", N, (F, "m100000-comment"), (P, "m100000"), 1.30),
    ("wall, commented: ferrox / parse floor", H, (F, "m100000-comment"), (P, "m100000"), 1.30),
    ("wall, fallback: ferrox / document path", N, (F, "m100000-comment"),
     (D, "m100000-comment"), 1.10),
    ("wall, fallback: ferrox / document path", H, (F, "m100000-comment"),
     (D, "m100000-comment"), 1.10),
    ("wall, ferrox / start-up floor, N=1", N, (F, "m1"), (S, "m1"), 1.06),
    ("wall, ferrox / start-up floor, N=1", H, (F, "m1"), (S, "m1"), 1.06),
    ("wall, ferrox N=100000 / N=10000", N, (F, "m100000"), (F, "m10000"), 10.5),
    ("wall, ferrox N=100000 / N=10000", H, (F, "m100000"), (F, "m10000"), 10.5),
    ("wall, document path / parse floor, N=100000", N, (D, "m100000"), (P, "m100000"), None),
    ("wall, document path / parse floor, N=100000", H, (D, "m100000"), (P, "m100000"), None),
]


def report(title, measures):
    print()
    print("%-46s %-14s %8s %8s" % (title, "pages", "value", "target"))
    for name, mode, a, b, target in ratios:
        measure = peak if name.startswith("peak") else measures
        value = ratio(measure, (mode,) + a, (mode,) + b)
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
        "ferrox, N=100000": instructions(ferrox_argv(100000)),
        "ferrox, N=10000": instructions(ferrox_argv(10000)),
        "ferrox, N=1": instructions(ferrox_argv(1)),
        "start-up floor": instructions([startup_floor]),
        "parse floor, N=10000": instructions([parse_floor, os.path.join(workdir, "m10000.json")]),
        "ferrox, commented, N=10000": instructions(generator_argv(ferrox, "m10000-comment")),
        "document path, commented, N=10000":
            instructions(generator_argv(document_only, "m10000-comment")),
    }
    for name, count in counts.items():
        print("%-50s %14d" % ("instructions, " + name, count))
    for name, a, b in [
            ("ferrox / parse floor, N=10000", "ferrox, N=10000", "parse floor, N=10000"),
            ("ferrox / start-up floor, N=1", "ferrox, N=1", "start-up floor"),
            ("commented: ferrox / parse floor, N=10000", "ferrox, commented, N=10000",
             "parse floor, N=10000"),
            ("fallback: ferrox / document path, N=10000", "ferrox, commented, N=10000",
             "document path, commented, N=10000")]:
        print("%-50s %14.3f" % ("instructions, " + name, counts[a] / counts[b]))
