#!/usr/bin/env python3
"""Kill the game at random instants and check that no progress is ever lost.

Each trial starts `ambulance --headless --autoplay` on a data folder (progress builds up over
--fresh-every trials, each folder starting rich enough that every run ends buying a vehicle),
kills it with SIGKILL at a random instant, then checks the store:

  * `sqlite3 settings.db "PRAGMA integrity_check"` says ok;
  * the unlocked level never goes back, and no owned vehicle is ever lost;
  * the player's worth (coins plus the price of every vehicle owned) never goes back;
  * a purchase is all or nothing: a vehicle that became owned was paid for
    (the coins are at most the balance shown before the purchase minus its price).

With --every-write, the same autoplay run is also replayed from one saved state and killed right
after its 1st, 2nd, ... store write (AMB_STORE_KILL_AFTER_WRITE), until a run ends by itself,
and the same checks are made against the saved state each time.

Usage: tools/fault_kill.py --binary build/release/ambulance [--trials 300] [--every-write]
Exit status: 0 when nothing was lost, 1 when a check failed, 2 when the harness could not run.
"""

import argparse
import json
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

STORE = "settings.db"
KIND_INT = 0
HOME = re.compile(r"autoplay: back home; coins (-?\d+)")


def vehicle_prices(assets):
    """{store key of a vehicle: its price}, from the garage in the main menu scene."""
    with open(os.path.join(assets, "scenes", "MainMenu.json"), encoding="utf-8") as f:
        scene = json.load(f)
    found = []

    def walk(node):
        if isinstance(node, dict):
            if node.get("type") == "Menu_Manager":
                found.append(node)
            for value in node.values():
                walk(value)
        elif isinstance(node, list):
            for value in node:
                walk(value)

    walk(scene)
    if not found:
        raise RuntimeError("no Menu_Manager in MainMenu.json")
    menu = found[0]
    panels, prices = menu.get("InfoPanel", []), menu.get("VehiclePrice", [])
    return {panel.rsplit("/", 1)[-1]: price for panel, price in zip(panels, prices) if isinstance(panel, str)}


def sqlite(db, sql):
    out = subprocess.run(["sqlite3", "-batch", "-separator", "|", db, sql], capture_output=True, text=True, timeout=30)
    if out.returncode != 0:
        raise RuntimeError("sqlite3: " + out.stderr.strip())
    return out.stdout


def read_state(data_dir, prices):
    """The store's integrity verdict and the progress it holds."""
    db = os.path.join(data_dir, STORE)
    if not os.path.exists(db):
        return {"integrity": "ok", "coins": 0, "unlock": 0, "owned": set()}
    integrity = sqlite(db, "PRAGMA integrity_check").strip()
    values = {}
    for line in sqlite(db, "SELECT key, kind, value FROM entries").splitlines():
        key, kind, value = line.split("|", 2)
        if int(kind) == KIND_INT:
            values[key] = int(value)
    owned = {key for key in prices if values.get(key, 0) != 0}
    return {"integrity": integrity, "coins": values.get("coins", 0), "unlock": values.get("UnlockLevel", 0),
            "owned": owned}


def worth(state, prices):
    return state["coins"] + sum(prices[key] for key in state["owned"])


def check(before, after, output, prices):
    """What went back between two states, as a list of messages (empty: nothing lost)."""
    problems = []
    if after["integrity"] != "ok":
        problems.append("integrity_check: " + after["integrity"])
    if after["unlock"] < before["unlock"]:
        problems.append("unlocked level went back from %d to %d" % (before["unlock"], after["unlock"]))
    lost = before["owned"] - after["owned"]
    if lost:
        problems.append("vehicles no longer owned: " + ", ".join(sorted(lost)))
    if worth(after, prices) < worth(before, prices):
        problems.append("worth went back from %d to %d" % (worth(before, prices), worth(after, prices)))
    bought = after["owned"] - before["owned"]
    if bought:
        homes = HOME.findall(output)
        if not homes:
            problems.append("owns %s with no purchase under way" % ", ".join(sorted(bought)))
        else:
            limit = int(homes[-1]) - sum(prices[key] for key in bought)
            if after["coins"] > limit:
                problems.append("owns %s unpaid: %d coins, at most %d after paying" %
                                (", ".join(sorted(bought)), after["coins"], limit))
    return problems


def run_game(args, data_dir, kill_after=None, env_kill=None):
    """Runs the autoplay; kills it after kill_after seconds. Returns (killed, output, seconds)."""
    command = [args.binary, "--headless", "--autoplay", "--data-dir", data_dir, "--assets", args.assets,
               "--frames", str(args.frames)]
    env = dict(os.environ)
    if env_kill is not None:
        env["AMB_STORE_KILL_AFTER_WRITE"] = str(env_kill)
    started = time.monotonic()
    process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env)
    killed = False
    try:
        out, _ = process.communicate(timeout=kill_after if kill_after is not None else args.timeout)
    except subprocess.TimeoutExpired:
        process.send_signal(signal.SIGKILL)
        out, _ = process.communicate()
        killed = True
    seconds = time.monotonic() - started
    killed = killed or process.returncode == -signal.SIGKILL
    if not killed and process.returncode != 0:
        raise RuntimeError("the game failed (status %d):\n%s" % (process.returncode, out.decode(errors="replace")))
    return killed, out.decode(errors="replace"), seconds


