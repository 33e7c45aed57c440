#!/usr/bin/env python3
"""The man pages document the flags the programs take, as --help shows them:
- every --flag of `racetime --help` is in racetime(6), and every --flag that
  racetime(6) names is in `racetime --help`;
- every --flag of `racetime-cars --help`'s options is in racetime-cars(1)'s
  OPTIONS, every command it lists has an entry under COMMANDS, and every
  --flag of `racetime-cars COMMAND --help` (but the options of every
  command) is in that command's entry; and each documents no flag that its
  --help does not show.
The helps are read as tests/help_texts.py reads them (its sections and
entries), loosely: a flag is any --name in them.
Prints each fault and exits 1. With --self-test, checks that a flag added
to a help, and a flag taken out of a man page, are caught.
Usage: man_pages.py RACETIME RACETIME_CARS MAN_SOURCE_FOLDER [--self-test]"""

import importlib.util
import re
import sys
from pathlib import Path

module_spec = importlib.util.spec_from_file_location("help_texts", Path(__file__).resolve().parent / "help_texts.py")
help_texts = importlib.util.module_from_spec(module_spec)
module_spec.loader.exec_module(help_texts)

FLAG = re.compile(r"(?<![\w-])--[a-z][a-z0-9]*(?:-[a-z0-9]+)*")
COMMAND = re.compile(r"^[a-z][a-z-]*$")


def flags(text):
    return set(FLAG.findall(text))


def option_flags(help_text, sections=("Options",)):
    """The flags of a help's entries in the sections named."""
    return flags(" ".join(f"{label} {text}" for section, label, text in help_texts.entries(help_text)
                          if section in sections))


def plain(line):
    """A line of a man page's source as words: no font changes, no escapes."""
    line = re.sub(r"\\f(?:\[[^]]*\]|\(..|.)", "", line)
    line = line.replace("\\-", "-").replace("\\(em", "--").replace("\\ ", " ").replace("\\&", "")
    return re.sub(r"^\.(?:B|I|BI|BR|IR|RB|RI|IB|OP|SY)\s+", "", line).replace('"', "")


def sections(source):
    """The man page's sections (.SH), each as its lines of words; and the
    entries of its COMMANDS section by command: a .TP entry outside any
    indented block (.RS/.RE) whose tag begins with a command's name opens
    that command's entry, which runs on through its arguments and flags."""
    found, entries, section, tag_next, command, depth = {}, {}, None, False, None, 0
    for line in source.splitlines():
        if line.startswith(".SH"):
            section = plain(line[3:]).strip()
            found[section] = []
            command, depth = None, 0
            continue
        if line.startswith(".RS") or line.startswith(".RE"):
            depth += 1 if line.startswith(".RS") else -1
            continue
        if line.startswith(".TP"):
            tag_next = True
            continue
        words = plain(line)
        if section == "COMMANDS" and tag_next and depth == 0:
            first = words.split()[0] if words.split() else ""
            command = first if COMMAND.match(first) else None
        tag_next = False
        if section is not None:
            found[section].append(words)
        if section == "COMMANDS" and command:
            entries.setdefault(command, []).append(words)
    return {k: "\n".join(v) for k, v in found.items()}, {k: "\n".join(v) for k, v in entries.items()}


def compare(what, helped, documented, where, faults, everywhere=frozenset()):
    """Each flag shown and not documented, and each documented and not shown,
    but those of `everywhere`."""
    for flag in sorted(helped - documented - everywhere):
        faults.append(f"{what} shows {flag}, which {where} does not document")
    for flag in sorted(documented - helped - everywhere):
        faults.append(f"{where} documents {flag}, which {what} does not show")


def check(racetime_help, cars_help, command_helps, racetime_man, cars_man):
    faults = []
    whole, _ = sections(racetime_man)
    compare("racetime --help", flags(racetime_help), flags("\n".join(whole.values())), "racetime(6)", faults)

    cars_sections, entries = sections(cars_man)
    everywhere = option_flags(cars_help)
    compare("racetime-cars --help", everywhere, flags(cars_sections.get("OPTIONS", "")),
            "racetime-cars(1)'s OPTIONS", faults)
    commands = help_texts.commands_of(cars_help)
    for command in commands:
        if command not in entries:
            faults.append(f"racetime-cars --help lists {command}, which racetime-cars(1)'s COMMANDS does not")
            continue
        # The options every command takes are documented once, in OPTIONS.
        compare(f"racetime-cars {command} --help", flags(command_helps.get(command, "")), flags(entries[command]),
                f"racetime-cars(1)'s entry of {command}", faults, everywhere)
    for command in sorted(set(entries) - set(commands)):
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
    cars_help = help_texts.run([cars, "--help"])
    commands = help_texts.commands_of(cars_help)
    command_helps = {command: help_texts.run([cars, command, "--help"]) for command in commands}
    texts = (help_texts.run([racetime, "--help"]), cars_help, command_helps, (man_folder / "racetime.6.in").read_text(),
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
