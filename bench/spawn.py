"""One timed run of a program, for the benchmark scripts."""
import os
import sys
import time


def run(argv, environment=None):
    """Wall and CPU (user + system) seconds of one run, its output thrown
    away; exits when it fails."""
    devnull = os.open(os.devnull, os.O_WRONLY)
    start = time.perf_counter()
    pid = os.posix_spawn(argv[0], argv, os.environ if environment is None else environment,
                         file_actions=[(os.POSIX_SPAWN_DUP2, devnull, 1)])
    _, status, usage = os.wait4(pid, 0)
    wall = time.perf_counter() - start
    os.close(devnull)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("%s failed" % " ".join(argv))
    return wall, usage.ru_utime + usage.ru_stime
