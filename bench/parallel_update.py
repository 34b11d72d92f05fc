#!/usr/bin/env python3
"""How well updates side by side scale: one simulated Tz3k at wire speed
(9600 baud, real erase and write times), then eight at once through one
`vorobsl update --port … --port …`. Prints the wall time of each, their
ratio (the goal is at most 1.1) and the CPU time the updater used.

Usage: bench/parallel_update.py [BUILD_DIR] [COUNT]   (default build/default, 8)
"""
import os
import resource
import subprocess
import sys
import tempfile
import time

build = sys.argv[1] if len(sys.argv) > 1 else "build/default"
count = int(sys.argv[2]) if len(sys.argv) > 2 else 8
vorobsl = os.path.join(build, "cli", "vorobsl")
simulator = os.path.join(build, "sim", "vorobsl-sim")


def run(instruments):
    with tempfile.TemporaryDirectory() as folder:
        sims = []
        ports = []
        for i in range(instruments):
            port = os.path.join(folder, f"port{i}")
            # Each with a serial number of its own, as real instruments have.
            sims.append(subprocess.Popen(
                [simulator, "--model", "Tz3k", "--serial", f"TK-{i + 1:06d}", "--wire-speed",
                 "--link", port],
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
            ports.append(port)
        while not all(os.path.exists(port) for port in ports):
            time.sleep(0.05)
        arguments = [vorobsl, "update", "--yes", "--data-dir", os.path.join(folder, "data")]
        for port in ports:
            arguments += ["--port", port]
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        start = time.monotonic()
        done = subprocess.run(arguments, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                              text=True)
        wall = time.monotonic() - start
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        for sim in sims:
            sim.terminate()
            sim.wait()
        if done.returncode != 0:
            sys.exit(f"parallel_update.py: {instruments} instrument(s) failed: {done.stderr}")
        cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
        return wall, cpu


one_wall, one_cpu = run(1)
print(f"1 instrument:  {one_wall:6.1f} s wall, {one_cpu:5.2f} s CPU (updater)")
many_wall, many_cpu = run(count)
print(f"{count} instruments: {many_wall:6.1f} s wall, {many_cpu:5.2f} s CPU (updater)")
print(f"ratio {count} to 1: {many_wall / one_wall:.3f} (goal: at most 1.1)")
