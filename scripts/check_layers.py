#!/usr/bin/env python3
"""Checks who may include whom in src/, then the tree's formatting.

Every file under src/ falls under the first rule whose pattern matches its path (relative to
src/); each of its quoted includes must match one of the rule's allowed patterns. In a pattern
`*` stays within one folder and `**` crosses folders. A file no rule covers, or an include that
names no file under src/, is an error too, so that a new folder gets its rule when it is made.

    scripts/check_layers.py [--root DIR] [--no-format]

Exit status 0 when everything keeps to the rules, 1 with one line per fault otherwise.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys

RESIDENT_SUBSYSTEMS = ["tube", "oscalls", "cli", "filing", "display"]
SUBSYSTEM_HEADERS = [f"resident/{s}/**" for s in RESIDENT_SUBSYSTEMS]

# (files, may include, the rule as a newcomer reads it)
RULES = [
    ("pc/**", ["pc/**"],
     "the PC knows nothing of the programs that run on it nor of the cards plugged in"),
    ("card/cpu/**", ["card/cpu/**"],
     "the ARM core knows only its own memory and the callbacks it is given"),
    ("card/tube/**", ["card/tube/**"],
     "the Tube registers are hardware of their own"),
    ("card/os/**", ["card/os/**", "card/cpu/**", "card/tube/**"],
     "the card's OS knows the ARM core and the registers, never the PC"),
    ("card/trace/**", ["card/trace/**", "card/tube/**", "pc/**"],
     "the wire trace sees the card's ports as the PC does"),
    ("card/scripted/**", ["card/scripted/**", "card/tube/**", "pc/**"],
     "the scripted peer stands in for the card on the PC's ports"),
    ("card/gdb/**", ["card/gdb/**", "card/*", "card/os/**", "card/cpu/**", "card/tube/**",
                     "pc/**"],
     "the debugger's server sees the card, its ARM core and its OS"),
    ("card/*", ["card/*", "card/os/**", "card/cpu/**", "card/tube/**", "pc/**"],
     "the card is its registers, its ARM core and its OS on the PC's ports"),
    ("client/**", ["client/**", "pc/**"],
     "clients reach the resident only through INT 64h"),
    ("arm/**", ["arm/**", "client/**", "pc/**"],
     "the ARM command reaches the resident only through INT 64h"),
    ("demos/**", ["demos/**", "client/**", "pc/**"],
     "the demonstration programs reach the resident only through INT 64h"),
    ("bench/**", ["bench/**", "pc/**"],
     "the benchmark stands alone, a PC program like any other"),
    ("resident/core/**", ["resident/**", "client/**", "pc/**"],
     "the resident reaches the card only through its ports"),
    ("resident/*.h", ["resident/*", "resident/*/*_state.h", "pc/**"],
     "the resident's shared state, which every subsystem includes, holds the subsystems' state "
     "records and nothing else of them"),
    ("resident/**", ["resident/*"] + SUBSYSTEM_HEADERS + ["client/**", "pc/**"],
     "a resident subsystem uses the shared state and the other subsystems, never core (the top "
     "layer) nor the card"),
    ("system/**", ["system/**", "pc/**", "card/**", "resident/core/zembrin_main.h", "arm/**",
                   "demos/**", "bench/**"],
     "the system wires the PC, the card and the programs by their public entries"),
    ("frontend/**", ["frontend/**", "system/**", "pc/**", "card/card.h"],
     "the front end owns a system and wires nothing by hand"),
]

SOURCE_SUFFIXES = (".c", ".cpp", ".h")
FORMATTED_FOLDERS = ["src", "tests", "benchmarks", "fuzz", "copro"]
# Quoted includes, and bracketed ones that name a file of src/ (the system's headers do not).
INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>)', re.M)


def pattern_regex(pattern):
    out = ""
    i = 0
    while i < len(pattern):
        if pattern.startswith("**", i):
            out += ".*"
            i += 2
        elif pattern[i] == "*":
            out += "[^/]*"
            i += 1
        else:
            out += re.escape(pattern[i])
            i += 1
    return re.compile(out + r"\Z")


COMPILED = [(pattern_regex(f), [pattern_regex(m) for m in may], f, may, why)
            for f, may, why in RULES]


def rule_for(path):
    for files, may, name, allowed, why in COMPILED:
        if files.match(path):
            return may, name, allowed, why
    return None


def sources(top):
    for folder, dirs, files in os.walk(top):
        dirs.sort()
        for f in sorted(files):
            if f.endswith(SOURCE_SUFFIXES):
                yield os.path.join(folder, f)


def check_layers(root):
    src = os.path.join(root, "src")
    faults = []
    for path in sources(src):
        rel = os.path.relpath(path, src)
        rule = rule_for(rel)
        if rule is None:
            faults.append(f"src/{rel}: no layer rule covers this file (add one to "
                          f"scripts/check_layers.py)")
            continue
        may, name, allowed, why = rule
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        for m in INCLUDE.finditer(text):
            quoted = m.group(1) is not None
            inc = m.group(1) if quoted else m.group(2)
            exists = os.path.isfile(os.path.join(src, inc))
            if not quoted and not exists:
                continue
            line = text.count("\n", 0, m.start()) + 1
            where = f"src/{rel}:{line}: #include {m.group(0).split('include', 1)[1].strip()}"
            if not exists:
                faults.append(f"{where}: names no file under src/ (includes are written from "
                              f"src/)")
            elif not any(p.match(inc) for p in may):
                faults.append(f"{where}: forbidden by the rule for {name}: {why} (it may "
                              f"include {', '.join(allowed)})")
    return faults


def check_format(root):
    tool = shutil.which("clang-format")
    if tool is None:
        return ["clang-format is not installed (scripts/deps.sh lists it)"]
    files = [p for folder in FORMATTED_FOLDERS if os.path.isdir(os.path.join(root, folder))
             for p in sources(os.path.join(root, folder))]
    if not files:
        return []
    run = subprocess.run([tool, "--dry-run", "-Werror", "--style=file"] + files, cwd=root,
                         capture_output=True, text=True)
    if run.returncode == 0:
        return []
    badly = sorted({line.split(":", 1)[0] for line in run.stderr.splitlines()
                    if ": error:" in line})
    return [f"{os.path.relpath(p, root)}: not formatted (run clang-format -i on it)"
            for p in badly] or [run.stderr.strip()]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(__file__), ".."),
                        help="the tree to check (the repository by default)")
    parser.add_argument("--no-format", action="store_true", help="check the includes only")
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    faults = check_layers(root)
    if not args.no_format:
        faults += check_format(root)
    for fault in faults:
        print(fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
