#!/usr/bin/env python3
"""How close a whole update comes to the least time its conversation needs:
one simulated Tz3k at wire speed (vorobsl-sim --wire-speed) over a
pseudo-terminal, updated by `vorobsl update`, its time against the lower bound

    (bytes to the instrument + bytes from it) / 960 bytes/s
        (9600 baud, 10 bits a character, one side talking at a time)
  + the pauses the update sequence orders (line settling, the boot request's
    answer time, the restart delay; not polling, time-outs or retries)
  + the instrument's own work (erasing and programming flash, the self-check)

What lies above the bound is the instrument's turnaround (the simulator's
usual delay before each answer, shown apart) and the host's own time.

The simulator counts the bytes on the line and its work (--totals); the
updater logs its pauses and the update's time at the end of the run
(--verbose), with the bytes it wrote and read. Those agree with the line's
but for the tail of an answer after its terminator that was still on its way
when the port was closed (the '\r' after the vectors' '+'): "unread" says how
many; the in-process test tests/app/wire_tally_test.cpp holds the exact
agreement.

Prints the figures and one JSON line, which is also appended to
BUILD_DIR/wire_time.jsonl; the change against the line before is shown, so
extra round trips, longer pauses or re-sends show as numbers.

Usage: bench/wire_time.py [BUILD_DIR]   (default build/default)
"""
import glob
import json
import os
import re
import subprocess
import sys
import tempfile
import time

BYTES_PER_SECOND = 960
MODEL = "Tz3k"
LOGGED = re.compile(r"Update took (\d+) ms: (\d+) bytes to the instrument, (\d+) bytes from it, "
                    r"(\d+) ms in the sequence's own pauses")

build = sys.argv[1] if len(sys.argv) > 1 else "build/default"
vorobsl = os.path.join(build, "cli", "vorobsl")
simulator = os.path.join(build, "sim", "vorobsl-sim")


def logged_figures(data):
    for path in glob.glob(os.path.join(data, "*.txt")):
        with open(path, errors="replace") as log:
            found = LOGGED.findall(log.read())
        if found:
            return [int(value) for value in found[-1]]
    sys.exit("wire_time.py: the updater logged no \"Update took\" line")


def measure():
    with tempfile.TemporaryDirectory() as folder:
        port = os.path.join(folder, "port")
        data = os.path.join(folder, "data")
        sim = subprocess.Popen(
            [simulator, "--model", MODEL, "--wire-speed", "--link", port, "--totals"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        while not os.path.exists(port):
            if sim.poll() is not None:
                sys.exit(f"wire_time.py: {simulator} ended before it made {port}")
            time.sleep(0.05)
        start = time.monotonic()
        done = subprocess.run([vorobsl, "update", "--yes", "--verbose", "--data-dir", data,
                               "--port", port],
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        wall = time.monotonic() - start
        sim.terminate()
        printed = sim.communicate()[0].splitlines()
        if done.returncode != 0:
            sys.exit(f"wire_time.py: the update failed: {done.stderr}")
        took_ms, written, read, paused_ms = logged_figures(data)
    counted = json.loads(printed[-1])
    if written != counted["heard"] or read > counted["sent"]:
        sys.exit(f"wire_time.py: the updater counted {written} bytes out and {read} in, "
                 f"the instrument {counted['heard']} and {counted['sent']}")
    wire = (counted["heard"] + counted["sent"]) / BYTES_PER_SECOND
    bound = wire + paused_ms / 1000 + counted["work_ms"] / 1000
    return {"model": MODEL, "wall_s": round(wall, 3), "update_s": took_ms / 1000,
            "bytes_to": counted["heard"], "bytes_from": counted["sent"],
            "unread": counted["sent"] - read, "wire_s": round(wire, 3),
            "waits_s": paused_ms / 1000, "work_s": counted["work_ms"] / 1000,
            "bound_s": round(bound, 3), "ratio": round(took_ms / 1000 / bound, 3),
            "answer_delays_s": counted["delay_ms"] / 1000}


def previous_line(path):
    try:
        with open(path) as history:
            lines = [line for line in history if line.strip()]
    except FileNotFoundError:
        return None
    return json.loads(lines[-1]) if lines else None


result = measure()
print(f"{MODEL} update at 9600 baud over a pseudo-terminal:")
print(f"  wall time        {result['wall_s']:8.2f} s   (the vorobsl process)")
print(f"  update time      {result['update_s']:8.2f} s   (as the updater timed it)")
print(f"  bytes to / from  {result['bytes_to']:8d} / {result['bytes_from']}"
      f"   ({result['unread']} left unread by the updater)")
print(f"  wire time        {result['wire_s']:8.2f} s   (at {BYTES_PER_SECOND} bytes/s)")
print(f"  prescribed waits {result['waits_s']:8.2f} s")
print(f"  instrument work  {result['work_s']:8.2f} s   (flash erase and programming, self-check)")
print(f"  lower bound      {result['bound_s']:8.2f} s")
print(f"  ratio            {result['ratio']:8.3f}   (update time / lower bound)")
rest = result["update_s"] - result["bound_s"]
print(f"  above the bound  {rest:8.2f} s   of which {result['answer_delays_s']:.2f} s the "
      f"instrument's delays before its answers, the rest the host's (polling, "
      f"opening ports, writing its files)")
history = os.path.join(build, "wire_time.jsonl")
before = previous_line(history)
if before is not None:
    changes = [f"{key} {before.get(key)} -> {result[key]}" for key in result
               if key not in ("model", "wall_s", "unread") and before.get(key) != result[key]]
    print("  against the run before: " + (", ".join(changes) if changes else "no change"))
line = json.dumps(result)
with open(history, "a") as out:
    out.write(line + "\n")
print(line)
