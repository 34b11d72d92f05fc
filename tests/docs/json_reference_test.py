#!/usr/bin/env python3
"""The man page's JSON OUTPUT section names every field the schema has, and
no other: each of the schema's definitions with fields has a subsection, and
its fields are tagged there by their path ("image.title", "steps[].code").

Usage: json_reference_test.py vorobsl-json.h2m vorobsl.schema.json
"""
import json
import re
import sys

include, schema_file = sys.argv[1:3]
# The subsections' titles and the definitions they describe.
SUBSECTIONS = {
    "update, one port": "update",
    "update, several ports": "updates",
    "info": "info",
    "history": "history",
    "ports": "ports",
    "image": "image",
    "station report line": "stationReportLine",
    "messages": "messages",
    "differences": "differences",
    "signature": "signature",
}


def fields(node, definitions, path=""):
    """The paths of the fields node holds: a field named by a reference to a
    definition with fields of its own is one path (that definition has its own
    subsection)."""
    found = [path] if path else []
    if "$ref" in node:
        return found
    for name, child in node.get("properties", {}).items():
        found += fields(child, definitions, f"{path}.{name}" if path else name)
    items = node.get("items", {})
    if "properties" in items:
        found += fields({"properties": items["properties"]}, definitions, f"{path}[]")[1:]
    return found


def documented():
    """Each subsection's title and the fields it tags."""
    text = open(include, encoding="utf-8").read()
    section = text.split("[json output]", 1)[1].split("\n[", 1)[0]
    parts = re.split(r'^\.SS "?([^"\n]*)"?$', section, flags=re.M)
    return {title: re.findall(r"^\.TP\n\.B (\S+)$", body, re.M)
            for title, body in zip(parts[1::2], parts[2::2])}


def main():
    definitions = json.load(open(schema_file, encoding="utf-8"))["definitions"]
    with_fields = {name for name, node in definitions.items()
                   if fields(node, definitions, name)[1:]}
    failures = []
    sections = documented()
    unknown = set(sections) - set(SUBSECTIONS)
    if unknown:
        failures.append(f"subsections the test does not know: {sorted(unknown)}")
    undescribed = with_fields - {SUBSECTIONS.get(title) for title in sections}
    if undescribed:
        failures.append(f"definitions without a subsection: {sorted(undescribed)}")
    for title, tagged in sections.items():
        name = SUBSECTIONS.get(title)
        if name not in definitions:
            continue
        node = definitions[name]
        # An array definition's fields are named by it ("messages[].title"),
        # an object's shared by reference by it too ("signature.state"); a
        # document's by their own names.
        shared = name in ("messages", "differences", "signature")
        wanted = fields(node, definitions, name)[1:] if shared else fields(node, definitions)
        if len(tagged) != len(set(tagged)):
            failures.append(f"{title}: a field tagged twice: {tagged}")
        missing = [f for f in wanted if f not in tagged]
        extra = [f for f in tagged if f not in wanted]
        if missing:
            failures.append(f"{title}: the man page lacks {missing}")
        if extra:
            failures.append(f"{title}: the schema has no {extra}")
    for failure in failures:
        print("FAILED:", failure)
    print(f"json_reference_test: {len(sections)} subsections, {len(failures)} failures")
    sys.exit(1 if failures else 0)


main()
