"""What the end-to-end tests of whole updates share: the simulated Tz3k
and `vorobsl update` as child processes, the simulator's state file, and the
checks of an instrument updated with every setting given back.

The test scripts run as SCRIPT VOROBSL VOROBSL_SIM ...; each calls finish()
at its end.
"""
import glob
import json
import os
import queue
import subprocess
import sys
import threading
import time

vorobsl, simulator = sys.argv[1:3]
failures = []
children = []  # every process started, stopped at the end whatever happened

# The settings a Tz3k keeps, as the settings file and the simulator name them.
KEPT = {"name": "i", "sn": "sn", "wake": "w", "padc": "padc", "ports": "ports"}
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
        self.reader = threading.Thread(target=self._read, args=(pipe,), daemon=True)
        self.reader.start()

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

    def all(self):
        """Every line, once the process has closed the pipe."""
        self.reader.join(timeout=WAIT_S)
        while not self.lines.empty():
            self.seen.append(self.lines.get())
        return self.seen


class Simulator:
    """vorobsl-sim as a Tz3k (or model) on a pseudo-terminal behind link, kept
    in state; options: more of its command line."""

    def __init__(self, link, state, *faults, serial=None, model="Tz3k", options=()):
        arguments = ["--model", model, "--link", link, "--state-file", state, "--trace",
                     *options]
        if serial is not None:
            arguments += ["--serial", serial]
        for fault in faults:
            arguments += ["--fault", fault]
        self.link = link
        self.process = subprocess.Popen([simulator, *arguments], stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, text=True)
        children.append(self.process)
        # The terminal's path: the link is in place.
        self.path = self.process.stdout.readline().strip()
        self.trace = Lines(self.process.stderr)

    def kill(self):
        """The instrument gone, as a pulled cable: its port goes too. (Its link
        would otherwise lead to whichever simulator gets the terminal's number
        next, another instrument.)"""
        self.process.kill()
        self.process.wait()
        if os.path.islink(self.link):
            os.unlink(self.link)

    def stop(self):
        self.process.terminate()
        self.process.wait()


class Update:
    """One `vorobsl update --yes --json` on the port."""

    def __init__(self, port, data, *more_ports):
        ports = [word for each in (port, *more_ports) for word in ("--port", each)]
        self.process = subprocess.Popen(
            [vorobsl, "update", "--yes", "--json", "--data-dir", data, *ports],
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
            elif item == "setting-bytes":  # bytes outside printable ASCII, as Latin-1
                key, _, value = rest.partition(" ")
                state["settings"][key] = bytes.fromhex(value).decode("latin-1")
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


def expect_updated(name, document, state, data, before, saves=1):
    """An update's document and the instrument's state file afterwards: new
    firmware running and every kept setting back (before: the settings as
    the simulator held them first), and saved in the history saves times
    (None: any number, one of them what the instrument holds: a run that
    finishes a cut one keeps what the instrument held then too)."""
    check(document.get("exitStatus") == 0 and document.get("result") == 1,
          f"{name}: ended with {document.get('exitStatus')}: {errors_in(document)}")
    check(document.get("settingsRestored") is True, f"{name}: settings not restored")
    check(errors_in(document) == [], f"{name}: messages {errors_in(document)}")
    after = read_state(state)
    check(after.get("mode") == "app" and reset_vector(after) == NEW_RESET_VECTOR,
          f"{name}: not running the new firmware: {after.get('mode')} {reset_vector(after)}")
    for key in KEPT.values():
        check(after["settings"].get(key) == before[key],
              f"{name}: {key} is {after['settings'].get(key)!r}, was {before[key]!r}")
    # What the updater saved is what the instrument holds again.
    saved = sorted(glob.glob(os.path.join(data, "history", "*.settings.txt")),
                   key=os.path.getmtime)
    if check(saved and saves in (None, len(saved)), f"{name}: saved settings {saved}"):
        held = {file_key: after["settings"].get(key) for file_key, key in KEPT.items()}
        copies = [read_settings_file(path) for path in saved]
        check(any(all(copy.get(k) == v for k, v in held.items()) for copy in copies),
              f"{name}: no saved copy holds what the instrument holds ({held}); saved: {copies}")
    check(not os.path.exists(os.path.join(data, "Tz3k.settings.txt")), f"{name}: file left")


def side_by_side(scenarios):
    """Runs each (name, run) on a thread of its own, then finish(): a
    scenario that breaks fails the test, not just its thread."""

    def guarded(name, run):
        try:
            run()
        except Exception as error:
            failures.append(f"{name}: {error!r}")

    threads = [threading.Thread(target=guarded, args=scenario) for scenario in scenarios]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    finish()


def finish():
    """Stops every child still running, says what failed, and exits."""
    for child in children:
        if child.poll() is None:
            child.kill()
            child.wait()
    for failure in failures:
        print("FAILED:", failure)
    sys.exit(1 if failures else 0)
