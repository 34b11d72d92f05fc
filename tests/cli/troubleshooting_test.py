#!/usr/bin/env python3
"""Every row of the troubleshooting table made to happen: vorobsl update
against the simulator (or a port, a file, a data folder or a device server
made for the case), and its code, exit status, last line and one message
checked against the row the code's own table gives.

Rows that no run of the program can make happen (a fault of the program, a
file lost mid-update, a process out of descriptors) are made in the C++ tests
named in UNIT_LEVEL.

Usage: troubleshooting_test.py VOROBSL VOROBSL_SIM MAKE_TROUBLESHOOTING SAMPLE_FIRMWARE
"""
import concurrent.futures
import json
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import threading

from instrument_runs import Simulator, check, failures, finish, vorobsl

make_troubleshooting, sample = sys.argv[3:5]

# Rows made at the lowest level that can make them, and where.
UNIT_LEVEL = {
    "port-out-of-resources":
        "LinuxPortTest.ANameTooLongIsNoPortAndNoDescriptorLeftIsOutOfResources, "
        "TroubleshootingTest.*",
    "server-keeps-line": "NetworkPortTest.Rfc2217ServerThatKeepsItsOwnSpeedIsNamed, "
                         "TroubleshootingTest.*",
    "cancelled": "UpdateTest.QuittingCancelsUntilTheBootRequest",
    "journal-unwritable": "TroubleshootingTest.*",
    "settings-file-missing": "TroubleshootingTest.*",
    "settings-file-unreadable": "TroubleshootingTest.*",
    "records-incomplete": "UpdateTest.ADataFolderLostMidUpdateIsNoPlainSuccess",
    "data-flash": "FaultMatrixTest (data erase), TroubleshootingTest.*",
    "data-erase-failed": "TroubleshootingTest.*",
    "serial-invalid": "UpdateTest (a serial number too long); the command line refuses it "
                      "as a usage error",
    "program-fault": "TroubleshootingTest.*",
    "launch-error": "TroubleshootingTest.*",
}


def rows():
    done = subprocess.run([make_troubleshooting, "--json"], capture_output=True, text=True,
                          check=True)
    return {row["id"]: row for row in json.loads(done.stdout)}


def first_paragraph(text):
    """As the table shows a message: up to its first blank line, on one line."""
    return re.sub(r" +", " ", text.split("\n\n")[0].replace("\n", " "))


def pattern(text):
    """The row's text, "…" matching what differs from run to run."""
    return re.compile(".*".join(re.escape(part) for part in text.split("…")), re.DOTALL)


class Case:
    """One run of vorobsl update --json on port, with more arguments; as
    runs it under another command (a user without permission)."""

    def __init__(self, folder, port, *more, data=None, wrap=()):
        self.folder = folder
        self.port = port
        self.more = more
        self.data = data or os.path.join(folder, "data")
        self.wrap = wrap

    def run(self):
        done = subprocess.run([*self.wrap, vorobsl, "update", "--yes", "--json", "--data-dir",
                               self.data, "--port", self.port, *self.more],
                              stdin=subprocess.DEVNULL, capture_output=True, text=True,
                              timeout=120)
        try:
            document = json.loads(done.stdout)
        except json.JSONDecodeError:
            document = {}
        lines = done.stderr.strip().splitlines()
        return done.returncode, document, lines[-1] if lines else ""


def expect(row, name, run):
    status, document, last = run
    errors = [m for m in document.get("messages", []) if m.get("kind") == "error"]
    result = document.get("result")
    codes = row["codes"] or [1]
    check(status == row["exitStatus"] and document.get("exitStatus") == status,
          f"{name}: exit status {status}, the row says {row['exitStatus']}")
    check(result in codes, f"{name}: result {result}, the row says {codes}")
    if row["codes"]:
        check(f"(error {result})" in last, f"{name}: the last line names no code: {last!r}")
    if not check(len(errors) == 1, f"{name}: messages {[m.get('title') for m in errors]}"):
        return
    said = errors[0]
    # The table's messages are for the built-in image's model; the run's name its image's.
    model = (document.get("image") or {}).get("model") or "Tz3k"
    text = row["text"].replace("your Tz3k", "your " + model)
    check(said["title"] == row["title"] and pattern(text).fullmatch(first_paragraph(said["text"])),
          f"{name}: said {said['title']}: {first_paragraph(said['text'])!r}; the row: "
          f"{row['title']}: {row['text']!r}")


