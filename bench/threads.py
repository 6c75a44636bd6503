#!/usr/bin/env python3
"""ferrox in a parallel build: wall and CPU (user + system) times, side by
side and interleaved, medians.

threads.py FERROX COPY_FLOOR WORKDIR [--earlier EARLIER_FERROX]

- busy: as many spinning processes as processors, started and stopped
  here; ferrox as a build runs it (no jobserver, no FERROX_THREADS)
  against ferrox held to one thread (FERROX_THREADS=1) and given every
  processor (FERROX_THREADS=all);
- quiet: threads granted through a GNU make jobserver, a named pipe of
  nproc - 1 tokens named in MAKEFLAGS as make 4.4 names it, against one
  thread and the copy floor; every token must be back after each run.

Each at 45, 1,000, 20,000 and 100,000 components (WORKDIR/m<N>.json). An
earlier ferrox, when given, runs in both as a build runs it, interleaved with
the rest."""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile

from spawn import run

parser = argparse.ArgumentParser()
parser.add_argument("ferrox")
parser.add_argument("copy_floor")
parser.add_argument("workdir")
parser.add_argument("--earlier")
arguments = parser.parse_args()
ferrox, copy_floor, workdir = arguments.ferrox, arguments.copy_floor, arguments.workdir
SIZES = {45: 40, 1000: 30, 20000: 11, 100000: 7}  # components: rounds
processors = os.cpu_count()


def manifest(n):
    return os.path.join(workdir, "m%d.json" % n)


def generator(n, name, program=None):
    return [program or ferrox, "--manifest", manifest(n), "--out-file",
            os.path.join(workdir, "threads-%s-%d.cpp" % (name, n)), "--include-headers", "a.hpp"]


def plain(**extra):
    environment = {k: v for k, v in os.environ.items() if k not in ("MAKEFLAGS", "FERROX_THREADS")}
    environment.update(extra)
    return environment


def measure(programs, after_each=None):
    """programs: {(title, n): (argv, environment)}; interleaved rounds."""
    samples = {key: [] for key in programs}
    for argv, environment in programs.values():  # the page cache warm
        run(argv, environment)
    for r in range(max(SIZES.values())):
        for key, (argv, environment) in programs.items():
            if r < SIZES[key[1]]:
                samples[key].append(run(argv, environment))
                if after_each:
                    after_each()
    return {key: (statistics.median(w for w, _ in s), statistics.median(c for _, c in s), len(s))
            for key, s in samples.items()}


def table(title, medians):
    print()
    print(title)
    print("%-26s %11s %5s %10s %10s" % ("program", "components", "runs", "wall ms", "CPU ms"))
    for (name, n), (wall, cpu, runs) in medians.items():
        print("%-26s %11d %5d %10.1f %10.1f" % (name, n, runs, wall * 1000, cpu * 1000))


def ratio(title, medians, a, b, target, every_size=True):
    """The target holds for wall and CPU at every size, or at the largest."""
    for n in SIZES:
        wall = medians[(a, n)][0] / medians[(b, n)][0]
        cpu = medians[(a, n)][1] / medians[(b, n)][1]
        if not every_size and n != max(SIZES):
            target = None
        verdict = "" if target is None else ("met" if max(wall, cpu) <= target else "MISSED")
        print("%-44s %8d  wall %6.3f  CPU %6.3f  %s  %s" % (
            title, n, wall, cpu, "" if target is None else "<= %.2f" % target, verdict))


# The same bytes whatever the threads.
for n in SIZES:
    run(generator(n, "one"), plain(FERROX_THREADS="1"))
    run(generator(n, "all"), plain(FERROX_THREADS="all"))
    with open(generator(n, "one")[4], "rb") as one, open(generator(n, "all")[4], "rb") as every:
        if one.read() != every.read():
            sys.exit("%d components: one thread and every thread write other bytes" % n)
    if arguments.earlier:
        run(generator(n, "earlier", arguments.earlier), plain())
        with open(generator(n, "one")[4], "rb") as one:
            with open(generator(n, "earlier")[4], "rb") as earlier:
                if one.read() != earlier.read():
                    sys.exit("%d components: the earlier ferrox writes other bytes" % n)

print("processor: %d processors; ferrox %s" % (processors, ferrox))
spinners = [subprocess.Popen([sys.executable, "-c", "while True: pass"]) for _ in range(processors)]
try:
    busy = {}
    for n in SIZES:
        busy[("default", n)] = (generator(n, "default"), plain())
        busy[("one thread", n)] = (generator(n, "one"), plain(FERROX_THREADS="1"))
        busy[("every processor", n)] = (generator(n, "all"), plain(FERROX_THREADS="all"))
        if arguments.earlier:
            busy[("earlier", n)] = (generator(n, "earlier", arguments.earlier), plain())
    busy = measure(busy)
finally:
    for spinner in spinners:
        spinner.kill()
        spinner.wait()
table("busy: %d spinning processes" % processors, busy)
ratio("busy: default / one thread", busy, "default", "one thread", 1.05)
ratio("busy: every processor / one thread", busy, "every processor", "one thread", None)
if arguments.earlier:
    ratio("busy: default / earlier", busy, "default", "earlier", None)

with tempfile.TemporaryDirectory() as scratch:
    fifo = os.path.join(scratch, "jobserver")
    os.mkfifo(fifo)
    # Held open for reading and writing, so the pipe stays and no write blocks.
    pipe = os.open(fifo, os.O_RDWR | os.O_NONBLOCK)
    tokens = processors - 1
    os.write(pipe, b"+" * tokens)

    def tokens_back():
        try:
            held = os.read(pipe, 4096)
        except BlockingIOError:
            held = b""
        if len(held) != tokens:
            sys.exit("the jobserver holds %d tokens after a run, not %d" % (len(held), tokens))
        os.write(pipe, held)

    granted = "-j%d --jobserver-auth=fifo:%s" % (processors, fifo)
    quiet = {}
    for n in SIZES:
        out = os.path.join(workdir, "threads-copy-%d.cpp" % n)
        size = os.path.getsize(generator(n, "one")[4])
        quiet[("jobserver", n)] = (generator(n, "jobserver"), plain(MAKEFLAGS=granted))
        quiet[("one thread", n)] = (generator(n, "one"), plain(FERROX_THREADS="1"))
        quiet[("copy floor", n)] = ([copy_floor, manifest(n), out, str(size)], plain())
        if arguments.earlier:
            quiet[("earlier", n)] = (generator(n, "earlier", arguments.earlier),
                                     plain(MAKEFLAGS=granted))
    quiet = measure(quiet, tokens_back)
    os.close(pipe)
table("quiet: a jobserver of %d tokens" % tokens, quiet)
# Targets at 100,000 components: wall within twice the copy floor with
# threads granted, three times on one thread (CPU, with threads, is more).
for a, target in (("jobserver", 2.0), ("one thread", 3.0)):
    wall = quiet[(a, 100000)][0] / quiet[("copy floor", 100000)][0]
    print("%-44s %8d  wall %6.3f  <= %.2f  %s" % ("quiet: %s / copy floor" % a, 100000, wall, target,
                                                 "met" if wall <= target else "MISSED"))
ratio("quiet: jobserver / one thread", quiet, "jobserver", "one thread", None)
if arguments.earlier:
    ratio("quiet: jobserver / earlier", quiet, "jobserver", "earlier", None)
    ratio("quiet: one thread / earlier", quiet, "one thread", "earlier", None)
