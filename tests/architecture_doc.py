#!/usr/bin/env python3
"""docs/architecture.md says what the tree holds:
- every path it names in backticks (src/..., tests/..., tools/..., scripts/...)
  exists;
- every function it names in backticks, `name()` or `Type::name()`, is
  defined in one of the files that its list item or paragraph names (or, in
  one that names none, somewhere in src/ or tools/);
- every `Type::member` names a member of a class, struct or enum Type;
- its table of layers is the table tests/layers.py holds.
Prints each fault and exits 1. With --self-test, checks that a missing file,
a renamed function, a misplaced function and a changed layer planted in a
copy of the page are caught."""

import importlib.util
import re
import sys
from pathlib import Path

DOC = Path("docs") / "architecture.md"
TOPS = ("src", "tests", "tools", "scripts", "bench", "docs", "data", "fuzz")
TICKED = re.compile(r"`([^`]+)`")
PATH = re.compile(r"^(?:%s)/[\w./-]*$" % "|".join(TOPS))
FUNCTION = re.compile(r"^(?:(\w+)::)?(\w+)\(\)$")
MEMBER = re.compile(r"^(\w+)::(\w+)$")
SOURCES = (".h", ".cpp")


def blocks(text):
    """The page's list items and paragraphs, outside code fences."""
    found, current, fenced = [], [], False
    for line in text.splitlines():
        if line.startswith("```"):
            fenced = not fenced
            continue
        if fenced:
            continue
        starts_item = re.match(r"^\s*(?:[-*]|\d+\.)\s", line)
        if not line.strip() or starts_item or line.startswith("#") or line.startswith("|"):
            if current:
                found.append(" ".join(current))
            current = []
        if line.strip() and not line.startswith("#"):
            current.append(line.strip())
    if current:
        found.append(" ".join(current))
    return found


def defines(text, type_name, name):
    """Whether a source's text defines function `name` (of `type_name`)."""
    if type_name:
        if re.search(r"\b%s::%s\s*\(" % (type_name, name), text):
            return True
        # A member declared or defined inside its class or struct.
        return bool(re.search(r"\b(?:class|struct)\s+%s\b" % type_name, text)) and bool(
            re.search(r"^\s+[^;(]*\b%s\s*\(" % name, text, re.M)
        )
    # A free function: its declaration or definition begins a line.
    return bool(re.search(r"^(?:template\s*<[^>]*>\s*)?[A-Za-z][^;(=]*\b%s\s*\(" % name, text, re.M))


def sources_of(root):
    return [p for top in ("src", "tools") for p in (root / top).rglob("*") if p.suffix in SOURCES]


def check(root, doc_text, allowed):
    faults = []
    every_source = None
    for block in blocks(doc_text):
        ticked = TICKED.findall(block)
        paths = [t for t in ticked if PATH.match(t)]
        for path in paths:
            if not (root / path).exists():
                faults.append(f"{DOC}: {path} does not exist")
        files = [root / p for p in paths if p.endswith(SOURCES) and (root / p).is_file()]
        for token in ticked:
            function = FUNCTION.match(token)
            if function:
                type_name, name = function.groups()
                where = files
                if not where:
                    if every_source is None:
                        every_source = sources_of(root)
                    where = every_source
                if not any(defines(f.read_text(errors="replace"), type_name, name) for f in where):
                    named = ", ".join(str(f.relative_to(root)) for f in files) or "src/ or tools/"
                    faults.append(f"{DOC}: {token} is not defined in {named}")
                continue
            member = MEMBER.match(token)
            if member:
                type_name, name = member.groups()
                if every_source is None:
                    every_source = sources_of(root)
                holders = [
                    f
                    for f in every_source
                    if re.search(r"\b(?:class|struct|enum class)\s+%s\b[^;]" % type_name, f.read_text(errors="replace"))
                ]
                if not any(re.search(r"\b%s\b" % name, f.read_text(errors="replace")) for f in holders):
                    faults.append(f"{DOC}: {token}: no {type_name} with a member {name}")
    table = {}
    for line in doc_text.splitlines():
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if line.startswith("|") and len(cells) == 2 and cells[0] in allowed:
            table[cells[0]] = set() if cells[1] == "(nothing)" else {c.strip() for c in cells[1].split(",")}
    for layer, below in allowed.items():
        if table.get(layer) != below:
            faults.append(
                f"{DOC}: the table gives {layer} {sorted(table.get(layer, []))}, tests/layers.py {sorted(below)}"
            )
    return faults


def allowed_layers(root):
    module_spec = importlib.util.spec_from_file_location("layers", root / "tests" / "layers.py")
    layers = importlib.util.module_from_spec(module_spec)
    module_spec.loader.exec_module(layers)
    return layers.ALLOWED


def self_test(root):
    allowed = allowed_layers(root)
    text = (root / DOC).read_text()
    plants = {
        "a missing file": ("`src/console/keys/keyboard.cpp`", "`src/console/keys/keybaord.cpp`"),
        "a renamed function": ("`waitKey()`", "`waitForKey()`"),
        "a misplaced function": ("`SdlPlatform::handleKeyDown()`", "`SdlWindow::handleKeyDown()`"),
        "a member that is not there": ("`Stage::helpScreen`", "`Stage::helpPage`"),
        "a changed layer": ("| model | system, characters |", "| model | system, console, characters |"),
    }
    failed = False
    if check(root, text, allowed):
        print("self-test: the page itself has faults; run without --self-test")
        return 1
    for what, (old, new) in plants.items():
        if old not in text:
            print(f"self-test: the page no longer holds {old}")
            failed = True
            continue
        if not check(root, text.replace(old, new, 1), allowed):
            print(f"self-test: {what} was not caught")
            failed = True
    if not failed:
        print(f"architecture_doc: {len(plants)} planted faults caught")
    return 1 if failed else 0


def main(argv):
    args = [a for a in argv[1:] if a != "--self-test"]
    root = Path(args[0] if args else Path(__file__).resolve().parent.parent).resolve()
    if "--self-test" in argv:
        return self_test(root)
    faults = check(root, (root / DOC).read_text(), allowed_layers(root))
    for fault in faults:
        print(fault)
    if faults:
        print(f"architecture_doc: {DOC} names what the tree does not hold (mend the page, or the names in it)")
        return 1
    print(f"architecture_doc: every file, function and layer {DOC} names is in the tree")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
