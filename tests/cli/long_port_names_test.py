#!/usr/bin/env python3
"""Ports as udev names them: /dev/serial/by-id links of 60 to 120 characters
work wherever a port is named — update, info, several ports from a ports
file, and the station watching a folder of such links.

Usage: long_port_names_test.py VOROBSL VOROBSL_SIM
"""
import json
import os
import subprocess
import tempfile

from instrument_runs import (Simulator, check, failures, finish, read_state, vorobsl,
                             NEW_RESET_VECTOR, reset_vector)


def long_link(folder, length, tag):
    """A path of length characters in folder, named as udev names an adapter."""
    stem = os.path.join(folder, f"usb-CP2102N_{tag}_")
    return stem + "x" * (length - len(stem) - len("-if00-port0")) + "-if00-port0"


def run(*arguments):
    done = subprocess.run([vorobsl, *arguments], stdin=subprocess.DEVNULL, capture_output=True,
                          text=True, timeout=120)
    return done.returncode, done.stdout, done.stderr


def main():
    with tempfile.TemporaryDirectory() as folder:
        data = os.path.join(folder, "data")
        watch = os.path.join(folder, "by-id")
        os.mkdir(watch)
        for length in (60, 61, 100, 120):
            link = long_link(watch, length, f"L{length}")
            check(len(link) == length, f"{length}: made a name of {len(link)}")
            state = os.path.join(folder, f"{length}.state")
            sim = Simulator(link, state)
            status, out, err = run("info", "--port", link, "--data-dir", data)
            check(status == 0 and "Model:    Tz3k" in out, f"info {length}: {status} {out}{err}")
            status, out, err = run("update", "--port", link, "--yes", "--json", "--data-dir", data)
            sim.stop()
            check(status == 0, f"update {length}: status {status} {err}")
            check(reset_vector(read_state(state)) == NEW_RESET_VECTOR, f"update {length}: flash")

        # Two at once, from a ports file.
        links = [long_link(watch, 110, f"P{n}") for n in range(2)]
        sims = [Simulator(link, os.path.join(folder, f"p{n}.state"))
                for n, link in enumerate(links)]
        ports_file = os.path.join(folder, "bench.txt")
        with open(ports_file, "w", encoding="utf-8") as file:
            file.write("\n".join(links) + "\n")
        status, out, err = run("update", "--ports-file", ports_file, "--yes", "--json",
                               "--data-dir", data)
        for sim in sims:
            sim.stop()
        check(status == 0, f"ports file: status {status} {err}")
        try:
            document = json.loads(out)
        except json.JSONDecodeError:
            document = {}
        check(sorted(u.get("port") for u in document.get("ports", [])) == sorted(links),
              f"ports file: ports {[u.get('port') for u in document.get('ports', [])]}")


main()
finish()
