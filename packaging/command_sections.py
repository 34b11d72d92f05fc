#!/usr/bin/env python3
"""Writes a help2man include file with a section for each of vorobsl's
commands, made from the command's own --help: its purpose, its usage and every
option with its text, so the man page documents all of them and never falls
behind the program.

Usage: command_sections.py VOROBSL OUTPUT
"""
import re
import subprocess
import sys

COMMANDS = ["update", "station", "history", "ports", "info", "image"]


def roff(text):
    """Text as man shows it: backslashes and hyphens escaped, no line starting with a dot."""
    text = text.replace("\\", "\\e").replace("-", "\\-")
    return "\\&" + text if text.startswith((".", "'")) else text


def options(help_text):
    """(option words, text) for each option of a CLI11 help text."""
    found = []
    in_options = False
    for line in help_text.splitlines():
        if line.startswith("Options:") or line.startswith("Positionals:"):
            in_options = True
            continue
        if in_options and not line.strip():
            in_options = False
            continue
        if not in_options:
            continue
        if re.match(r"^\s{20,}\S", line) and found:  # the text of the option above
            found[-1] = (found[-1][0], (found[-1][1] + " " + line.strip()).strip())
            continue
        words, _, text = line.strip().partition("  ")
        found.append((words.strip(), text.strip()))
    return found


def section(command, help_text):
    lines = help_text.splitlines()
    purpose = lines[0].strip()
    usage = next((line for line in lines if line.startswith("Usage:")), "")
    footer = help_text.split("\n\n")[-1].strip()
    out = [f".SS {command}", roff(purpose[0].upper() + purpose[1:]) + ".", ".PP",
           ".B " + roff(usage.replace("Usage: ", "").strip())]
    for words, text in options(help_text):
        if words.startswith("-h,--help") or words.startswith("--version"):
            continue
        out += [".TP", ".B " + roff(words), roff(text)]
    if footer.startswith("Exit status"):
        out += [".PP", roff(" ".join(footer.split()))]
    return "\n".join(out)


def main():
    vorobsl, output = sys.argv[1:3]
    helps = {command: subprocess.run([vorobsl, command, "--help"], capture_output=True,
                                     text=True, check=True).stdout for command in COMMANDS}
    # Which commands take --json, as their own help says.
    json_commands = [c for c in COMMANDS
                     if any(words.startswith("--json") for words, _ in options(helps[c]))]
    others = [c for c in COMMANDS if c not in json_commands]
    parts = ["[commands]",
             "Each command answers \\fB\\-\\-help\\fR and \\fB\\-\\-version\\fR; "
             f"with \\fB\\-\\-json\\fR, {', '.join(json_commands[:-1])} and {json_commands[-1]} "
             "print one JSON document (JSON OUTPUT)"
             + (f"; {' and '.join(others)} {'does' if len(others) == 1 else 'do'} not take it"
                if others else "") + "."]
    for command in COMMANDS:
        parts.append(section(command, helps[command]))
    with open(output, "w", encoding="utf-8") as file:
        file.write("\n".join(parts) + "\n")


main()
