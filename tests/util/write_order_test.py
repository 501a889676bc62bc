#!/usr/bin/env python3
"""A headless run watched by strace: every file the program replaces is flushed to the
disk before the rename that puts it in place, and its folder is flushed after it, so a
power loss leaves the old file or the new one.

Usage: write_order_test.py <plenumbra> <work folder>
Exits 77 (skipped) only where the system does not let strace trace.
"""
import os
import re
import shutil
import subprocess
import sys

program, work = sys.argv[1], os.path.abspath(sys.argv[2])
shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
if subprocess.run(["strace", "-o", os.devnull, "true"], stderr=subprocess.DEVNULL).returncode != 0:
    print("strace cannot trace processes here")
    sys.exit(77)

trace = os.path.join(work, "trace.txt")
calls = "fsync,fdatasync,rename,renameat,renameat2"
run = subprocess.run(["strace", "-f", "-qq", "-y", "-s", "4096", "-e", "trace=" + calls, "-o", trace, program,
                      "test-pattern", "-headless", "-frames", "30", "-output", os.path.join(work, "captura"),
                      "-datadir", os.path.join(work, "datos")], capture_output=True, text=True)
if run.returncode != 0:
    sys.exit(f"the run ended with {run.returncode}: {run.stderr}")

# One call per entry, a call that another thread interrupted joined to its end.
events, unfinished = [], {}
with open(trace, encoding="utf-8", errors="replace") as lines:
    for line in lines:
        pid, _, text = line.rstrip("\n").partition(" ")
        text = text.strip()
        if text.endswith("<unfinished ...>"):
            unfinished[pid] = text[: -len("<unfinished ...>")].rstrip()
            continue
        resumed = re.match(r"<\.\.\. \w+ resumed>(.*)", text)
        if resumed:
            text = unfinished.pop(pid, "") + resumed.group(1)
        events.append(text)

folder_arg = r"(?:AT_FDCWD|\d+)(?:<[^>]*>)?"
rename_forms = [re.compile(r'rename\("([^"]*)", "([^"]*)"\) += 0'),
                re.compile(r'renameat2?\(' + folder_arg + r', "([^"]*)", ' + folder_arg + r', "([^"]*)"(?:, \w+)?\) += 0')]
flushed_form = re.compile(r"f(?:data)?sync\(\d+<([^>]*)>\) += 0")
temporary_form = re.compile(r"\.\d+-\d+\.tmp$")


def flushes(path, indexes):
    return any(m and m.group(1) == path for m in (flushed_form.match(events[i]) for i in indexes))


renames = 0
for index, text in enumerate(events):
    found = next((m for m in (f.match(text) for f in rename_forms) if m), None)
    if not found:
        continue
    source, target = (os.path.abspath(p) for p in found.groups())
    if not temporary_form.search(source):
        continue
    renames += 1
    if not flushes(source, range(index)):
        sys.exit(f"{source} renamed without a flush before:\n" + "\n".join(events))
    if not flushes(os.path.dirname(target), range(index + 1, len(events))):
        sys.exit(f"the folder of {target} not flushed after the rename:\n" + "\n".join(events))

# The capture's picture and record at least.
if renames < 2:
    sys.exit(f"{renames} replacing writes seen:\n" + "\n".join(events))
# One flush of the file and one of its folder per write, however the bytes were written.
flush_count = sum(1 for text in events if flushed_form.match(text))
if flush_count != 2 * renames:
    sys.exit(f"{flush_count} flushes for {renames} writes:\n" + "\n".join(events))
print("\n".join(events))
print(f"ok: {renames} files, each flushed before its rename and its folder after")
