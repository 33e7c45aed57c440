#!/usr/bin/env bash
# A headless run's cost against `true` as the floor, run in turn in the same
# rounds (the order turned by one each round) so that all see the same load:
# the ratio of racetime's time to true's in each round, its median and its
# spread (the middle half of the rounds, and all of them), in wall time and
# in processor time (user + system), for
#   - a session: the title, the list and E;
#   - a race: sample cars 1 and 2 on the Medium scale to the continue key,
#     the result written back, with the car file in a folder on a memory file
#     system (/dev/shm, where a flush to disk costs next to nothing) and in
#     one on the disk (/var/tmp), the two in the same rounds: the gap between
#     them is what the car file's flushes to disk cost;
# then the peak memory and the shared objects loaded.
# Usage: bash bench/headless_session.sh [racetime binary] [rounds]
#        (default build/racetime, 200 rounds)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
binary=$(realpath "${1:-$here/build/racetime}")
rounds=${2:-200}
[ -x "$binary" ] || { echo "headless_session: no racetime at $binary (make build first)"; exit 1; }
work=$(mktemp -d)
disk=$(mktemp -d /var/tmp/racetime-session-XXXXXX)
memory=$(mktemp -d /dev/shm/racetime-session-XXXXXX 2>/dev/null || true)
trap 'rm -rf "$work" "$disk" ${memory:+"$memory"}' EXIT
cd "$work"
"$binary" --headless --keys E >/dev/null  # makes CARS.REF

python3 - "$binary" "$rounds" "$work" "$disk" "$memory" <<'PY'
import os, shutil, statistics, subprocess, sys, time

binary, rounds, work, disk, memory = sys.argv[1], int(sys.argv[2]), *sys.argv[3:]
true = shutil.which("true")
race_keys = "S1{Enter}S2{Enter}xxxE"
pristine = open(os.path.join(work, "CARS.REF"), "rb").read()
devnull = os.open(os.devnull, os.O_WRONLY)


def file_system(folder):
    return subprocess.run(["stat", "-f", "-c", "%T", folder], capture_output=True, text=True).stdout.strip()


def timed(argv):
    """Wall and processor seconds of one run of argv, its output dropped."""
    start = time.perf_counter()
    pid = os.posix_spawn(argv[0], argv, os.environ,
                         file_actions=[(os.POSIX_SPAWN_DUP2, devnull, 1), (os.POSIX_SPAWN_DUP2, devnull, 2)])
    _, status, usage = os.wait4(pid, 0)
    wall = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"headless_session: {' '.join(argv)} ended with status {os.waitstatus_to_exitcode(status)}")
    return wall, usage.ru_utime + usage.ru_stime


def spread(ratios):
    q = statistics.quantiles(ratios, n=4, method="inclusive")
    return (f"{statistics.median(ratios):.2f}x (middle half {q[0]:.2f} to {q[2]:.2f},"
            f" all {min(ratios):.2f} to {max(ratios):.2f})")


def measure(runs):
    """Rounds of each run (name, argv, folder, set-up) and of true, in an
    order turned by one every round; each run's set-up goes ahead of it,
    untimed. Gives each run's times and ratios to true's in the same round."""
    entries = runs + [("true", [true], work, None)]
    times = {name: [] for name, *_ in entries}
    for round_ in range(-10, rounds):  # ten rounds to warm up first
        shift = round_ % len(entries)
        for name, argv, folder, set_up in entries[shift:] + entries[:shift]:
            os.chdir(folder)
            if set_up:
                set_up()
            if round_ >= 0:
                times[name].append(timed(argv))
            else:
                timed(argv)
    floor = times.pop("true")
    for name, _, _, _ in runs:
        walls = [w for w, _ in times[name]]
        cpus = [c for _, c in times[name]]
        print(f"{name}:")
        print(f"  wall: {statistics.median(walls) * 1000:.2f} ms (true {statistics.median([w for w, _ in floor]) * 1000:.2f} ms),"
              f" ratio {spread([w / t for w, (t, _) in zip(walls, floor)])}")
        print(f"  processor: {statistics.median(cpus) * 1000:.2f} ms (true {statistics.median([c for _, c in floor]) * 1000:.2f} ms),"
              f" ratio {spread([c / t for c, (_, t) in zip(cpus, floor)])}")
    return times


def fresh_car_file(folder):
    def restore():
        with open(os.path.join(folder, "CARS.REF"), "wb") as out:
            out.write(pristine)
    return restore


print(f"{rounds} rounds, racetime and {true} in turn; a ratio is racetime's time over true's in the same round,"
      " its median first")
measure([("session (title, list, E)", [binary, "--headless", "--keys", "E"], work, None)])
race = [binary, "--headless", "--keys", race_keys]
places = ([(memory, "memory")] if memory else []) + [(disk, "disk")]
runs = []
for folder, kind in places:
    what = ("a flush to disk costs next to nothing" if file_system(folder) == "tmpfs" else "each flush reaches the disk")
    runs.append((f"race of cars 1 and 2, the car file on {file_system(folder)} ({what})", race, folder,
                 fresh_car_file(folder)))
times = measure(runs)
if memory:
    on_memory, on_disk = (times[name] for name, *_ in runs)
    extra = [(d - m) * 1000 for (d, _), (m, _) in zip(on_disk, on_memory)]
    q = statistics.quantiles(extra, n=4, method="inclusive")
    print(f"the car file's flushes to disk: {statistics.median(extra):+.2f} ms of wall time a race"
          f" (middle half {q[0]:+.2f} to {q[2]:+.2f}), the disk's time less the memory file system's in each round")
else:
    print("no memory file system at /dev/shm: the race without the flushes' cost is not measured")
PY

peak() { /usr/bin/time -f '%M' "$@" 2>&1 >/dev/null | tail -n 1; }
echo "peak RSS: session $(peak "$binary" --headless --keys E) KB," \
  "race $(peak "$binary" --headless --keys 'S1{Enter}S2{Enter}xxxE') KB (true: $(peak true) KB)"
echo "shared objects loaded: $(ldd "$binary" | wc -l)"