def rich_seed(args, work):
    """A data folder after one whole run, with coins enough for every vehicle: each run then buys one."""
    seed_dir = os.path.join(work, "rich")
    os.makedirs(seed_dir)
    run_game(args, seed_dir)
    sqlite(os.path.join(seed_dir, STORE), "INSERT OR REPLACE INTO entries(key, kind, value) VALUES('coins', %d, %d)" %
           (KIND_INT, args.rich_coins))
    # How long a run from there lasts, purchase included: the kills fall anywhere in it.
    probe = os.path.join(work, "probe")
    shutil.copytree(seed_dir, probe)
    _, _, length = run_game(args, probe)
    shutil.rmtree(probe)
    return seed_dir, length


def random_kills(args, prices, work):
    seed_dir, length = rich_seed(args, work)
    data_dir = os.path.join(work, "random")
    rng = random.Random(args.seed)
    killed = lost = in_garage = bought = 0
    for trial in range(1, args.trials + 1):
        if (trial - 1) % args.fresh_every == 0:
            # Progress builds up over the trials of one folder; a new one brings the purchases back.
            shutil.rmtree(data_dir, ignore_errors=True)
            shutil.copytree(seed_dir, data_dir)
            state = read_state(data_dir, prices)
        delay = rng.uniform(0.0, length * 1.2)
        was_killed, output, _ = run_game(args, data_dir, kill_after=delay)
        killed += was_killed
        # Killed at home with the purchase not yet reported: inside or just before the purchase.
        in_garage += was_killed and "back home" in output and "garage:" not in output
        bought += "garage: bought" in output
        after = read_state(data_dir, prices)
        problems = check(state, after, output, prices)
        if problems:
            lost += 1
            print("trial %d (killed after %.3f s): %s" % (trial, delay, "; ".join(problems)))
            shutil.copytree(data_dir, os.path.join(work, "lost-%d" % trial))
        state = after
        if trial % 50 == 0:
            print("  %d trials, %d killed, %d lost; coins %d, unlocked %d, owned %d" %
                  (trial, killed, lost, after["coins"], after["unlock"], len(after["owned"])), flush=True)
    print("random instants: %d trials, %d killed mid-run (%d at home around the purchase), %d purchases done, %d lost" %
          (args.trials, killed, in_garage, bought, lost))
    return lost


def every_write(args, prices, work):
    seed_dir = os.path.join(work, "seed")
    os.makedirs(seed_dir)
    # Two whole runs first, so the next one buys a vehicle as well as playing.
    for _ in range(args.seed_runs):
        run_game(args, seed_dir)
    seed_state = read_state(seed_dir, prices)
    lost = 0
    runs = killed = 0
    output = ""
    for n in range(1, args.max_writes + 1):
        data_dir = os.path.join(work, "write-%d" % n)
        shutil.copytree(seed_dir, data_dir)
        was_killed, output, _ = run_game(args, data_dir, env_kill=n)
        after = read_state(data_dir, prices)
        runs += 1
        killed += was_killed
        problems = check(seed_state, after, output, prices)
        if problems:
            lost += 1
            print("killed after write %d: %s" % (n, "; ".join(problems)))
        else:
            shutil.rmtree(data_dir)
        if not was_killed:
            break
    print("every write: %d runs, killed after each of the first %d store writes%s, %d lost; the whole run %s" %
          (runs, killed, "" if killed < runs else " (more writes remain: raise --max-writes)", lost,
           "buys a vehicle" if "garage: bought" in output else "buys nothing"))
    return lost


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--binary", required=True, help="the ambulance executable")
    parser.add_argument("--assets", default=os.path.join(here, "..", "assets"))
    parser.add_argument("--trials", type=int, default=300, help="random kills (0: none)")
    parser.add_argument("--every-write", action="store_true", help="also kill after each store write of one run")
    parser.add_argument("--seed", type=int, default=1, help="for the random instants")
    parser.add_argument("--seed-runs", type=int, default=2, help="whole runs before the every-write sweep")
    parser.add_argument("--max-writes", type=int, default=500)
    parser.add_argument("--fresh-every", type=int, default=10, help="random trials per data folder")
    parser.add_argument("--rich-coins", type=int, default=200000, help="coins in each new data folder")
    parser.add_argument("--frames", type=int, default=100000)
    parser.add_argument("--timeout", type=float, default=120.0)
    parser.add_argument("--keep", action="store_true", help="keep the work folder")
    args = parser.parse_args()
    if shutil.which("sqlite3") is None:
        print("fault_kill: needs the sqlite3 command (apt-get install sqlite3)", file=sys.stderr)
        return 2
    try:
        prices = vehicle_prices(args.assets)
        work = tempfile.mkdtemp(prefix="amb-faults-")
        lost = 0
        try:
            if args.trials > 0:
                lost += random_kills(args, prices, work)
            if args.every_write:
                lost += every_write(args, prices, work)
        finally:
            if args.keep or lost:
                print("work folder kept: " + work)
            else:
                shutil.rmtree(work, ignore_errors=True)
    except (RuntimeError, OSError, ValueError) as error:
        print("fault_kill: %s" % error, file=sys.stderr)
        return 2
    return 1 if lost else 0


if __name__ == "__main__":
    sys.exit(main())
