#!/usr/bin/env python3
"""How quickly the window answers the keyboard during an update at wire speed
(9600 baud, real erase and write times) against idle: on a virtual X display,
50 presses of Alt+F each, idle and then mid-upload, each timed from the press
(through the X server) to the File menu's first paint. Prints the median and
the 99th percentile of each and their ratios (goals: under 50 ms mid-upload,
at most 1.5 times idle).

Usage: bench/window_latency.py [BUILD_DIR] [PRESSES]   (default build/bench, 50)
"""
import os
import subprocess
import sys
import tempfile
import time

build = sys.argv[1] if len(sys.argv) > 1 else "build/bench"
presses = sys.argv[2] if len(sys.argv) > 2 else "50"
program = os.path.join(build, "bench", "window_latency")
simulator = os.path.join(build, "sim", "vorobsl-sim")
if not os.path.exists(program):
    sys.exit(f"window_latency.py: no {program} (the bench build needs Qt 6 and libxtst-dev)")

with tempfile.TemporaryDirectory() as folder:
    port = os.path.join(folder, "port")
    sim = subprocess.Popen([simulator, "--model", "Tz3k", "--wire-speed", "--link", port],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        while not os.path.exists(port):
            time.sleep(0.05)
        environment = dict(os.environ, VOROBSL_EXTRA_PORTS=port,
                           XDG_CONFIG_HOME=os.path.join(folder, "config"),
                           XDG_DATA_HOME=os.path.join(folder, "data"))
        done = subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 640x480x24", program, presses],
                              env=environment, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              text=True)
    finally:
        sim.terminate()
        sim.wait()
    sys.stdout.write(done.stdout)
    if done.returncode != 0:
        sys.exit(f"window_latency.py: the window did not answer ({done.returncode}): {done.stderr}")
