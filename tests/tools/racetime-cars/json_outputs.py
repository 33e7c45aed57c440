#!/usr/bin/python3
"""The car editor's JSON outputs (list, show, check, league) hold to their JSON
Schemas (schemas/*.schema.json), for the sample cars and for a file of NaN,
infinite and missing times, odd names, fillers that are not blanks and a
partial record; and each CSV output names its columns as the JSON names its
fields, in the same order, with an empty cell where the JSON has null.
Usage: json_outputs.py RACETIME_CARS SCHEMA_FOLDER (Debian's python3, for
python3-jsonschema)"""

import csv
import io
import json
import math
import struct
import subprocess
import sys
import tempfile
from pathlib import Path

try:
    import jsonschema
except ImportError:
    sys.exit("python3-jsonschema is missing (scripts/install-deps installs it)")

NAN, INF = float("nan"), float("inf")


def record(name, curve, trans, won, lost, fillers=b"   "):
    """A car record as the program writes it: 25 name bytes, then 13 singles
    of 4 bytes (least significant first) each followed by 3 filler bytes."""
    fields = list(curve) + [trans, won, lost]
    return name.ljust(25, b" ") + b"".join(struct.pack("<f", value) + fillers for value in fields)


def odd_cars():
    return (record(b"Plain", [2, 3, 4, 5, 6, 7, 0, 0, 0, 0], 1, 3, 2)
            + record(b"Not a number", [NAN, INF, 4, 5, 6, 7, NAN, -INF, NAN, INF], NAN, INF, -INF)
            + record(b"Esc\x1b[2J \\ \x82\x01", [2, 3, 4, 5, 6, 7, 8, 0, 1e20, -0.0], 9, 16777216, 0.5,
                     fillers=b"\x00AB")
            + record(b"", [-0.0, 1e-45, 3, 4, 5, 6, 7, 8, 0, 0], 7, -1, 0)
            + b"partial record of fifty bytes".ljust(50, b"!"))


def run(cars, folder, args, statuses=(0,)):
    done = subprocess.run([cars] + args, cwd=folder, capture_output=True)
    if done.returncode not in statuses:
        raise SystemExit(f"racetime-cars {' '.join(args)}: status {done.returncode}\n{done.stderr.decode()}")
    return done.stdout.decode("utf-8")


def strict_json(text):
    def refuse(constant):
        raise ValueError(f"{constant} is no JSON")
    return json.loads(text, parse_constant=refuse)


def same_values(csv_text, rows, what, faults):
    """The CSV's header is the JSON objects' keys; its cells the JSON's values."""
    table = list(csv.reader(io.StringIO(csv_text)))
    keys = list(rows[0].keys()) if rows else None
    if keys is not None and table[0] != keys:
        faults.append(f"{what}: CSV columns {table[0]} but JSON fields {keys}")
    if len(table) - 1 != len(rows):
        faults.append(f"{what}: {len(table) - 1} CSV rows, {len(rows)} JSON objects")
    for cells, row in zip(table[1:], rows):
        for cell, (key, value) in zip(cells, row.items()):
            if value is None:
                ok = cell == ""
            elif isinstance(value, (int, float)) and not isinstance(value, bool):
                ok = cell != "" and math.isclose(float(cell), value, rel_tol=0, abs_tol=0)
            elif isinstance(value, str):
                # Names are shown in CSV with control bytes and backslashes escaped.
                ok = cell == value or any(ord(c) < 32 or c in "\\\x7f" for c in value)
            else:
                ok = cell == json.dumps(value)
            if not ok:
                faults.append(f"{what}: {key} is {value!r} in JSON but {cell!r} in CSV")


def main():
    cars, schemas = str(Path(sys.argv[1]).resolve()), Path(sys.argv[2])
    loaded = {path.stem.split(".")[0]: json.loads(path.read_text()) for path in schemas.glob("*.schema.json")}
    store = {schema["$id"]: schema for schema in loaded.values()}
    validators = {}
    for name, schema in loaded.items():
        jsonschema.Draft202012Validator.check_schema(schema)
        resolver = jsonschema.RefResolver(schema["$id"], schema, store=store)
        validators[name] = jsonschema.Draft202012Validator(schema, resolver=resolver)
    faults, checked = [], 0

    def validate(kind, text, what):
        nonlocal checked
        try:
            value = strict_json(text)
        except ValueError as error:
            faults.append(f"{what}: not JSON: {error}")
            return None
        for error in validators[kind].iter_errors(value):
            faults.append(f"{what}: {error.json_path}: {error.message}")
        checked += 1
        return value

    with tempfile.TemporaryDirectory() as scratch:
        samples, odd = Path(scratch, "samples"), Path(scratch, "odd")
        samples.mkdir()
        odd.mkdir()
        run(cars, samples, ["new", "--samples"])
        (odd / "CARS.REF").write_bytes(odd_cars())
        for folder, count in ((samples, 26), (odd, 4)):
            what = folder.name
            listed = validate("list", run(cars, folder, ["list", "--json"]), f"{what} list")
            same_values(run(cars, folder, ["list", "--csv"]), listed or [], f"{what} list", faults)
            for number in range(1, count + 1):
                validate("show", run(cars, folder, ["show", str(number), "--json"]), f"{what} show {number}")
            found = validate("check", run(cars, folder, ["check", "--json"], (0, 1)), f"{what} check")
            if found is not None:
                same_values(run(cars, folder, ["check", "--csv"], (0, 1)), found["problems"], f"{what} check",
                            faults)
            for flags in ([], ["--both-ways", "--scale", "long", "--pass-rate", "2.5"]):
                league = validate("league", run(cars, folder, ["league", "--json"] + flags), f"{what} league")
                if league is not None:
                    same_values(run(cars, folder, ["league", "--csv"] + flags), league["standings"],
                                f"{what} league", faults)
        odd_list = strict_json(run(cars, odd, ["list", "--json"]))
        if odd_list[1]["t30"] is not None or odd_list[1]["trans"] is not None or odd_list[0]["t90"] is not None:
            faults.append(f"odd list: NaN, infinite and no data are not null: {odd_list[:2]}")
        if odd_list[2]["name"] != "Esc\x1b[2J \\ \u00e9\x01" or odd_list[2]["trans_text"] is not None:
            faults.append(f"odd list: the third car's name or transmission: {odd_list[2]}")
    for fault in faults:
        print(fault)
    print(f"json_outputs: {checked} outputs validated, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
