#!/usr/bin/env python3
"""A question answered at a terminal as a person would: COMMAND runs on a
pseudo-terminal of 80 columns; once it shows QUESTION, ANSWER is typed as
keys, then Enter (a carriage return, as a terminal sends it). The typed
answer must be echoed after the question and Enter must end it (the question
is asked in line input); then the terminal must show DONE and COMMAND end
with status 0.

scripts/windows.sh runs vorobsl.exe through Wine this way (--console): Wine's
console then stands between the terminal and the program, as a Windows
console would, echoing only in the input mode the program sets. It takes
the terminal (switches its line discipline off) a moment after it starts;
keys typed before would reach it through the line discipline, Enter as a
line feed, so the answer is typed once it has.

Usage: typed_answer.py [--console] QUESTION ANSWER DONE COMMAND...
(console_question_test.py reads the terminal with its read_until.)
"""
import fcntl
import os
import pty
import re
import select
import struct
import subprocess
import sys
import termios
import time

WAIT_S = 120
# What a console draws with besides the text: cursor moves, colours, modes.
# Wine's console draws a blank as "erase to the end of the line, one column
# on" (ESC [ K ESC [ 1 C).
FORWARD = re.compile(r"\x1b\[([0-9]*)C")
CONTROLS = re.compile(r"\x1b\[[0-9;?]*[A-Za-z]|\x1b\][^\x07]*\x07|\x1b[=>()][0-9A-Za-z]?|\r")


def visible(seen):
    """What a person reads of the terminal's output."""
    spaced = FORWARD.sub(lambda forward: " " * int(forward.group(1) or 1), seen)
    return CONTROLS.sub("", spaced)


def read_until(fd, text, seen):
    """What the terminal showed (seen and more), once text is visible in it or
    after WAIT_S."""
    deadline = time.monotonic() + WAIT_S
    while text not in visible(seen) and time.monotonic() < deadline:
        ready, _, _ = select.select([fd], [], [], 0.2)
        if ready:
            try:
                seen += os.read(fd, 4096).decode("utf-8", "replace")
            except OSError:  # the program ended and closed the terminal
                break
    return seen


def taken_by_console(fd):
    """True once the terminal's line discipline is off (Wine's console reads it raw)."""
    deadline = time.monotonic() + WAIT_S
    while termios.tcgetattr(fd)[3] & termios.ICANON:
        if time.monotonic() > deadline:
            return False
        time.sleep(0.05)
    return True


def main():
    arguments = sys.argv[1:]
    console = arguments[0] == "--console"
    question, answer, done, *command = arguments[1:] if console else arguments
    master, slave = pty.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 80, 0, 0))
    process = subprocess.Popen(command, stdin=slave, stdout=slave, stderr=slave,
                               close_fds=True, start_new_session=True)
    os.close(slave)
    failures = []
    seen = read_until(master, question, "")
    shown = visible(seen)
    if question not in shown:
        failures.append(f"never asked {question!r}: {shown[-400:]!r}")
    elif console and not taken_by_console(master):
        failures.append("the console never took the terminal")
    else:
        os.write(master, answer.encode() + b"\r")
        seen = read_until(master, done, seen)
        shown = visible(seen)
        # A console may draw the question's line again as the keys come.
        after = [part.lstrip(" ") for part in shown.split(question)[1:]]
        if not any(part.startswith(answer) for part in after):
            failures.append(f"the typed {answer!r} was not echoed: {after[-1][:60]!r}")
        if done not in shown:
            failures.append(f"never showed {done!r} (Enter did not end the answer?): "
                            f"{shown[-400:]!r}")
    try:
        status = process.wait(timeout=WAIT_S)
    except subprocess.TimeoutExpired:
        process.kill()
        status = None
    os.close(master)
    if status != 0:
        failures.append(f"ended with {status}: {shown[-400:]!r}")
    for failure in failures:
        print(f"typed_answer.py: {failure}", file=sys.stderr)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
