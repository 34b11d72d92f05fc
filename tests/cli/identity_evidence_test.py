#!/usr/bin/env python3
"""Whose instrument is on the line, for real: vorobsl and vorobsl-sim as
processes on pseudo-terminals, each case one a tester met.

- A Tz3k cut off in its upload, then a factory-fresh Tz3k on the same port:
  the fresh one keeps no identity but its own; the first, plugged back, is
  refused by --yes alone (the port was used since) and finished when named.
- Another Tz3k answering after the restart: nothing is given to it (-122),
  and the first one's settings stay for it.
- A setting the instrument will not give: --yes stops before anything is
  changed (-35, the setting named); --allow-partial-settings goes on.
- A refused setting during the restore: status 3, the setting listed.

Usage: identity_evidence_test.py VOROBSL VOROBSL_SIM
"""
import json
import os
import subprocess
import tempfile

from instrument_runs import (Simulator, check, failures, finish, read_state, vorobsl,
                             NEW_RESET_VECTOR, reset_vector)

MID_UPLOAD = 1 + 119 + 1 + 20  # bootloader frames before the 21st write frame


def update(port, data, *more):
    """vorobsl update --yes --json: its exit status and document."""
    done = subprocess.run([vorobsl, "update", "--yes", "--json", "--data-dir", data,
                           "--port", port, *more],
                          stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=120)
    try:
        document = json.loads(done.stdout)
    except json.JSONDecodeError:
        failures.append(f"not one JSON document: {done.stdout!r} {done.stderr!r}")
        document = {}
    return done.returncode, document


def message(document):
    errors = [m for m in document.get("messages", []) if m.get("kind") == "error"]
    return errors[-1] if errors else {}


def open_entries(data):
    folder = os.path.join(data, "journal")
    entries = []
    for name in sorted(os.listdir(folder)) if os.path.isdir(folder) else []:
        with open(os.path.join(folder, name), encoding="utf-8") as file:
            entry = json.load(file)
        if entry.get("open"):
            entries.append(entry)
    return entries


def fresh_instrument_and_a_cut_one(folder, data, link):
    state_a = os.path.join(folder, "a.state")
    a = Simulator(link, state_a, f"cut={MID_UPLOAD}")
    status, _ = update(link, data)
    check(status == 1, f"cut: status {status}")
    a.kill()

    fresh = Simulator(link, os.path.join(folder, "fresh.state"), "uninitialized",
                      options=("--firmware-version", "2.04"))
    status, document = update(link, data, "--rep")
    fresh.stop()
    settings = read_state(os.path.join(folder, "fresh.state"))["settings"]
    check(status == 0, f"fresh: status {status} {message(document)}")
    check(settings.get("i") == "" and settings.get("sn") == "",
          f"fresh: took name {settings.get('i')!r} and serial {settings.get('sn')!r}")
    check(len(open_entries(data)) == 1, "fresh: the cut one's entry was spent")

    a = Simulator(link, state_a)
    status, document = update(link, data)
    said = message(document)
    check(status == 1 and said.get("title") == "Recovery Error"
          and "another update used the port since" in said.get("text", "")
          and "--recover-serial" in said.get("text", ""),
          f"plugged back, --yes: status {status} {said}")
    status, document = update(link, data, "--recover-serial", "TK-040117")
    a.stop()
    state = read_state(state_a)
    check(status == 0, f"named: status {status} {message(document)}")
    check(reset_vector(state) == NEW_RESET_VECTOR
          and state["settings"].get("i") == "FIELD01"
          and state["settings"].get("sn") == "TK-040117"
          and state["settings"].get("ports") == "1 3 5 7 9",
          f"named: {state['settings']}")


def another_after_the_restart(folder, data, link):
    sim = Simulator(link, os.path.join(folder, "s.state"), "swap")
    status, document = update(link, data)
    sim.stop()
    said = message(document)
    check(status == 1 and document.get("result") == -122
          and said.get("title") == "Another Instrument"
          and "it runs 2.03, not the 2.04 just loaded" in said.get("text", ""),
          f"swapped: status {status}, result {document.get('result')}, {said}")
    settings = read_state(os.path.join(folder, "s.state"))["settings"]
    check(settings.get("i") == "SWAPPED" and settings.get("sn") == "SWAP-2",
          f"swapped: the other one holds {settings}")
    entries = open_entries(data)
    check(len(entries) == 1 and entries[0].get("serial") == "TK-040117"
          and os.path.exists(entries[0].get("settingsFile", "")),
          f"swapped: entries {entries}")


def a_setting_not_given(folder, data, link):
    state = os.path.join(folder, "p.state")
    sim = Simulator(link, state, "error=get -padc")
    status, document = update(link, data)
    said = message(document)
    check(status == 1 and document.get("result") == -35 and said.get("title") == "Settings Error"
          and ": padc." in said.get("text", ""),
          f"padc refused: status {status}, result {document.get('result')}, {said}")
    check(reset_vector(read_state(state)) != NEW_RESET_VECTOR, "padc refused: flash written")
    status, document = update(link, data, "--allow-partial-settings")
    sim.stop()
    check(status == 0, f"--allow-partial-settings: status {status} {message(document)}")
    check(read_state(state)["settings"].get("w") == "900", "--allow-partial-settings: wake lost")


def a_setting_not_restored(folder, data, link):
    sim = Simulator(link, os.path.join(folder, "r.state"), "error=set -w")
    status, document = update(link, data)
    sim.stop()
    settings = [d.get("setting") for d in document.get("differences", [])]
    check(status == 3 and settings == ["wake"],
          f"set -w refused: status {status}, differences {document.get('differences')}")


def main():
    for case in (fresh_instrument_and_a_cut_one, another_after_the_restart, a_setting_not_given,
                 a_setting_not_restored):
        # Each in a folder of its own: its data folder, and its instrument's link.
        with tempfile.TemporaryDirectory() as folder:
            case(folder, os.path.join(folder, "data"), os.path.join(folder, "tz"))


main()
finish()
