#!/usr/bin/env python3
"""Every option a program's --help shows (each of vorobsl's commands too) is
in its man page, so the manual never leaves one out.

Usage: man_page_test.py PROGRAM MAN_PAGE [COMMAND...]
"""
import re
import subprocess
import sys

program, page = sys.argv[1:3]
commands = sys.argv[3:] or [None]
with open(page, encoding="utf-8") as file:
    manual = file.read().replace("\\-", "-")
missing = []
for command in commands:
    words = [program] + ([command] if command else []) + ["--help"]
    shown = subprocess.run(words, capture_output=True, text=True, check=True).stdout
    for option in sorted(set(re.findall(r"(?m)^\s+(?:-\w,)?(--[a-z][a-z-]*)", shown))):
        if option not in manual:
            missing.append(f"{' '.join(words[:-1])} {option}")
for what in missing:
    print("not in the man page:", what)
sys.exit(1 if missing else 0)
