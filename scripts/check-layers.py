#!/usr/bin/env python3
"""Fails when a source file includes a header of a folder its library does not build on.

Each folder under src/ is one library (quarbel_library(name DEPS ...) in its CMakeLists.txt); a file may
include headers of its own folder and of the folders its library depends on, directly or through others.
"""
import pathlib
import re
import sys

root = pathlib.Path(__file__).resolve().parent.parent
src = root / "src"

folder_of = {}  # target name -> folder relative to src
deps = {}  # target name -> direct dependencies that are project targets
for cmake in src.rglob("CMakeLists.txt"):
    text = cmake.read_text()
    for match in re.finditer(r"(?:quarbel_library|add_library)\((\w+)([^)]*)\)", text):
        name = match.group(1)
        folder_of[name] = cmake.parent.relative_to(src).as_posix()
        deps.setdefault(name, set())
    for match in re.finditer(r"(?:quarbel_library\((\w+)[^)]*?DEPS|target_link_libraries\((\w+)\s+\w+)([^)]*)\)",
                             text, re.S):
        name = match.group(1) or match.group(2)
        deps.setdefault(name, set()).update(re.findall(r"quarbel_\w+", match.group(3)))
        if "${backend_targets}" in match.group(3):  # src/hw gathers every back-end folder
            deps[name].update(f"quarbel_hw_{d.name}" for d in (src / "hw").iterdir() if (d / "CMakeLists.txt").exists())

target_of = {folder: name for name, folder in folder_of.items()}


def reachable(name, seen=None):
    seen = set() if seen is None else seen
    for dep in deps.get(name, ()):
        if dep not in seen:
            seen.add(dep)
            reachable(dep, seen)
    return seen


allowed = {}
for name, folder in folder_of.items():
    allowed[folder] = {folder} | {folder_of[d] for d in reachable(name) if d in folder_of}

problems = []
for path in sorted(src.rglob("*")):
    if path.suffix not in (".h", ".cpp"):
        continue
    folder = path.parent.relative_to(src).as_posix()
    if folder not in allowed:
        problems.append(f"{path.relative_to(root)}: folder {folder} is no library")
        continue
    for line_number, line in enumerate(path.read_text().splitlines(), 1):
        match = re.match(r'\s*#include "([^"]+)/[^/"]+\.h"', line)
        if match and (src / match.group(1)).is_dir() and match.group(1) not in allowed[folder]:
            problems.append(f"{path.relative_to(root)}:{line_number}: includes {match.group(1)}, "
                            f"which {target_of[folder]} does not build on")

for problem in problems:
    print(problem)
sys.exit(1 if problems else 0)
