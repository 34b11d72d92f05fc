#!/usr/bin/env python3
"""Updates cut short for real: vorobsl, or the simulated instrument, killed
with SIGKILL in the middle of a phase over a pseudo-terminal; then a second
run must finish the update and give every setting back.

The phase is read from what the programs say (vorobsl's status lines, the
simulator's trace), never guessed from time. A simulator fault holds the
update in the phase for seconds (the line goes deaf, and vorobsl waits out
its time-outs), so the kill always lands there; the instrument's state file
shows afterwards where it did.

Usage: killed_update_test.py VOROBSL VOROBSL_SIM
"""
import glob
import json
import os
import queue
import signal
import subprocess
import sys
import tempfile
import threading
import time

vorobsl, simulator = sys.argv[1:3]
failures = []
children = []  # every process started, stopped at the end whatever happened

# The settings a Tz3k keeps, as the settings file and the simulator name them.
KEPT = {"name": "i", "sn": "sn", "wake": "w", "padc": "padc", "ports": "ports"}
# Bootloader frames before the 21st write frame: the version, 119 erase
# frames, the address and 20 write frames.
MID_UPLOAD = 1 + 119 + 1 + 20
NEW_RESET_VECTOR = "00CC"  # 0xCC00, the built-in image's, as flash bytes
WAIT_S = 20  # for a line the programs print within a second or two


def check(condition, what):
    if not condition:
        failures.append(what)
    return condition


class Lines:
    """The lines a child process writes to one pipe, read as they come."""

    def __init__(self, pipe):
        self.lines = queue.Queue()
        self.seen = []
        threading.Thread(target=self._read, args=(pipe,), daemon=True).start()

    def _read(self, pipe):
        for line in pipe:
            self.lines.put(line)

    def await_line(self, text):
        """True once a line holding text has come, False after WAIT_S of waiting."""
        deadline = time.monotonic() + WAIT_S
        while not any(text in line for line in self.seen):
            left = deadline - time.monotonic()
            if left <= 0:
                return False
            try:
                self.seen.append(self.lines.get(timeout=left))
            except queue.Empty:
                return False
        return True


class Simulator:
    """vorobsl-sim as a Tz3k on a pseudo-terminal behind link, kept in state."""

    def __init__(self, link, state, *faults):
        arguments = ["--model", "Tz3k", "--link", link, "--state-file", state, "--trace"]
        for fault in faults:
            arguments += ["--fault", fault]
        self.process = subprocess.Popen([simulator, *arguments], stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, text=True)
        children.append(self.process)
        self.process.stdout.readline()  # the terminal's path: the link is in place
        self.trace = Lines(self.process.stderr)

    def kill(self):
        self.process.kill()
        self.process.wait()

    def stop(self):
        self.process.terminate()
        self.process.wait()


class Update:
    """One `vorobsl update --yes --json` on the link."""

    def __init__(self, link, data):
        self.process = subprocess.Popen(
            [vorobsl, "update", "--yes", "--json", "--data-dir", data, "--port", link],
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        children.append(self.process)
        self.status = Lines(self.process.stderr)

    def kill(self):
        self.process.kill()
        self.process.wait()

    def finish(self):
        """The document of a run that ended by itself ({} when there is none)."""
        try:
            self.process.wait(timeout=120)  # the document is far smaller than the pipe
        except subprocess.TimeoutExpired:
            self.kill()
            failures.append("vorobsl did not end within two minutes")
            return {}
        out = self.process.stdout.read()
        try:
            return json.loads(out)
        except json.JSONDecodeError:
            failures.append(f"not one JSON document: {out!r}")
            return {}


def read_state(path):
    """The simulator's state file: mode, settings and flash lines."""
    state = {"settings": {}, "flash": {}}
    with open(path, encoding="utf-8") as file:
        for line in file.read().splitlines()[1:]:
            item, _, rest = line.partition(" ")
            if item == "setting":
                key, _, value = rest.partition(" ")
                state["settings"][key] = value
            elif item == "flash":
                address, _, data = rest.partition(" ")
                state["flash"][int(address, 16)] = data
            else:
                state[item] = rest
    return state


def reset_vector(state):
    return state["flash"].get(0xFFE0, "")[-4:]


def await_state(path, done):
    """The state file once done(state) holds (the simulator saves after every change)."""
    deadline = time.monotonic() + WAIT_S
    while time.monotonic() < deadline:
        state = read_state(path)
        if done(state):
            return state
        time.sleep(0.02)
    return read_state(path)


def read_settings_file(path):
    values = {}
    with open(path, encoding="latin-1") as file:
        for line in file.read().splitlines():
            key, equals, value = line.partition("=")
            if equals and value.startswith('"') and value.endswith('"'):
                values[key] = value[1:-1]
    return values


def errors_in(document):
    return [m["title"] for m in document.get("messages", []) if m.get("kind") == "error"]


def expect_failed_alone(name, document):
    """A run cut off by the instrument's death: one message with its code, status 1."""
    errors = errors_in(document)
    check(document.get("exitStatus") == 1 and document.get("result", 0) < 0,
          f"{name}: ended with {document.get('exitStatus')}, result {document.get('result')}")
    check(len(errors) == 1, f"{name}: messages {errors}")


def expect_finished(name, folder, link, state, data, before):
    """The second run on the instrument as the first left it: updated, every setting back."""
    simulated = Simulator(link, state)
    document = Update(link, data).finish()
    simulated.stop()
    check(document.get("exitStatus") == 0 and document.get("result") == 1,
          f"{name}: second run ended with {document.get('exitStatus')}: {errors_in(document)}")
    check(document.get("settingsRestored") is True, f"{name}: settings not restored")
    check(errors_in(document) == [], f"{name}: second run's messages {errors_in(document)}")
    after = read_state(state)
    check(after.get("mode") == "app" and reset_vector(after) == NEW_RESET_VECTOR,
          f"{name}: not running the new firmware: {after.get('mode')} {reset_vector(after)}")
    for key in KEPT.values():
        check(after["settings"].get(key) == before[key],
              f"{name}: {key} is {after['settings'].get(key)!r}, was {before[key]!r}")
    # What the updater saved is what the instrument holds again.
    saved = glob.glob(os.path.join(data, "history", "*.settings.txt"))
    if check(len(saved) == 1, f"{name}: saved settings {saved}"):
        kept = read_settings_file(saved[0])
        for file_key, key in KEPT.items():
            check(kept.get(file_key) == after["settings"].get(key),
                  f"{name}: {file_key} saved as {kept.get(file_key)!r}, "
                  f"the instrument holds {after['settings'].get(key)!r}")
    check(not os.path.exists(os.path.join(data, "Tz3k.settings.txt")), f"{name}: file left")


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
        expect_finished(name, folder, link, state, data, before)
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


def guarded(name, *rest):
    try:
        scenario(name, *rest)
    except Exception as error:  # a scenario that breaks fails the test, not just its thread
        failures.append(f"{name}: {error!r}")


runs = [threading.Thread(target=guarded, args=arguments) for arguments in SCENARIOS]
for run in runs:
    run.start()
for run in runs:
    run.join()
for child in children:
    if child.poll() is None:
        child.kill()
        child.wait()

for failure in failures:
    print("FAILED:", failure)
sys.exit(1 if failures else 0)
