#!/usr/bin/env python3
"""The --json documents of vorobsl, checked against the schema the package
installs (docs/vorobsl.schema.json): a successful and a failed update of
simulated instruments, an update of several at once, the other commands'
documents and a line of the station's report; and one instrument and its port
named alike (port, model, serial, name) in each of them.

Usage: json_schema_test.py VOROBSL VOROBSL_SIM SCHEMA
"""
import json
import os
import subprocess
import sys
import tempfile
import time

import jsonschema

vorobsl, simulator, schema_file = sys.argv[1:4]
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


with open(schema_file, encoding="utf-8") as schema_text:
    schema = json.load(schema_text)
jsonschema.Draft7Validator.check_schema(schema)
validator = jsonschema.Draft7Validator(schema)
# A station's report line is no --json document: its own definition.
report_line_validator = jsonschema.Draft7Validator(
    {"$ref": "#/definitions/stationReportLine", "definitions": schema["definitions"]})


def run(*arguments, status):
    """Runs vorobsl; stdout must be one valid document and the exit status as given."""
    done = subprocess.run([vorobsl, *arguments], capture_output=True, text=True,
                          stdin=subprocess.DEVNULL, timeout=120)
    name = " ".join(arguments[:1])
    check(done.returncode == status,
          f"{name}: exit status {done.returncode}, not {status}: {done.stderr}")
    try:
        document = json.loads(done.stdout)
    except json.JSONDecodeError as error:
        failures.append(f"{name}: stdout is not one JSON document ({error}): {done.stdout!r}")
        return {}
    for error in validator.iter_errors(document):
        failures.append(f"{name}: {error.message} at {list(error.absolute_path)}")
    check(document.get("exitStatus") == status, f"{name}: exitStatus {document.get('exitStatus')}")
    return document


