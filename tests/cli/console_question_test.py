#!/usr/bin/env python3
"""The data-erase question answered on a terminal as a person would: vorobsl
update runs on a pseudo-terminal, asks "Continue? [y/N]", and the answer is
typed as keys — "y" then Enter, which a terminal sends as a carriage return.
The typed y must be echoed and Enter must end the answer (the question is
asked in line input), and the update then goes on to its end.

Usage: console_question_test.py VOROBSL VOROBSL_SIM
"""
import os
import pty
import subprocess
import tempfile

from instrument_runs import Simulator, check, finish, vorobsl
from typed_answer import WAIT_S, read_until


def answer_at_a_terminal(folder, count):
    """count instruments updated by one vorobsl update, asked once."""
    links = [os.path.join(folder, f"tz{n}") for n in range(count)]
    sims = [Simulator(link, os.path.join(folder, f"tz{n}.state")) for n, link in enumerate(links)]
    master, slave = pty.openpty()
    ports = [word for link in links for word in ("--port", link)]
    update = subprocess.Popen([vorobsl, "update", *ports, "--data-dir",
                               os.path.join(folder, "data")],
                              stdin=slave, stdout=slave, stderr=slave, close_fds=True)
    os.close(slave)
    seen = read_until(master, "Continue? [y/N] ", "")
    check("Continue? [y/N] " in seen, f"{count}: never asked: {seen!r}")
    os.write(master, b"y\r")
    seen = read_until(master, "updated" if count > 1 else "Successfully updated firmware", seen)
    answered = seen.split("Continue? [y/N] ", 1)[-1]
    check(answered.startswith("y"), f"{count}: the typed y was not echoed: {answered[:40]!r}")
    try:
        status = update.wait(timeout=WAIT_S)
    except subprocess.TimeoutExpired:
        update.kill()
        status = None
    for sim in sims:
        sim.stop()
    os.close(master)
    check(status == 0, f"{count}: the update ended with {status}: {seen[-400:]!r}")


def main():
    for count in (1, 2):
        with tempfile.TemporaryDirectory() as folder:
            answer_at_a_terminal(folder, count)


main()
finish()
