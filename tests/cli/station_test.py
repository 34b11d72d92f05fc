#!/usr/bin/env python3
"""vorobsl station with simulated instruments plugged in one by one as links
in a watched folder: several models, one already up to date, one failing,
one whose settings do not all come back, one unplugged mid-upload and
plugged back; then the report's lines, the instruments' state files and
`vorobsl history`, which must agree with the report. Then Ctrl-C in the
middle of an upload.

Each instrument is plugged in once the station has begun the one before, and
unplugged once the station is seen uploading to it (a simulator fault holds
it there); nothing waits on the clock.

Usage: station_test.py VOROBSL VOROBSL_SIM SCHEMA
"""
import json
import os
import signal
import subprocess
import sys
import tempfile

import jsonschema

from instrument_runs import (KEPT, NEW_RESET_VECTOR, Lines, Simulator, await_state, check,
                             children, failures, finish, read_state, reset_vector, vorobsl,
                             WAIT_S)

schema_file = sys.argv[3]
MID_UPLOAD = 1 + 119 + 1 + 20  # bootloader frames before the 21st write frame


def link(port):
    """The link of port a, b, ... named as udev names an adapter: longer than
    any port name the engine holds, so the station opens the device it leads to."""
    return f"usb-Halvern_VoroLink_USB_Serial_Adapter_{port.upper()}0042-if00-port0"


class Station:
    """vorobsl station on the folder, without a terminal; count: --exit-after's,
    None for none."""

    def __init__(self, watch, data, report, count, *more):
        ending = ["--exit-after", str(count)] if count is not None else []
        # What it says on stderr (a sanitizer's report) goes to a file, told
        # when it ends badly; a pipe nobody reads could stop it.
        self.errors = tempfile.TemporaryFile(mode="w+")
        self.process = subprocess.Popen(
            [vorobsl, "station", "--watch", watch, "--report", report, *ending, "--yes",
             "--data-dir", data, *more],
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=self.errors, text=True)
        children.append(self.process)
        self.out = Lines(self.process.stdout)

    def finish(self):
        try:
            status = self.process.wait(timeout=120)
        except subprocess.TimeoutExpired:
            failures.append("the station did not end within two minutes: "
                            + "".join(self.out.all()))
            return None
        self.errors.seek(0)
        said = self.errors.read()
        if said:
            print(f"the station ended with {status}; on stderr:\n{said}")
        return status


def validator(definition):
    with open(schema_file, encoding="utf-8") as file:
        schema = json.load(file)
    return jsonschema.Draft7Validator(
        {"$ref": f"#/definitions/{definition}", "definitions": schema["definitions"]})


