#!/usr/bin/env python3
"""Updates cut short for real: vorobsl, or the simulated instrument, killed
with SIGKILL in the middle of a phase over a pseudo-terminal; then a second
run must finish the update and give every setting back.

The phase is read from what the programs say (vorobsl's status lines, the
simulator's trace), never guessed from time. A simulator fault holds the
update in the phase for seconds (the line goes deaf, and vorobsl waits out
its time-outs), so the kill always lands there; the instrument's state file
shows afterwards where it did.

Then kills at the journal's phase boundaries: an uncut update is timed once
(when each phase appears in its journal entry), and each program is killed
50 ms before, at and 50 ms after each boundary of a fresh update. Where such
a kill lands is left to the moment; what is checked is that the next run
finishes the update with every setting back, wherever it landed.

Usage: killed_update_test.py VOROBSL VOROBSL_SIM
"""
import glob
import json
import os
import tempfile
import threading
import time

from instrument_runs import (Simulator, Update, check, errors_in, expect_updated, failures,
                             read_state, reset_vector, side_by_side, NEW_RESET_VECTOR)

# Bootloader frames before the 21st write frame: the version, 119 erase
# frames, the address and 20 write frames.
MID_UPLOAD = 1 + 119 + 1 + 20


def expect_failed_alone(name, document):
    """A run cut off by the instrument's death: one message with its code, status 1."""
    errors = errors_in(document)
    check(document.get("exitStatus") == 1 and document.get("result", 0) < 0,
          f"{name}: ended with {document.get('exitStatus')}, result {document.get('result')}")
    check(len(errors) == 1, f"{name}: messages {errors}")


def expect_finished(name, link, state, data, before):
    """The second run on the instrument as the first left it: updated, every setting back."""
    simulated = Simulator(link, state)
    document = Update(link, data).finish()
    simulated.stop()
    expect_updated(f"{name}, second run", document, state, data, before)


def scenario(name, fault, status, event, kill_updater, landed):
    """One update killed where the simulator's fault holds it, then a second run.

    status and event: vorobsl's status line and the simulator's trace event
    that say the update is held in the phase; kill_updater: SIGKILL vorobsl
    (else the simulator, which is then started again from its state file);
    landed(state): the instrument's state shows the kill came in the phase.
    """
    started = time.monotonic()
    with tempfile.TemporaryDirectory() as folder:
        link = os.path.join(folder, "port")
        state = os.path.join(folder, "tz3k.state")
        data = os.path.join(folder, "data")
        simulated = Simulator(link, state, fault)
        before = read_state(state)["settings"]
        update = Update(link, data)
        held = update.status.await_line(status) and simulated.trace.await_line(event)
        if not check(held, f"{name}: never held at {status!r} and {event!r}"):
            update.kill()
            simulated.stop()
            return
        if kill_updater:
            update.kill()
            simulated.stop()
        else:
            simulated.kill()
            expect_failed_alone(name, update.finish())
        after_kill = read_state(state)
        check(landed(after_kill), f"{name}: the kill did not land in the phase: "
              f"{after_kill.get('mode')}, reset vector {reset_vector(after_kill)}, "
              f"name {after_kill['settings'].get('i')!r}")
        expect_finished(name, link, state, data, before)
    print(f"{name}: {time.monotonic() - started:.1f} s")


def mid_upload(state):
    # In the bootloader, the first write frames in flash, the vectors still the old.
    return (state.get("mode") == "active-bootloader" and 0xCC00 in state["flash"]
            and reset_vector(state) != NEW_RESET_VECTOR)


def restarted_unrestored(state):
    # The new firmware runs with its defaults: nothing given back yet.
    return (state.get("mode") == "app" and reset_vector(state) == NEW_RESET_VECTOR
            and state["settings"].get("i") == "")


SCENARIOS = [
    ("vorobsl killed in the upload", f"drop={MID_UPLOAD}", "Uploading new firmware code...",
     "connection dropped", True, mid_upload),
    ("vorobsl killed in the restore", "drop=restore", "Restoring settings...",
     "connection dropped", True, restarted_unrestored),
    ("instrument killed in the upload", f"drop={MID_UPLOAD}", "Uploading new firmware code...",
     "connection dropped", False, mid_upload),
    ("instrument killed while the updater reconnects", "cut=restart",
     "Restarting the Tz3k, please wait...", "line cut for good", False, restarted_unrestored),
]
# Side by side: each has its own instrument, link and data folder, and spends
# most of its time waiting for the other program.