def simulated(*faults, **options):
    """A case against a simulated Tz3k (or model) with faults."""

    def make(folder):
        sim = Simulator(os.path.join(folder, "port"), os.path.join(folder, "state"), *faults,
                        **options)
        return sim, [Case(folder, sim.link)]

    return make


def with_file(make_file, *more):
    """--rep --firmware FILE (made in the case's folder by make_file) on a simulated Tz3k."""

    def make(folder):
        sim = Simulator(os.path.join(folder, "port"), os.path.join(folder, "state"))
        return sim, [Case(folder, sim.link, "--rep", "--firmware", make_file(folder), *more)]

    return make


def sample_copy(folder):
    path = os.path.join(folder, "Tz3k-2-04.txt")
    shutil.copyfile(sample, path)
    return path


def written(name, text):
    def make_file(folder):
        path = os.path.join(folder, name)
        with open(path, "w", encoding="ascii") as file:
            file.write(text)
        return path

    return make_file


def vectors_only(folder):
    with open(sample, encoding="ascii") as file:
        text = file.read()
    return written("vectors.txt", text[text.index("@FFE0"):])(folder)


def badly_signed(folder):
    path = sample_copy(folder)
    written("Tz3k-2-04.txt.minisig", "no signature\n")(folder)
    return path


def signed_by_a_stranger(folder):
    path = sample_copy(folder)
    secret, public = os.path.join(folder, "k.key"), os.path.join(folder, "k.pub")
    subprocess.run(["minisign", "-G", "-W", "-s", secret, "-p", public], check=True,
                   capture_output=True)
    subprocess.run(["minisign", "-S", "-s", secret, "-m", path], check=True, capture_output=True)
    return path


def no_port(folder):
    return None, [Case(folder, os.path.join(folder, "none")),
                  Case(folder, "socket://" + "a" * 300 + ":4000")]


def forbidden(folder):
    """The port's device open to nobody; root is made another user to see it."""
    sim = Simulator(os.path.join(folder, "port"), os.path.join(folder, "state"))
    os.chmod(os.path.realpath(sim.link), 0)
    wrap = ()
    if os.geteuid() == 0:
        os.chmod(os.path.dirname(folder), 0o711)
        os.chmod(folder, 0o777)
        wrap = ("setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups")
    return sim, [Case(folder, sim.link, wrap=wrap)]


def held(folder):
    """Another program holds the port open (this test, as a terminal program would)."""
    sim = Simulator(os.path.join(folder, "port"), os.path.join(folder, "state"))
    holder = os.open(sim.link, os.O_RDWR | os.O_NOCTTY)

    class Holding:
        def stop(self):
            os.close(holder)
            sim.stop()

    return Holding(), [Case(folder, sim.link)]


def busy_device_server(folder):
    """A raw TCP device server serving another client: it takes the connection,
    says so and hangs up, as ser2net does; then the silent instrument."""
    server = socket.create_server(("127.0.0.1", 0))

    def serve():
        while True:
            try:
                client, _ = server.accept()
            except OSError:
                return
            client.sendall(b"Port already in use\r\n")
            client.close()

    threading.Thread(target=serve, daemon=True).start()
    sim = Simulator(os.path.join(folder, "port"), os.path.join(folder, "state"), "silence")

    class Serving:
        def stop(self):
            server.close()
            sim.stop()

    port = server.getsockname()[1]
    return Serving(), [Case(folder, f"socket://127.0.0.1:{port}"), Case(folder, sim.link)]


