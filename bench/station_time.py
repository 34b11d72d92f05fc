#!/usr/bin/env python3
"""The station at work: simulated Tz3ks at wire speed (9600 baud, real erase
and write times) plugged in one after another as links in a watched folder,
COUNT of them spread evenly over SPREAD seconds, against one alone.

Prints the time from the first plug until every instrument has ended against
one update plus the spread (goal: at most 1.1), the station's CPU time as a
share of one core over that time (goal: under 2 %), and its peak memory with
COUNT ports against one, per port.

Usage: bench/station_time.py [BUILD_DIR] [COUNT] [SPREAD]   (build/default, 16, 10)
"""
import json
import os
import subprocess
import sys
import tempfile
import time

build = sys.argv[1] if len(sys.argv) > 1 else "build/default"
count = int(sys.argv[2]) if len(sys.argv) > 2 else 16
spread = float(sys.argv[3]) if len(sys.argv) > 3 else 10.0
vorobsl = os.path.join(build, "cli", "vorobsl")
simulator = os.path.join(build, "sim", "vorobsl-sim")


def run(instruments, spread_s):
    """(seconds from the first plug to the station's end, CPU seconds, peak KiB)."""
    with tempfile.TemporaryDirectory() as folder:
        waiting = os.path.join(folder, "bench")
        watch = os.path.join(folder, "watch")
        os.mkdir(waiting)
        os.mkdir(watch)
        sims = []
        for i in range(instruments):
            # Each with a serial number and a link of its own, as real adapters have.
            sims.append(subprocess.Popen(
                [simulator, "--model", "Tz3k", "--serial", f"TK-{i + 1:06d}", "--wire-speed",
                 "--link", os.path.join(waiting, f"usb-Halvern_VoroLink_{i + 1:04d}-if00-port0")],
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        while len(os.listdir(waiting)) < instruments:
            time.sleep(0.05)
        report = os.path.join(folder, "report.jsonl")
        station = subprocess.Popen(
            [vorobsl, "station", "--watch", watch, "--report", report, "--exit-after",
             str(instruments), "--yes", "--data-dir", os.path.join(folder, "data")],
            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        time.sleep(0.5)  # the station has started watching (an early plug would wait for it)
        # Plugged in: each link moved into the folder in one step, on time.
        start = time.monotonic()
        for i, name in enumerate(sorted(os.listdir(waiting))):
            due = start + (spread_s * i / (instruments - 1) if instruments > 1 else 0)
            time.sleep(max(0.0, due - time.monotonic()))
            os.rename(os.path.join(waiting, name), os.path.join(watch, name))
        # The station's own peak: its high-water mark, read until it ends
        # (wait4's ru_maxrss never reads below the forking Python's size).
        peak = 0
        while True:
            pid, status, usage = os.wait4(station.pid, os.WNOHANG)
            if pid != 0:
                break
            peak = max(peak, high_water_kib(station.pid))
            time.sleep(0.1)
        wall = time.monotonic() - start
        station.returncode = os.waitstatus_to_exitcode(status)
        for sim in sims:
            sim.terminate()
            sim.wait()
        with open(report, encoding="utf-8") as file:
            outcomes = [json.loads(line)["outcome"] for line in file]
        if station.returncode != 0 or outcomes != ["updated"] * instruments:
            sys.exit(f"station_time.py: {instruments} instrument(s): status "
                     f"{station.returncode}, outcomes {outcomes}: {station.stderr.read()}")
        return wall, usage.ru_utime + usage.ru_stime, peak


def high_water_kib(pid):
    """The process's peak resident memory so far (VmHWM), 0 once it is gone."""
    try:
        with open(f"/proc/{pid}/status", encoding="utf-8") as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


one_wall, one_cpu, one_rss = run(1, 0)
print(f"1 instrument:   {one_wall:6.1f} s, station CPU {one_cpu:5.2f} s, peak {one_rss} KiB")
many_wall, many_cpu, many_rss = run(count, spread)
print(f"{count} instruments: {many_wall:6.1f} s, station CPU {many_cpu:5.2f} s, "
      f"peak {many_rss} KiB (plugged in over {spread:.0f} s)")
print(f"ratio to one update plus the spread: {many_wall / (one_wall + spread):.3f} (goal: at most 1.1)")
print(f"station CPU: {100 * many_cpu / many_wall:.2f} % of one core (goal: under 2 %)")
print(f"memory: {(many_rss - one_rss) / max(1, count - 1):.0f} KiB a port beyond the first")