def several_ports_killed():
    """Three instruments updated side by side, vorobsl killed while all three
    upload; the same command again finishes each with its own settings."""
    name = "several ports killed in the upload"
    with tempfile.TemporaryDirectory() as folder:
        data = os.path.join(folder, "data")
        ports = [os.path.join(folder, f"port{n}") for n in range(3)]
        states = [os.path.join(folder, f"tz3k{n}.state") for n in range(3)]
        sims = [Simulator(port, state, serial=f"TK-{n}") for n, (port, state)
                in enumerate(zip(ports, states))]
        before = [read_state(state)["settings"] for state in states]
        update = Update(ports[0], data, *ports[1:])
        held = all(update.status.await_line(f"[{port}] Uploading new firmware code...")
                   for port in ports)
        update.kill()
        check(held, f"{name}: not all three were uploading")
        document = Update(ports[0], data, *ports[1:]).finish()
        for sim in sims:
            sim.stop()
        check(document.get("exitStatus") == 0,
              f"{name}: the next run ended with {document.get('exitStatus')}: "
              f"{[errors_in(port) for port in document.get('ports', [])]}")
        for n, state in enumerate(states):
            after = read_state(state)
            check(after.get("mode") == "app" and reset_vector(after) == NEW_RESET_VECTOR,
                  f"{name}: instrument {n} is not running the new firmware")
            for key, value in before[n].items():
                if key in ("i", "sn", "w", "padc", "ports"):
                    check(after["settings"].get(key) == value,
                          f"{name}: instrument {n}'s {key} is {after['settings'].get(key)!r}, "
                          f"was {value!r}")


PHASES = ["settings saved", "loader started", "erased", "programmed", "restarted",
          "reconnected", "firmware checked", "finished"]
DELTAS_S = (-0.05, 0.0, 0.05)


def phase_times():
    """Seconds from vorobsl's start to each phase's appearing in its journal entry."""
    seen = {}
    with tempfile.TemporaryDirectory() as folder:
        link = os.path.join(folder, "port")
        data = os.path.join(folder, "data")
        simulated = Simulator(link, os.path.join(folder, "tz3k.state"))
        started = time.monotonic()
        update = Update(link, data)
        running = True
        while running:
            running = update.process.poll() is None  # one look more once it has ended
            for path in glob.glob(os.path.join(data, "journal", "*.json")):
                try:
                    with open(path, encoding="utf-8") as file:
                        entry = json.load(file)
                except (OSError, ValueError):
                    continue  # claimed, not yet written
                for phase in entry.get("phases", []):
                    seen.setdefault(phase["phase"], time.monotonic() - started)
            time.sleep(0.005)
        update.finish()
        simulated.stop()
    return seen


def killed_at(name, at_s, kill_updater):
    """A fresh update, one program killed at_s seconds after vorobsl's start."""
    with tempfile.TemporaryDirectory() as folder:
        link = os.path.join(folder, "port")
        state = os.path.join(folder, "tz3k.state")
        data = os.path.join(folder, "data")
        simulated = Simulator(link, state)
        before = read_state(state)["settings"]
        started = time.monotonic()
        update = Update(link, data)
        time.sleep(max(0.0, started + at_s - time.monotonic()))
        if kill_updater:
            update.kill()
            simulated.stop()
        else:
            simulated.kill()
            document = update.finish()
            # Unless the update was over by then, it ends with its one message:
            # failed, or firmware in and settings not all back (3).
            status = document.get("exitStatus")
            check(status in (0, 1, 3), f"{name}: ended with {status}")
            check(len(errors_in(document)) == (0 if status == 0 else 1),
                  f"{name}: messages {errors_in(document)}")
        simulated = Simulator(link, state)
        document = Update(link, data).finish()
        simulated.stop()
        expect_updated(f"{name}, next run", document, state, data, before, saves=None)


def at_the_boundaries():
    times = phase_times()
    check(set(times) == set(PHASES), f"an uncut update passed {sorted(times)}")
    cells = [(f"{'vorobsl' if updater else 'instrument'} killed {delta * 1000:+.0f} ms "
              f"from {phase!r}", times[phase] + delta, updater)
             for phase in PHASES if phase in times for delta in DELTAS_S
             for updater in (True, False)]
    # A few at a time: each spends most of its time waiting for the other program.
    pending = list(cells)
    lock = threading.Lock()

    def worker():
        while True:
            with lock:
                if not pending:
                    return
                cell = pending.pop()
            try:
                killed_at(*cell)
            except Exception as error:
                failures.append(f"{cell[0]}: {error!r}")

    workers = [threading.Thread(target=worker) for _ in range(8)]
    for thread in workers:
        thread.start()
    for thread in workers:
        thread.join()
    print(f"{len(cells)} kills at the phase boundaries")


side_by_side([(arguments[0], lambda arguments=arguments: scenario(*arguments))
              for arguments in SCENARIOS] +
             [("phase boundaries", at_the_boundaries), ("several ports", several_ports_killed)])
