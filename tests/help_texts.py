#!/usr/bin/env python3
"""Every help of racetime and racetime-cars (the programs' --help, each command's
--help and racetime-cars help [COMMAND]) fits 80 columns, shows no label of the
command-line parser, and says of each argument, flag and command what the man
pages say, word for word.
Usage: help_texts.py RACETIME RACETIME_CARS MAN_FOLDER"""

import re
import shutil
import subprocess
import sys
from pathlib import Path

COLUMNS = 80
# What CLI11 writes of its own when a program lets it: requirement and
# exclusion labels, type names, ranges, sets, groups.
PARSER_LABELS = [r"\bREQUIRED\b", r"\bExcludes\b", r"\bNeeds\b", r"(?<!=)\bTEXT\b", r"\bINT\b", r"\bUINT\b",
                 r"\bFLOAT\b", r"\bBOOLEAN\b", r" in \[", r":\{", r"\[Option", r"\bSUBCOMMANDS?\b",
                 r"^Positionals:", r"\(Env:", r"Run with --help"]


def run(args, status=0):
    done = subprocess.run(args, capture_output=True, text=True)
    if done.returncode != status:
        raise SystemExit(f"{' '.join(args)}: status {done.returncode}, expected {status}\n{done.stderr}")
    return done.stdout


def entries(help_text):
    """(section, label, description) of each entry: "  LABEL  DESCRIPTION", the
    description wrapped under itself or begun on the next line."""
    found, section, current, column = [], None, None, None
    for line in help_text.splitlines():
        if re.match(r"^\S.*:$", line):
            section, current = line[:-1], None
            continue
        if not line.strip():
            current = None
            continue
        if section and re.match(r"^  \S", line):
            match = re.match(r"^  (\S+(?: \S+)*?)(?:  +(.*))?$", line)
            current = [section, match.group(1), match.group(2) or ""]
            column = line.index(match.group(2)) if match.group(2) else None
            found.append(current)
        elif current is not None and line.startswith("   "):
            if column is not None and not line.startswith(" " * column):
                raise SystemExit(f"a line out of its column: {line!r}")
            current[2] = (current[2] + " " + line.strip()).strip()
    return [tuple(entry) for entry in found]


def commands_of(help_text):
    return [label.split()[0] for section, label, _ in entries(help_text) if section == "Commands"]


def man_text(page):
    """The man page as plain words: rendered on one long line a paragraph, the
    blanks between words made one."""
    done = subprocess.run(["groff", "-t", "-man", "-Tascii", "-P-cbou", "-rLL=5000n", "-rHY=0", str(page)],
                          capture_output=True, text=True, check=True)
    return " ".join(done.stdout.split())


def check_help(name, text, faults):
    for number, line in enumerate(text.splitlines(), 1):
        if len(line) > COLUMNS:
            faults.append(f"{name}: line {number} has {len(line)} columns: {line!r}")
        for label in PARSER_LABELS:
            if re.search(label, line):
                faults.append(f"{name}: line {number} shows the parser's {label!r}: {line!r}")


def check_words(name, text, man, faults):
    for section, label, description in entries(text):
        if not description:
            faults.append(f"{name}: {label} has no description")
        elif " ".join(description.split()) not in man:
            faults.append(f"{name}: the man page does not say of {label}: {description!r}")


def main():
    racetime, cars, man_folder = sys.argv[1], sys.argv[2], Path(sys.argv[3])
    if not shutil.which("groff"):
        raise SystemExit("groff is missing (scripts/install-deps installs it)")
    faults = []
    helps = {"racetime --help": (run([racetime, "--help"]), man_text(man_folder / "racetime.6"))}
    cars_man = man_text(man_folder / "racetime-cars.1")
    top = run([cars, "--help"])
    helps["racetime-cars --help"] = (top, cars_man)
    if run([cars, "help"]) != top:
        faults.append("racetime-cars help differs from racetime-cars --help")
    commands = commands_of(top)
    if len(commands) < 12:
        faults.append(f"racetime-cars --help lists only the commands {commands}")
    for command in commands:
        text = run([cars, command, "--help"])
        helps[f"racetime-cars {command} --help"] = (text, cars_man)
        if f"Usage: racetime-cars {command}" not in text:
            faults.append(f"racetime-cars {command} --help has no usage line of its own")
        if run([cars, "help", command]) != text:
            faults.append(f"racetime-cars help {command} differs from racetime-cars {command} --help")
    for name, (text, man) in helps.items():
        check_help(name, text, faults)
        check_words(name, text, man, faults)
    for fault in faults:
        print(fault)
    print(f"help_texts: {len(helps)} helps read, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