def settings_file_is_a_folder(folder):
    sim = Simulator(os.path.join(folder, "port"), os.path.join(folder, "state"))
    os.makedirs(os.path.join(folder, "data", "Tz3k.settings.txt"))
    return sim, [Case(folder, sim.link)]


def data_folder_in_a_file(folder):
    written("file", "")(folder)
    return None, [Case(folder, "/dev/null", data=os.path.join(folder, "file", "data"))]


SCENARIOS = {
    "port-missing": no_port,
    "port-permission": forbidden,
    "port-in-use": held,
    "port-not-serial": lambda folder: (None, [Case(folder, "/dev/null")]),
    "no-answer": busy_device_server,
    "version-too-old": simulated(model="Tz30", options=("--firmware-version", "1.02")),
    "wrong-model": simulated(model="Tz30"),
    "newer-kept": simulated(options=("--firmware-version", "2.10")),
    "recovery": simulated(options=("--state", "active-bootloader")),
    "battery": simulated(options=("--battery", "5")),
    "settings-not-given": simulated("error=get -padc"),
    "settings-not-written": settings_file_is_a_folder,
    "data-folder": data_folder_in_a_file,
    "loader-unreachable": simulated("refuse=version"),
    "no-loader": simulated("no-bootloader"),
    "erase-failed": simulated("refuse=erase"),
    "restart-failed": simulated("no-start"),
    "another-model-after-restart": simulated("restart-as=Tz30"),
    "another-instrument": simulated("swap"),
    "firmware-corrupt": simulated("garble=post"),
    "restore-partly": simulated("error=set -w"),
    "restore-failed": simulated("cut=restore"),
    "settings-not-held": simulated("forget=set -w"),
    "file-invalid": lambda folder: (None, [Case(folder, "/dev/null", "--rep", "--firmware",
                                                "/etc/passwd")]),
    "file-folder": lambda folder: (None, [Case(folder, "/dev/null", "--rep", "--firmware",
                                               folder)]),
    "file-unreadable": lambda folder: (None, [Case(folder, "/dev/null", "--rep", "--firmware",
                                                   os.path.join(folder, "none.txt"))]),
    "image-unfit": with_file(written("unfit.txt", "@0200\n01 02\n@FFFE\n00 CC\nq\n")),
    "bad-signature": with_file(badly_signed),
    "unknown-signer": with_file(signed_by_a_stranger),
    "unsigned-refused": with_file(sample_copy, "--require-signed"),
    "key-file": with_file(sample_copy, "--trusted-key", "/etc/hostname"),
}

# Rows with several ways in: each is made.
MORE = {
    "settings-unread": [simulated("settings-fail"), simulated("uninitialized")],
    "upload-failed": [simulated("refuse=program"), with_file(vectors_only)],
}


def run_case(row, name, make, root):
    folder = tempfile.mkdtemp(dir=root)
    running, cases = make(folder)
    try:
        for number, case in enumerate(cases):
            expect(row, f"{name} #{number + 1}" if len(cases) > 1 else name, case.run())
    finally:
        if running is not None:
            running.stop()


def main():
    table = rows()
    made = set(SCENARIOS) | set(MORE)
    for row_id in table:
        check(row_id in made or row_id in UNIT_LEVEL, f"row {row_id} is made by no test")
    for name in made | set(UNIT_LEVEL):
        check(name in table, f"{name} is no row of the table")
    work = [(table[name], name, make) for name, make in SCENARIOS.items() if name in table]
    work += [(table[name], f"{name} ({index + 1})", make) for name, makes in MORE.items()
             if name in table for index, make in enumerate(makes)]
    with tempfile.TemporaryDirectory() as root:
        # The simulator answers at once: a few side by side keep the run short.
        with concurrent.futures.ThreadPoolExecutor(max_workers=6) as pool:
            for done in [pool.submit(run_case, *item, root) for item in work]:
                try:
                    done.result()
                except Exception as error:  # a case that breaks fails the test, not the rest
                    failures.append(repr(error))
    finish()


main()