def main():
    with tempfile.TemporaryDirectory() as folder:
        watch = os.path.join(folder, "watch")
        os.mkdir(watch)
        data = os.path.join(folder, "data")
        report = os.path.join(folder, "report.jsonl")
        states = {}
        sims = {}

        def plug(port, serial, *faults, model="Tz3k", options=()):
            states[port] = os.path.join(folder, f"{port}.state")
            sims[port] = Simulator(os.path.join(watch, link(port)), states[port], *faults,
                                   serial=serial, model=model, options=options)
            check(station.out.await_line(f"[{link(port)}] Connecting to Tz3k..."),
                  f"{port}: the station never began it")

        # a updated; b up to date; c of a model not asked for; d with flat
        # batteries; e unplugged mid-upload, then plugged back; f keeps its
        # own measurement interval: seven turns.
        station = Station(watch, data, report, 7, "--models", "tz3k,Hygrometer L")
        check(station.out.await_line("Watching "), "the station did not start")
        plug("a", "TK-000001")
        plug("b", "TK-000002", options=("--firmware-version", "2.04"))
        untouched = open(states["b"], encoding="utf-8").read()
        plug("c", "T30-000003", model="Tz30")
        plug("d", "TK-000004", options=("--battery", "5"))
        plug("e", "TK-000005", f"drop={MID_UPLOAD}")
        before = {port: read_state(states[port])["settings"] for port in ("a", "e")}
        held = (station.out.await_line(f"[{link('e')}] Uploading new firmware code...")
                and sims["e"].trace.await_line("connection dropped"))
        check(held, "e: never held in the upload")
        sims["e"].kill()
        check(station.out.await_line(f"[{link('e')}] Tz3k TK-000005 FIELD01: failed"),
              "e: no failure line once unplugged")
        state = read_state(states["e"])
        check(state.get("mode") == "active-bootloader" and reset_vector(state) != NEW_RESET_VECTOR,
              f"e: not cut off in the upload: {state.get('mode')}")
        sims["e"] = Simulator(os.path.join(watch, link("e")), states["e"])
        plug("f", "TK-000006", "forget=set -w")
        status = station.finish()
        check(status == 1, f"the station ended with {status}, not 1 (three turns failed)")
        # Six instruments in seven turns; e's last turn counts.
        summary = "6 instruments: 1 updated, 1 settings not restored, 2 failed, 1 up to date, " \
                  "1 left alone (7 turns)"
        check(summary + "\n" in station.out.all(), f"no summary line {summary!r}")
        # Plugged back, e waits in its bootloader: the station saw its port
        # unplugged, so the port's word is not enough; named, it is finished.
        e_device = os.path.realpath(os.path.join(watch, link("e")))
        named = subprocess.run([vorobsl, "update", "--port", e_device, "--data-dir", data, "--yes",
                                "--recover-serial", "TK-000005"],
                               capture_output=True, text=True, timeout=WAIT_S)
        check(named.returncode == 0, f"e named: status {named.returncode}: {named.stderr}")
        for sim in sims.values():
            if sim.process.poll() is None:
                sim.stop()

        lines = []
        with open(report, encoding="utf-8") as file:
            for text in file:
                lines.append(json.loads(text))
        check(len(lines) == 7, f"{len(lines)} report lines, not 7")
        report_lines = validator("stationReportLine")
        for line in lines:
            for error in report_lines.iter_errors(line):
                failures.append(f"report line {line.get('port')}: {error.message}")
        turns = {}
        for line in lines:
            port = {link(p): p for p in "abcdef"}.get(os.path.basename(line["port"]), line["port"])
            turns.setdefault(port, []).append(line)
        expected = {
            "a": [("TK-000001", "updated", "Tz3k", 203, 204)],
            "b": [("TK-000002", "up to date", "Tz3k", 204, 204)],
            "c": [("T30-000003", "left alone", "Tz30", None, None)],
            "d": [("TK-000004", "failed", "Tz3k", 203, None)],
            "e": [("TK-000005", "failed", "Tz3k", 203, None),
                  ("TK-000005", "failed", None, None, None)],
            "f": [("TK-000006", "settings not restored", "Tz3k", 203, 204)],
        }
        for port, wanted in expected.items():
            got = [(t["serial"], t["outcome"], t["model"], t["versionBefore"], t["versionAfter"])
                   for t in turns.get(port, [])]
            # A Tz30's versions are its own: only whether they are the same is checked.
            if port == "c" and got:
                check(got[0][3] == got[0][4] and got[0][3] is not None,
                      f"c: versions {got[0][3]} and {got[0][4]}")
                got = [(*got[0][:3], None, None)]
            # e was found in its bootloader the second time, its version unknown
            # until it answered after its restart.
            check(got == wanted, f"{port}: report {got}, expected {wanted}")
        for port, line in [(p, t) for p, ts in turns.items() for t in ts]:
            check(line["device"].startswith("/dev/pts/"), f"{port}: device {line['device']}")
            check(line["adapterSerial"] is None, f"{port}: adapter {line['adapterSerial']}")
        d = turns.get("d", [{}])[0]
        check(d.get("errorCode") == -130 and (d.get("message") or {}).get("title")
              == "Batteries Too Low", f"d: {d.get('errorCode')} {d.get('message')}")
        check(d.get("nextStep") == "replace its batteries, then plug it back in",
              f"d: next step {d.get('nextStep')}")
        e_cut = turns.get("e", [{}])[0]
        check(e_cut.get("nextStep") == "left in its bootloader: finish it by name with vorobsl "
              "update --recover-serial TK-000005", f"e: next step {e_cut.get('nextStep')}")
        e = (turns.get("e", [{}, {}]) + [{}, {}])[1]
        said = (e.get("message") or {}).get("text", "")
        check((e.get("message") or {}).get("title") == "Recovery Error"
              and "the port was unplugged since" in said and "--recover-serial" in said,
              f"e plugged back: {e.get('message')}")
        f = turns.get("f", [{}])[0]
        check([x["setting"] for x in f.get("differences", [])] == ["wake"],
              f"f: differences {f.get('differences')}")

        # Up to date: its state is as it was, and nothing but questions was sent to it.
        check(open(states["b"], encoding="utf-8").read() == untouched, "b: its state changed")
        sent = [line for line in sims["b"].trace.all() if "host >" in line]
        check(sent and all(line.split("host > ")[1].startswith("get ") for line in sent),
              f"b: sent {sent}")
        # Updated, the one plugged back too: new firmware, every kept setting as before.
        for port in ("a", "e"):
            after = await_state(states[port], lambda s: s.get("mode") == "app")
            check(reset_vector(after) == NEW_RESET_VECTOR, f"{port}: not on the new firmware")
            for key in KEPT.values():
                check(after["settings"].get(key) == before[port][key],
                      f"{port}: {key} is {after['settings'].get(key)!r}, "
                      f"was {before[port][key]!r}")

        # The history knows the updates the journal holds: a, e (one update,
        # finished by the run that named it) and f; and says of each what the
        # report said (of e, what its last run did).
        done = subprocess.run([vorobsl, "history", "--data-dir", data, "--json"],
                              capture_output=True, text=True, timeout=WAIT_S)
        history = json.loads(done.stdout)
        for error in validator("history").iter_errors(history):
            failures.append(f"history: {error.message}")
        updates = {u["serial"]: u for u in history.get("updates", [])}
        check(sorted(updates) == ["TK-000001", "TK-000005", "TK-000006"],
              f"history lists {sorted(updates)}")
        for port, serial in (("a", "TK-000001"), ("e", "TK-000005"), ("f", "TK-000006")):
            first, last = turns[port][0], turns[port][-1]
            if port == "e":
                last = {"outcome": "updated", "versionAfter": 204}
            update = updates.get(serial, {})
            check(update.get("outcome") == last["outcome"]
                  and update.get("versionAfter") == last["versionAfter"]
                  and update.get("versionBefore") == first["versionBefore"]
                  and update.get("time") == first["time"]
                  and update.get("port") == first["port"],
                  f"{port}: history {update}, report {first} ... {last}")


