#!/usr/bin/env python3
"""Text from the instrument is data: a Tz3k named "caf\\xE9" (Latin-1, no
UTF-8) is updated by `vorobsl update --json` like any other, its document
and `vorobsl history` show the name escaped, and the instrument and the
journal keep its bytes. And a FIFO among the journal's and the history's
files holds neither `vorobsl update` nor `vorobsl history`: every program
runs under a time limit, so such a fault fails the test instead of holding
it.

Usage: instrument_text_test.py VOROBSL VOROBSL_SIM
"""
import glob
import json
import os
import subprocess
import tempfile

from instrument_runs import (Simulator, Update, WAIT_S, check, errors_in, read_state,
                             side_by_side, vorobsl)

SHOWN = "caf\\xE9"  # how every document and table shows the name


def history(data, *more):
    """`vorobsl history` on data: (exit status, what it printed); (None, b"") when it did
    not end within WAIT_S."""
    try:
        done = subprocess.run([vorobsl, "history", "--data-dir", data, *more],
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=WAIT_S)
    except subprocess.TimeoutExpired:
        return None, b""
    return done.returncode, done.stdout


def updated(name, folder, document, state, instrument_name):
    """The update ended well and the instrument kept its name's bytes."""
    check(document.get("exitStatus") == 0 and document.get("result") == 1,
          f"{name}: ended with {document.get('exitStatus')}: {errors_in(document)}")
    kept = read_state(state)["settings"].get("i")
    check(kept == instrument_name, f"{name}: the instrument's name is {kept!r}")
    journal = os.path.join(folder, "data", "journal")
    left = [path for path in glob.glob(os.path.join(journal, "*"))
            if path.endswith(".tmp") or (os.path.isfile(path) and os.path.getsize(path) == 0)]
    check(left == [], f"{name}: left in the journal: {left}")


def named_in_latin1(folder):
    state = os.path.join(folder, "state")
    data = os.path.join(folder, "data")
    sim = Simulator(os.path.join(folder, "tty"), state, options=("--name", "caf\\xE9"))
    update = Update(sim.link, data)
    document = update.finish()
    check(update.process.returncode == 0,
          f"latin-1: vorobsl ended with {update.process.returncode}")
    updated("latin-1", folder, document, state, "caf\xe9")
    check(document.get("name") == SHOWN, f"latin-1: the document's name {document.get('name')!r}")
    check(document.get("settings", {}).get("name") == SHOWN,
          f"latin-1: the settings' name {document.get('settings', {}).get('name')!r}")
    entries = [json.load(open(path, encoding="utf-8"))
               for path in glob.glob(os.path.join(data, "journal", "*.json"))]
    check([(e.get("name"), e.get("nameBytes")) for e in entries] == [(SHOWN, "636166e9")],
          f"latin-1: the journal holds {entries}")

    status, out = history(data, "--json")
    if check(status == 0, f"latin-1: vorobsl history --json ended with {status}"):
        updates = json.loads(out).get("updates", [])
        check([u.get("name") for u in updates] == [SHOWN], f"latin-1: history lists {updates}")
    status, out = history(data)
    check(status == 0 and SHOWN.encode() in out, f"latin-1: vorobsl history ({status}): {out!r}")
    sim.stop()


def fifos_in_the_data_folder(folder):
    state = os.path.join(folder, "state")
    data = os.path.join(folder, "data")
    for kept in ("journal", "history"):
        os.makedirs(os.path.join(data, kept))
    os.mkfifo(os.path.join(data, "journal", "fifo.json"))
    os.mkfifo(os.path.join(data, "history", "fifo.settings.txt"))
    sim = Simulator(os.path.join(folder, "tty"), state)
    updated("fifo", folder, Update(sim.link, data).finish(), state, "FIELD01")
    status, out = history(data, "--json")
    if check(status == 0, f"fifo: vorobsl history --json ended with {status}"):
        check(len(json.loads(out).get("updates", [])) == 1, f"fifo: history {out!r}")
    sim.stop()


def main():
    with tempfile.TemporaryDirectory() as latin1, tempfile.TemporaryDirectory() as fifos:
        side_by_side([(run.__name__, lambda run=run, folder=folder: run(folder))
                      for run, folder in ((named_in_latin1, latin1),
                                          (fifos_in_the_data_folder, fifos))])


main()
