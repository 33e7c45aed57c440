#!/usr/bin/env python3
"""The layers hold. Over src/ and tools/:
- every #include goes to its own layer or to one the table below allows it;
- SDL is included only by its backend and the window's main;
- no two units (a header and its source) include each other, directly or
  round a longer loop, and no two folders of one layer do (so that drawn, no
  include runs back up inside a layer);
- the CMake libraries link what their files include: a library whose header
  is included is linked (directly, or through a PUBLIC link), and every
  library linked has a header that is included.
Prints each fault and exits 1. With --self-test, checks that a fault of each
kind planted in a copy of the tree is caught."""

import re
import shutil
import sys
import tempfile
from pathlib import Path

# What each layer may include besides itself. "platform" is platform/'s own
# files, "platform/X" a backend. "characters" is the part of the console that
# needs no console: the PC character table and the print templates.
ALLOWED = {
    "system": set(),
    "console": {"system"},
    "model": {"system", "characters"},
    "program": {"model", "console", "system"},
    "stages": {"program", "model", "console", "system"},
    "platform": {"console", "system"},
    "platform/headless": {"platform", "console", "system"},
    "platform/sdl": {"platform", "console", "system"},
    "platform/web": {"platform", "console", "system"},
    "app": {"stages", "program", "model", "console", "system", "platform", "platform/headless", "platform/sdl",
            "platform/web"},
    "tools": {"model", "system", "characters"},
}
CHARACTERS = ("src/console/text/pc_characters.h", "src/console/text/template.h")
SDL_ALLOWED = ("src/platform/sdl/", "src/app/window_main.cpp")
TOPS = ("src", "tools")
# Headers a target takes only constants from, without linking their library:
# the tool that derives the sample cars is built before the model it feeds.
CONSTANTS_ONLY = {("derive_sample_cars", "src/model/car_record.h")}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)


def layer_of(path):
    """The layer of a file ("src/..." or "tools/..."), or None."""
    parts = path.split("/")
    if parts[0] == "tools":
        return "tools"
    if parts[1] == "platform" and len(parts) > 3:
        return "platform/" + parts[2]
    return parts[1] if parts[1] in ALLOWED else None


def target_layer_of(path):
    """The layer an include of `path` reaches."""
    return "characters" if path in CHARACTERS else layer_of(path)


def may_include(layer, to):
    if to == "characters" and (layer == "console" or "console" in ALLOWED[layer]):
        return True
    return to == layer or to in ALLOWED[layer]


def unit_of(path):
    return path.rsplit(".", 1)[0]


def folder_of(path):
    return path.rsplit("/", 1)[0]


def project_files(root):
    """Every source and header of src/ and tools/, by its path from the root."""
    files = {}
    for top in TOPS:
        for path in sorted((root / top).rglob("*")):
            if path.suffix in (".h", ".cpp"):
                files[str(path.relative_to(root))] = path.read_text(errors="replace")
    return files


def resolve(files, including, target):
    """The project file an #include "target" in `including` reaches, or None."""
    for candidate in ("src/" + target, target, folder_of(including) + "/" + target):
        if candidate in files:
            return candidate
    return None


def includes(files):
    """Each file's includes: (kind, as written, the project file or None)."""
    return {
        path: [(kind, target, resolve(files, path, target) if kind == '"' else None)
               for kind, target in INCLUDE.findall(text)]
        for path, text in files.items()
    }


def layer_faults(graph):
    faults = []
    for path, found in graph.items():
        layer = layer_of(path)
        for kind, target, reached in found:
            if kind == "<":
                if target.startswith("SDL") and not path.startswith(SDL_ALLOWED):
                    faults.append(f"{path}: includes <{target}>: SDL belongs to platform/sdl and app/window_main.cpp")
                continue
            if reached is None or layer is None:
                continue
            to = target_layer_of(reached)
            if to is not None and not may_include(layer, to):
                faults.append(f"{path}: includes {target}: {layer}/ may not include {to}/")
    return faults


