#!/usr/bin/env python3
"""Signed firmware end to end: the maker's tool (minisign) makes a key and
signs the test firmware as the test runs; `vorobsl image` tells each
signature's state, and `vorobsl update --firmware` updates a simulated Tz3k
from a well-signed file but refuses a changed one, one signed by a key not
trusted and, with --require-signed, an unsigned one, before anything is sent.
Every document is checked against the schema.

Usage: signed_firmware_test.py VOROBSL VOROBSL_SIM FIRMWARE SCHEMA
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

import jsonschema

from instrument_runs import (Simulator, check, failures, finish, read_state, reset_vector,
                             vorobsl, NEW_RESET_VECTOR)

firmware, schema_file = sys.argv[3:5]
with open(schema_file, encoding="utf-8") as schema:
    validator = jsonschema.Draft7Validator(json.load(schema))


def vorobsl_json(*arguments):
    """Runs vorobsl with --json: its exit status and its document, checked against the schema."""
    done = subprocess.run([vorobsl, *arguments, "--json"], stdin=subprocess.DEVNULL,
                          capture_output=True, text=True, timeout=120)
    document = json.loads(done.stdout) if done.stdout else {}
    for error in validator.iter_errors(document):
        failures.append(f"{arguments[:2]}: {error.message} at {list(error.absolute_path)}")
    return done.returncode, document


def minisign(*arguments):
    subprocess.run(["minisign", *arguments], check=True, capture_output=True, timeout=60)


def titles(document):
    return [message["title"] for message in document.get("messages", [])]


def main():
    with tempfile.TemporaryDirectory() as folder:
        def path(name):
            return os.path.join(folder, name)

        # The maker's key pair, without a password (-W), made for this run alone.
        minisign("-G", "-W", "-p", path("maker.pub"), "-s", path("maker.key"))
        minisign("-G", "-W", "-p", path("other.pub"), "-s", path("other.key"))
        # The same firmware four times, each in a folder of its own (its name
        # gives the version the update checks the instrument runs afterwards).
        files = {}
        for case, key in (("good", "maker"), ("changed", "maker"), ("other", "other"),
                          ("unsigned", None)):
            os.mkdir(path(case))
            files[case] = os.path.join(path(case), "Tz3k-2-04.txt")
            shutil.copy(firmware, files[case])
            if key:
                minisign("-S", "-s", path(key + ".key"), "-m", files[case],
                         "-t", f"Tz3k 2.04 ({case}), released for the test")
        # One byte changed after signing.
        with open(files["changed"], "r+b") as changed:
            changed.seek(3)
            changed.write(b"1")
        trusted = ["--trusted-key", path("maker.pub")]

        # The state each file's signature is in, as `vorobsl image` tells it.
        for case, status, state, message in (
                ("good", 0, "good", []),
                ("changed", 1, "bad", ["Bad Signature"]),
                ("other", 1, "unknown key", ["Unknown Signer"]),
                ("unsigned", 0, "none", ["Unsigned Firmware"])):
            code, image = vorobsl_json("image", files[case], *trusted)
            signature = image.get("signature", {})
            check((code, signature.get("state"), titles(image)) == (status, state, message),
                  f"image {case}: {code} {signature} {titles(image)}")
        _, good = vorobsl_json("image", files["good"], *trusted)
        check(good.get("signature", {}).get("trustedComment")
              == "Tz3k 2.04 (good), released for the test", f"trusted comment: {good}")
        code, _ = vorobsl_json("image", files["good"])
        check(code == 1, "a file signed by a key not given is refused")
        code, keyless = vorobsl_json("image", files["good"], "--trusted-key", path("maker.key"))
        check(code == 1 and titles(keyless) == ["Key File Error"], f"secret key: {keyless}")

        # Updates: the refused ones never reach the instrument.
        data = path("data")
        state_file = path("state")
        instrument = Simulator(path("port"), state_file)
        before = read_state(state_file)
        for case, more, title, result in (("changed", [], "Bad Signature", -103),
                                          ("other", [], "Unknown Signer", -104),
                                          ("unsigned", ["--require-signed"],
                                           "Unsigned Firmware", -107)):
            code, refused = vorobsl_json("update", "--port", path("port"), "--rep", "--yes",
                                         "--data-dir", data, "--firmware", files[case],
                                         *trusted, *more)
            check((code, refused.get("result"), refused.get("steps"), titles(refused))
                  == (1, result, [], [title]), f"update {case} refused: {refused}")
        check(read_state(state_file) == before, "a refused file changed the instrument")
        code, done = vorobsl_json("update", "--port", path("port"), "--rep", "--yes",
                                  "--data-dir", data, "--firmware", files["good"],
                                  *trusted, "--require-signed")
        check(code == 0 and done.get("image", {}).get("signature", {}).get("state") == "good",
              f"update with a signed file: {done}")
        check(reset_vector(read_state(state_file)) == NEW_RESET_VECTOR, "not programmed")
        # An unsigned file is loaded with a warning where none is required.
        code, unsigned = vorobsl_json("update", "--port", path("port"), "--rep", "--yes",
                                      "--data-dir", data, "--firmware", files["unsigned"])
        check(code == 0 and titles(unsigned)[:1] == ["Unsigned Firmware"],
              f"update with an unsigned file: {unsigned}")
        instrument.stop()

        # The station: a changed file stops it before it watches; a signed one
        # updates the instrument plugged in.
        watch = path("watch")
        os.mkdir(watch)
        station = [vorobsl, "station", "--watch", watch, "--rep", "--yes", "--exit-after", "1",
                   "--data-dir", data, "--report", path("report.jsonl"), *trusted,
                   "--require-signed"]
        refused = subprocess.run([*station, "--firmware", files["changed"]],
                                 stdin=subprocess.DEVNULL, capture_output=True, text=True,
                                 timeout=60)
        check(refused.returncode == 1 and "Bad Signature" in refused.stderr
              and "Watching" not in refused.stdout, f"station, changed file: {refused.stderr}")
        plugged = Simulator(os.path.join(watch, "usb-signed-if00-port0"), path("station.state"))
        done = subprocess.run([*station, "--firmware", files["good"]], stdin=subprocess.DEVNULL,
                              capture_output=True, text=True, timeout=120)
        plugged.stop()
        with open(path("report.jsonl"), encoding="utf-8") as report:
            outcomes = [json.loads(line)["outcome"] for line in report]
        check(done.returncode == 0 and outcomes == ["updated"],
              f"station, signed file: {done.returncode} {outcomes} {done.stderr}")
        check(reset_vector(read_state(path("station.state"))) == NEW_RESET_VECTOR,
              "the station did not program it")
    finish()


main()
