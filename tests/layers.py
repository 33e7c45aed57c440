#!/usr/bin/env python3
"""The layers hold: every #include of src/ and tools/ goes to its own layer or
one below it, SDL is included only by its backend and the window's main, and no
two units (a header and its source) include each other, directly or round a
longer loop. Prints each include out of place and exits 1; with --self-test,
checks that an upward include added to a copy of the tree is caught."""

import re
import shutil
import sys
import tempfile
from pathlib import Path

# Which layers each layer may include; "platform" is platform/'s own files,
# "platform/X" a backend.
BELOW = {
    "system": set(),
    "console": {"system"},
    "model": {"console", "system"},
    "program": {"model", "console", "system"},
    "stages": {"program", "model", "console", "system"},
    "platform": {"console", "system"},
    "platform/headless": {"platform", "console", "system"},
    "platform/sdl": {"platform", "console", "system"},
    "platform/web": {"platform", "console", "system"},
    "app": {"stages", "program", "model", "console", "system", "platform", "platform/headless", "platform/sdl",
            "platform/web"},
    "tools": {"model", "console", "system"},
}
SDL_ALLOWED = ("platform/sdl/", "app/window_main.cpp")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)


def layer_of(path):
    """The layer of a path relative to src/ (or "tools/..."), or None."""
    parts = path.split("/")
    if parts[0] == "platform" and len(parts) > 2:
        return "platform/" + parts[1]
    return parts[0] if parts[0] in BELOW else None


def sources(root):
    for top in ("src", "tools"):
        for path in sorted((root / top).rglob("*")):
            if path.suffix in (".h", ".cpp"):
                rel = path.relative_to(root / "src") if top == "src" else path.relative_to(root)
                yield str(rel), path.read_text(errors="replace")


def unit_of(path):
    return path.rsplit(".", 1)[0]


def check(root):
    faults = []
    edges = {}
    for rel, text in sources(root):
        layer = layer_of(rel)
        for kind, target in INCLUDE.findall(text):
            if kind == "<":
                if target.startswith("SDL") and not rel.startswith(SDL_ALLOWED):
                    faults.append(f"{rel}: includes <{target}>: SDL belongs to platform/sdl and app/window_main.cpp")
                continue
            to = layer_of(target)
            if to is None or layer is None:
                continue
            if to != layer and to not in BELOW[layer]:
                faults.append(f"{rel}: includes {target}: {layer}/ may not include {to}/")
            if not rel.startswith("tools/") and unit_of(target) != unit_of(rel):
                edges.setdefault(unit_of(rel), set()).add(unit_of(target))
    faults += [f"units that include each other: {' -> '.join(cycle)}" for cycle in cycles(edges)]
    return faults


def cycles(edges):
    """One loop through each strongly connected group of units."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []

    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for nxt in edges.get(node, ()):
            if nxt not in index:
                visit(nxt)
                low[node] = min(low[node], low[nxt])
            elif nxt in on_stack:
                low[node] = min(low[node], index[nxt])
        if low[node] == index[node]:
            group = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                group.append(member)
                if member == node:
                    break
            if len(group) > 1:
                found.append(sorted(group) + [sorted(group)[0]])

    for node in sorted(edges):
        if node not in index:
            visit(node)
    return found


def self_test(root):
    """An upward include and a loop between two units, each added to a copy, are caught."""
    cases = [("src/model/car_record.h", '#include "stages/car_list.h"\n', "model/ may not include stages/"),
             ("src/console/screen.h", '#include "console/console.h"\n', "units that include each other")]
    for file, line, expected in cases:
        with tempfile.TemporaryDirectory() as scratch:
            copy = Path(scratch)
            for top in ("src", "tools"):
                shutil.copytree(root / top, copy / top)
            target = copy / file
            target.write_text(line + target.read_text())
            faults = check(copy)
            if not any(expected in fault for fault in faults):
                print(f"self-test: {line.strip()} in {file} was not caught")
                return 1
    return 0


def main():
    args = [a for a in sys.argv[1:] if a != "--self-test"]
    root = Path(args[0] if args else Path(__file__).resolve().parent.parent)
    if "--self-test" in sys.argv:
        return self_test(root)
    faults = check(root)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