def loop_faults(graph):
    """Units that include each other; folders of one layer that do."""
    units, folders = {}, {}
    for path, found in graph.items():
        for _, _, reached in found:
            if reached is None:
                continue
            if unit_of(reached) != unit_of(path):
                units.setdefault(unit_of(path), set()).add(unit_of(reached))
            if folder_of(reached) != folder_of(path) and layer_of(reached) == layer_of(path):
                folders.setdefault(folder_of(path), set()).add(folder_of(reached))
    return ([f"units that include each other: {' -> '.join(loop)}" for loop in cycles(units)] +
            [f"folders that include each other: {' -> '.join(loop)}" for loop in cycles(folders)])


def cycles(edges):
    """One loop through each strongly connected group of nodes."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []

    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for nxt in sorted(edges.get(node, ())):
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


# The CMake files, read as far as the libraries and their links go: the
# commands that make a target, give it sources or links, or fill a variable.

COMMAND = re.compile(r"\b([A-Za-z_]\w*)\s*\(")


def without_comments(text):
    """The CMake text with its comments blanked ("#" to the end of the line,
    outside quotes)."""
    kept, quoted, comment = [], False, False
    for char in text:
        if comment:
            comment = char != "\n"
            if comment:
                continue
        elif char == '"':
            quoted = not quoted
        elif char == "#" and not quoted:
            comment = True
            continue
        kept.append(char)
    return "".join(kept)


def cmake_commands(text):
    """(name, arguments) of each command; quotes are dropped, and a nested
    "(...)" stays inside its word."""
    text = without_comments(text)
    position = 0
    while match := COMMAND.search(text, position):
        words, word, depth, quoted, position = [], "", 0, False, match.end()
        while position < len(text):
            char = text[position]
            position += 1
            if char == '"':
                quoted = not quoted
            elif quoted or (not char.isspace() and char not in "()"):
                word += char
            elif char == "(":
                depth += 1
                word += char
            elif char == ")" and depth:
                depth -= 1
                word += char
            elif char == ")":
                break
            elif word:
                words.append(word)
                word = ""
        if word:
            words.append(word)
        yield match.group(1).lower(), words


class Target:
    def __init__(self, name, folder, sources):
        self.name, self.folder, self.sources = name, folder, sources
        self.links = {}  # library -> whether it is passed on (PUBLIC or INTERFACE)


def cmake_targets(root):
    """The libraries and programs of src/ and tools/, in the order they are made."""
    targets = {}
    for top in TOPS:
        for cmake_file in sorted((root / top).rglob("CMakeLists.txt")):
            folder = cmake_file.parent
            variables = {"CMAKE_CURRENT_SOURCE_DIR": str(folder), "PROJECT_SOURCE_DIR": str(root),
                         "CMAKE_SOURCE_DIR": str(root)}

            def expand(word):
                return re.sub(r"\$\{(\w+)\}", lambda m: variables.get(m.group(1), ""), word)

            def paths(words):
                found = []
                for word in words:
                    for item in expand(word).split(";"):
                        path = Path(item)
                        if path.is_absolute() and path.suffix in (".cpp", ".h") and root in path.parents:
                            found.append(str(path.relative_to(root)))
                return found

            for name, words in cmake_commands(cmake_file.read_text()):
                if name == "set" and words:
                    variables[words[0]] = ";".join(expand(w) for w in words[1:])
                elif name == "file" and words and words[0] in ("GLOB", "GLOB_RECURSE"):
                    found = []
                    for pattern in (expand(w) for w in words[2:] if w != "CONFIGURE_DEPENDS"):
                        base = Path(pattern).parent
                        glob = base.rglob if words[0] == "GLOB_RECURSE" else base.glob
                        found += sorted(str(p) for p in glob(Path(pattern).name))
                    variables[words[1]] = ";".join(found)
                elif name == "list" and len(words) >= 5 and words[0] == "FILTER" and words[2] == "EXCLUDE":
                    kept = [i for i in variables.get(words[1], "").split(";") if not re.search(words[4], i)]
                    variables[words[1]] = ";".join(kept)
                elif name in ("add_library", "add_executable") and words and words[0] not in targets:
                    folder_name = str(folder.relative_to(root))
                    targets[words[0]] = Target(words[0], folder_name, paths(words[1:]))
                elif name == "target_link_libraries" and words and words[0] in targets:
                    passed_on = False
                    for word in words[1:]:
                        if word in ("PUBLIC", "INTERFACE", "PRIVATE"):
                            passed_on = word != "PRIVATE"
                        else:
                            targets[words[0]].links[word] = passed_on
    return targets


def owners(targets):
    """The libraries each project file belongs to: a source to those that build
    it, a header to those that build its source, or else to the first library
    that takes sources from its folder (a library without sources: the folder
    of its CMakeLists.txt), or from the nearest folder above it."""
    by_file, by_folder = {}, {}
    for target in targets.values():
        for source in target.sources:
            by_file.setdefault(source, []).append(target.name)
            by_folder.setdefault(folder_of(source), target.name)
        if not target.sources:
            by_folder.setdefault(target.folder, target.name)

    def owner(path):
        if path in by_file:
            return by_file[path]
        source = unit_of(path) + ".cpp"
        if source in by_file:
            return by_file[source]
        folder = folder_of(path)
        while folder:
            if folder in by_folder:
                return [by_folder[folder]]
            folder = folder_of(folder) if "/" in folder else ""
        return []

    return owner


def link_faults(graph, targets):
    owner = owners(targets)
    libraries = {name for name, target in targets.items() if target.sources or target.links}

    def passed_on(name, seen):
        for link, public in targets[name].links.items():
            if public and link in targets and link not in seen:
                seen.add(link)
                passed_on(link, seen)
        return seen

    faults = []
    for name, target in targets.items():
        files = set(target.sources)
        files |= {path for path in graph if path.endswith(".h") and name in owner(path)}
        reached = set()
        for link in target.links:
            if link in targets:
                reached |= {link} | passed_on(link, set())
        needed = set()
        for path in sorted(files):
            for _, written, included in graph.get(path, ()):
                if included is None:
                    continue
                libraries_of = set(owner(included))
                if not libraries_of or name in libraries_of or (name, included) in CONSTANTS_ONLY:
                    continue
                needed |= libraries_of
                if not libraries_of & reached:
                    faults.append(f"{name}: {path} includes {written}, of {' or '.join(sorted(libraries_of))}, "
                                  f"which {name} does not link")
        for link in target.links:
            if link in libraries and link not in needed:
                faults.append(f"{name}: links {link}, which none of its files includes")
    return faults


def check(root):
    files = project_files(root)
    graph = includes(files)
    return layer_faults(graph) + loop_faults(graph) + link_faults(graph, cmake_targets(root))


def planted(root, file, line, expected):
    """Whether `line` added at the top of `file` in a copy of the tree is caught."""
    with tempfile.TemporaryDirectory() as scratch:
        copy = Path(scratch)
        for top in TOPS:
            shutil.copytree(root / top, copy / top)
        target = copy / file
        target.write_text(line + target.read_text() if file.endswith((".h", ".cpp")) else target.read_text() + line)
        if any(expected in fault for fault in check(copy)):
            return True
        print(f"self-test: {line.strip()} in {file} was not caught (expected: {expected})")
        return False


def self_test(root):
    """A fault of each kind, each planted in a copy of the tree, is caught."""
    cases = [
        ("src/model/car_record.h", '#include "stages/car_list.h"\n', "model/ may not include stages/"),
        ("src/model/car_record.h", '#include "console/console.h"\n', "model/ may not include console/"),
        ("src/console/screen.h", '#include "console/console.h"\n', "units that include each other"),
        ("tools/racetime-cars/league.h", '#include "league_progress.h"\n', "units that include each other"),
        ("src/console/text/template.h", '#include "console/keys/keyboard.h"\n',
         "folders that include each other"),
        ("src/model/CMakeLists.txt", "target_link_libraries(racetime_model PUBLIC racetime_program)\n",
         "racetime_model: links racetime_program, which none of its files includes"),
        ("src/model/car_record.cpp", '#include "console/text/pc_characters.h"\n',
         "which racetime_model does not link"),
    ]
    if not check(root) == []:
        print("self-test: the tree itself has faults; run without --self-test to see them")
        return 1
    return 0 if all([planted(root, *case) for case in cases]) else 1


def main():
    args = [a for a in sys.argv[1:] if a != "--self-test"]
    root = Path(args[0] if args else Path(__file__).resolve().parent.parent).resolve()
    if "--self-test" in sys.argv:
        return self_test(root)
    faults = check(root)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