class Simulator:
    def __init__(self, folder, *arguments, link="port"):
        self.link = os.path.join(folder, link)
        self.process = subprocess.Popen([simulator, *arguments, "--link", self.link],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(50):
            if os.path.exists(self.link):
                break
            time.sleep(0.1)

    def __enter__(self):
        return self.link

    def __exit__(self, *_):
        self.process.terminate()
        self.process.wait()


# One instrument: its info, its update, the history of it, the station's
# report line of it (updated again, --force).
with tempfile.TemporaryDirectory() as folder:
    data = os.path.join(folder, "data")
    watch = os.path.join(folder, "watch")
    report = os.path.join(folder, "report.jsonl")
    os.mkdir(watch)
    with Simulator(folder, "--model", "Tz3k", link="watch/port") as port:
        info = run("info", "--port", port, "--data-dir", data, "--json", status=0)
        check(info.get("model") == "Tz3k" and info.get("update") == "yes", f"info: {info}")
        done = run("update", "--port", port, "--data-dir", data, "--yes", "--json", status=0)
        history = run("history", "--data-dir", data, "--json", status=0)
        station = subprocess.run([vorobsl, "station", "--watch", watch, "--exit-after", "1",
                                  "--force", "--yes", "--data-dir", data, "--report", report],
                                 capture_output=True, text=True, stdin=subprocess.DEVNULL,
                                 timeout=120)
        check(station.returncode == 0, f"station: status {station.returncode}: {station.stderr}")
    lines = [json.loads(line) for line in open(report, encoding="utf-8")]
    for line in lines:
        for error in report_line_validator.iter_errors(line):
            failures.append(f"station report: {error.message} at {list(error.absolute_path)}")
    check([line.get("outcome") for line in lines] == ["updated"], f"station report: {lines}")
    updates = history.get("updates", [])
    check(len(updates) == 1 and (updates[0].get("versionBefore"), updates[0].get("versionAfter"))
          == (203, 204), f"history: {updates}")
    # The same words for the same instrument in every document.
    identity = {"port": port, "model": "Tz3k", "serial": "TK-040117", "name": "FIELD01"}
    for name, document in [("info", info), ("update", done), ("history", (updates or [{}])[0]),
                           ("station report", (lines or [{}])[0])]:
        check({key: document.get(key) for key in identity} == identity,
              f"{name} names the instrument otherwise: {document}")
    check((info.get("firmware") or {}).get("version") == done.get("versionBefore"),
          "info's firmware version is not the update's version before")
    check(done.get("result") == 1, "update: result")
    check((done.get("versionBefore"), done.get("versionAfter")) == (203, 204), "update: versions")
    check(done.get("settings", {}).get("ports") == "1 3 5 7 9", "update: settings")
    check(done.get("settingsRestored") is True, "update: settings restored")
    steps = done.get("steps", [])
    check(len(steps) >= 9 and all(step["code"] == 1 for step in steps), f"update: steps {steps}")
    check(str(done.get("summary")).startswith("Successfully updated firmware in"), "summary")

with tempfile.TemporaryDirectory() as folder:
    with Simulator(folder, "--model", "Tz30") as port:
        failed = run("update", "--port", port, "--rep", "--data-dir", folder, "--json", status=1)
    check(failed.get("result") == -121, "failed update: result")
    check(failed.get("steps") == [{"status": "Connecting to Tz3k...", "code": -121}],
          f"failed update: steps {failed.get('steps')}")
    check(failed.get("model") == "Tz30" and failed.get("versionAfter") is None,
          "failed update: the instrument as found")
    check([m["title"] for m in failed.get("messages", [])] == ["Wrong Device"],
          "failed update: its message")
    missing = run("update", "--port", "ttyS99", "--rep", "--firmware",
                  os.path.join(folder, "none.txt"), "--json", status=1)
    check(missing.get("result") == -2 and missing.get("steps") == [], "no firmware file")

# A new serial number given on purpose, and a setting the instrument
# acknowledges but does not keep: both are differences, the second one leaves
# the settings not all restored.
with tempfile.TemporaryDirectory() as folder:
    with Simulator(folder, "--model", "Tz3k", "--fault", "forget=set -w") as port:
        kept = run("update", "--port", port, "--factory", "--new-serial", "TK-100200",
                   "--data-dir", os.path.join(folder, "data"), "--yes", "--json", status=3)
    check(kept.get("result") == -35 and kept.get("settingsRestored") is False,
          "settings not all restored: result")
    check(kept.get("differences") == [
        {"setting": "sn", "saved": "TK-040117", "restored": "TK-100200", "readBack": "TK-100200"},
        {"setting": "wake", "saved": "900", "restored": "900", "readBack": "60"},
    ], f"settings not all restored: differences {kept.get('differences')}")
    check("Settings Not Restored" in [m["title"] for m in kept.get("messages", [])],
          "settings not all restored: its message")

# Three instruments at once, one of another model: one document for the run,
# each port's as an update of that port alone gives it.
with tempfile.TemporaryDirectory() as folder:
    models = ["Tz3k", "Tz30", "Tz3k"]
    instruments = [Simulator(folder, "--model", model, "--serial", f"SN-{i}", link=f"port{i}")
                   for i, model in enumerate(models)]
    try:
        ports = [instrument.link for instrument in instruments]
        arguments = [word for port in ports for word in ("--port", port)]
        several = run("update", *arguments, "--data-dir", os.path.join(folder, "data"), "--yes",
                      "--json", status=1)
    finally:
        for instrument in instruments:
            instrument.__exit__()
    documents = several.get("ports", [])
    check([d.get("port") for d in documents] == ports, f"several: the ports {documents}")
    check([(d.get("result"), d.get("exitStatus")) for d in documents]
          == [(1, 0), (-121, 1), (1, 0)], "several: each port's result and exit status")
    if len(documents) == 3:
        check([documents[i].get("serial") for i in (0, 2)] == ["SN-0", "SN-2"],
              "several: each instrument's own serial number")
        check(documents[1].get("steps") == [{"status": "Connecting to Tz3k...", "code": -121}]
              and [m["title"] for m in documents[1].get("messages", [])]
              == ["Data Erase Warning", "Wrong Device"],
              f"several: the failed port's document {documents[1]}")
        # The warning shown once for all is in each port's document, as alone.
        check(all([m["title"] for m in d.get("messages", [])][:1] == ["Data Erase Warning"]
                  for d in documents), "several: the warning in every document")
        check(documents[0].get("settingsRestored") is True
              and str(documents[2].get("summary")).startswith("Successfully updated firmware"),
              "several: the updated ports' documents")

# An update stopped after the erase leaves the instrument in its bootloader:
# info says so, and what the journal knows of it.
with tempfile.TemporaryDirectory() as folder:
    data = os.path.join(folder, "data")
    with Simulator(folder, "--model", "Tz3k", "--fault", "drop=program") as port:
        stopped = run("update", "--port", port, "--data-dir", data, "--yes", "--json", status=1)
        check(stopped.get("versionAfter") is None and stopped.get("result", 0) < 0, "stopped")
        waiting = run("info", "--port", port, "--data-dir", data, "--json", status=0)
    check(waiting.get("found") == "bootloader", f"info in the bootloader: {waiting}")
    entries = waiting.get("journal", [])
    check(len(entries) == 1 and entries[0]["serial"] == "TK-040117"
          and entries[0]["port"] == port
          and "erased" in [p["phase"] for p in entries[0]["phases"]],
          f"info's journal: {entries}")

image = run("image", "--json", status=0)
check(image.get("title") == "Tz3k 2.04" and image.get("version") == 204, "image")
run("image", "/nonexistent.txt", "--json", status=1)
run("ports", "--json", status=0)

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("json_schema_test: every document matches the schema")
