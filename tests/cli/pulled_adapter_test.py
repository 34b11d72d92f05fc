#!/usr/bin/env python3
"""A USB adapter pulled in the middle of the upload: its device vanishes and
every read fails at once (the simulator's pseudo-terminal closing does the
same to the port), so the update ends with -21 within a moment instead of
waiting out its time-outs and retries; the next run, the adapter back, finishes
it.

Usage: pulled_adapter_test.py VOROBSL VOROBSL_SIM
"""
import json
import os
import subprocess
import tempfile
import time

from instrument_runs import Simulator, Update, check, expect_updated, finish, read_state

# Far below what the time-outs and retries of a silent line add up to.
PROMPT_S = 5


def main():
    with tempfile.TemporaryDirectory() as folder:
        data = os.path.join(folder, "data")
        link = os.path.join(folder, "tz")
        state = os.path.join(folder, "tz.state")
        sim = Simulator(link, state, options=("--wire-speed",))
        before = read_state(state)["settings"]
        update = Update(link, data)
        check(update.status.await_line("Uploading new firmware code..."), "never uploaded")
        time.sleep(1)  # some frames in
        sim.kill()
        pulled = time.monotonic()
        document = update.finish()
        took = time.monotonic() - pulled
        check(document.get("result") == -21, f"pulled: result {document.get('result')}")
        check(took < PROMPT_S, f"pulled: the update took {took:.1f} s to end")
        print(f"the update ended {took:.2f} s after the adapter was pulled")

        again = Simulator(link, state)
        document = Update(link, data).finish()
        again.stop()
        expect_updated("plugged back", document, state, data, before)


main()
finish()