def interrupted():
    """Ctrl-C in the upload: no instrument plugged in afterwards is begun, and
    the one uploading is seen to its end, updated."""
    with tempfile.TemporaryDirectory() as folder:
        watch = os.path.join(folder, "watch")
        os.mkdir(watch)
        report = os.path.join(folder, "report.jsonl")
        station = Station(watch, os.path.join(folder, "data"), report, None)
        check(station.out.await_line("Watching "), "Ctrl-C: the station did not start")
        first = Simulator(os.path.join(watch, link("a")), os.path.join(folder, "a.state"))
        check(station.out.await_line(f"[{link('a')}] Uploading new firmware code..."),
              "Ctrl-C: never uploading")
        station.process.send_signal(signal.SIGINT)
        check(station.out.await_line("Don't Quit Now!"), "Ctrl-C: the update was not told")
        second = Simulator(os.path.join(watch, link("b")), os.path.join(folder, "b.state"))
        status = station.finish()
        first.stop()
        second.stop()
        check(status == 0, f"Ctrl-C: the station ended with {status}")
        with open(report, encoding="utf-8") as file:
            outcomes = [(json.loads(line)["port"], json.loads(line)["outcome"]) for line in file]
        check(outcomes == [(os.path.join(watch, link("a")), "updated")],
              f"Ctrl-C: report {outcomes}")
        check(not any(f"[{link('b')}]" in line for line in station.out.all()),
              "Ctrl-C: an instrument plugged in afterwards was begun")


def refusals():
    """What the station cannot work with, it refuses before it watches: a
    report it cannot add to (status 1), a watch that is no folder (usage)."""
    with tempfile.TemporaryDirectory() as folder:
        plain = os.path.join(folder, "plain")
        open(plain, "w", encoding="utf-8").close()
        for report, watch, status, said in [
                (os.path.join(folder, "missing", "r.jsonl"), folder, 1, "Report Error: cannot add to"),
                (folder, folder, 1, "Report Error: cannot add to"),
                (os.path.join(folder, "r.jsonl"), plain, 2, "is no folder")]:
            done = subprocess.run([vorobsl, "station", "--watch", watch, "--report", report,
                                   "--yes", "--data-dir", os.path.join(folder, "data")],
                                  stdin=subprocess.DEVNULL, capture_output=True, text=True,
                                  timeout=WAIT_S)
            check(done.returncode == status and said in done.stderr
                  and "Watching" not in done.stdout,
                  f"report {report}, watch {watch}: status {done.returncode}: {done.stderr}")


main()
interrupted()
refusals()
finish()
