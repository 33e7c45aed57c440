#!/usr/bin/env python3
"""The man pages document the flags the programs take, as --help shows them:
- every --flag of `racetime --help` is in racetime(6), and every --flag that
  racetime(6) names is in `racetime --help`;
- every --flag of `racetime-cars --help` is in racetime-cars(1)'s OPTIONS,
  every command it lists has an entry under COMMANDS, and every --flag of
  `racetime-cars COMMAND --help` is in that command's entry; and each
  documents no flag that its --help does not show.
Prints each fault and exits 1. With --self-test, checks that a flag added
to a help, and a flag taken out of a man page, are caught.
Usage: man_pages.py RACETIME RACETIME_CARS MAN_SOURCE_FOLDER [--self-test]"""

import re
import subprocess
import sys
from pathlib import Path

FLAG = re.compile(r"(?<![\w-])--[a-z][a-z0-9]*(?:-[a-z0-9]+)*")
# Flags every program and command has, documented once in OPTIONS.
EVERYWHERE = {"--help"}


def run(args):
    done = subprocess.run(args, capture_output=True, text=True)
    if done.returncode != 0:
        raise SystemExit(f"{' '.join(args)}: status {done.returncode}\n{done.stderr}")
    return done.stdout


def flags(text):
    return set(FLAG.findall(text))


def commands_of(help_text):
    """The commands a help lists: the first word of each entry under a
    heading that names commands ("Commands:", "Subcommands:")."""
    found, listing = [], False
    for line in help_text.splitlines():
        if re.match(r"^\S.*:\s*$", line):
            listing = "ommand" in line
            continue
        match = re.match(r"^ {1,4}([a-z][a-z-]*)(?:\s|$)", line)
        if listing and match:
            found.append(match.group(1))
    return found


def plain(line):
    """A line of a man page's source as words: no font changes, no escapes."""
    line = re.sub(r"\\f(?:\[[^]]*\]|\(..|.)", "", line)
    line = line.replace("\\-", "-").replace("\\(em", "--").replace("\\ ", " ").replace("\\&", "")
    return re.sub(r"^\.(?:B|I|BI|BR|IR|RB|RI|IB|OP|SY)\s+", "", line).replace('"', "")


def sections(source):
    """The man page's sections (.SH), each as its lines of words; and the
    entries of its COMMANDS section by command: a .TP entry whose tag begins
    with a word that is no flag opens a command's entry, which runs on
    through the entries of that command's own flags."""
    found, entries, section, tag_next, command = {}, {}, None, False, None
    for line in source.splitlines():
        if line.startswith(".SH"):
            section = plain(line[3:]).strip()
            found[section] = []
            command = None
            continue
        if line.startswith(".TP"):
            tag_next = True
            continue
        words = plain(line)
        if section == "COMMANDS" and tag_next:
            first = words.split()[0] if words.split() else ""
            if first and not first.startswith("-"):
                command = first
        tag_next = False
        if section is not None:
            found[section].append(words)
        if section == "COMMANDS" and command:
            entries.setdefault(command, []).append(words)
    return {k: "\n".join(v) for k, v in found.items()}, {k: "\n".join(v) for k, v in entries.items()}


def compare(what, helped, documented, where, faults, everywhere=frozenset()):
    for flag in sorted(helped - documented - everywhere):
        faults.append(f"{what} shows {flag}, which {where} does not document")
    for flag in sorted(documented - helped - everywhere):
        faults.append(f"{where} documents {flag}, which {what} does not show")


def check(racetime_help, cars_help, command_helps, racetime_man, cars_man):
    faults = []
    whole, _ = sections(racetime_man)
    compare("racetime --help", flags(racetime_help), flags("\n".join(whole.values())), "racetime(6)", faults)

    cars_sections, entries = sections(cars_man)
    compare("racetime-cars --help", flags(cars_help), flags(cars_sections.get("OPTIONS", "")),
            "racetime-cars(1)'s OPTIONS", faults)
    for command in commands_of(cars_help):
        if command not in entries:
            faults.append(f"racetime-cars --help lists {command}, which racetime-cars(1)'s COMMANDS does not")
            continue
        compare(f"racetime-cars {command} --help", flags(command_helps.get(command, "")), flags(entries[command]),
                f"racetime-cars(1)'s entry of {command}", faults, EVERYWHERE)
    for command in sorted(set(entries) - set(commands_of(cars_help))):
        faults.append(f"racetime-cars(1)'s COMMANDS has {command}, which racetime-cars --help does not list")
    return faults


def self_test(texts):
    racetime_help, cars_help, command_helps, racetime_man, cars_man = texts
    plants = {
        "a flag added to racetime --help": lambda: check(
            racetime_help + "\n  --planted-flag  A flag nobody documented\n", cars_help, command_helps, racetime_man,
            cars_man),
        "a flag added to racetime-cars league --help": lambda: check(
            racetime_help, cars_help, {**command_helps, "league": command_helps["league"] + "\n  --planted  x\n"},
            racetime_man, cars_man),
        "a flag taken out of racetime(6)": lambda: check(
            racetime_help, cars_help, command_helps, racetime_man.replace("\\-\\-mute", "mute"), cars_man),
        "a command not in racetime-cars(1)": lambda: check(
            racetime_help, cars_help.replace("\n  list ", "\n  planted   x\n  list "), command_helps, racetime_man,
            cars_man),
    }
    if check(*texts):
        print("self-test: the man pages themselves have faults; run without --self-test")
        return 1
    missed = [what for what, planted in plants.items() if not planted()]
    for what in missed:
        print(f"self-test: {what} was not caught")
    if not missed:
        print(f"man_pages: {len(plants)} planted faults caught")
    return 1 if missed else 0


def main(argv):
    args = [a for a in argv[1:] if a != "--self-test"]
    if len(args) != 3:
        raise SystemExit(__doc__)
    racetime, cars, man_folder = args[0], args[1], Path(args[2])
    cars_help = run([cars, "--help"])
    command_helps = {command: run([cars, command, "--help"]) for command in commands_of(cars_help)}
    texts = (run([racetime, "--help"]), cars_help, command_helps, (man_folder / "racetime.6.in").read_text(),
             (man_folder / "racetime-cars.1.in").read_text())
    if "--self-test" in argv:
        return self_test(texts)
    faults = check(*texts)
    for fault in faults:
        print(fault)
    if faults:
        print("man_pages: the flags above are in one and not the other: document them in data/man/ (or drop them)")
        return 1
    print(f"man_pages: the man pages document every flag of racetime and racetime-cars "
          f"and its {len(command_helps)} commands")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
