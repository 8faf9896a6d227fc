#!/usr/bin/env python3
"""Checks which folder may include which, over every source file under a root.

- A game folder includes only platform/, other game folders, the standard library and nlohmann json.
- platform/ includes only platform/, the standard library and nlohmann json.
- engine/ never includes a game folder or app/.
- The game folders include one another one way only: no cycle, however long.

Prints one line per fault and exits 1 when there is any; exits 0 and prints a summary otherwise.
"""

import os
import re
import sys

GAME_FOLDERS = ("core", "gameplay", "menu", "monetization", "crosspromo", "ui_effects", "dailyrewards", "demo")
CHECKED = GAME_FOLDERS + ("platform", "engine")
SOURCE_ENDINGS = (".h", ".hpp", ".cpp", ".cc", ".inl")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def is_standard(name):
    """A standard library header (<vector>, <cstdio>) or nlohmann json."""
    return ("/" not in name and "." not in name) or name.startswith("nlohmann/")


def resolve(root, including_dir, name):
    """The top folder of a quoted include as the compiler would find it: beside the file first, then the root."""
    beside = os.path.normpath(os.path.join(including_dir, name))
    target = beside if os.path.exists(beside) else os.path.normpath(os.path.join(root, name))
    rel = os.path.relpath(target, root)
    if rel.startswith(".."):
        return "(outside the tree)", rel
    return rel.split(os.sep)[0], rel.replace(os.sep, "/")


def scan(root):
    """Yields (file, line number, top folder of the file, kind, include text, target folder)."""
    for folder in CHECKED:
        base = os.path.join(root, folder)
        for dirpath, _, files in os.walk(base):
            for file in sorted(files):
                if not file.endswith(SOURCE_ENDINGS):
                    continue
                path = os.path.join(dirpath, file)
                rel = os.path.relpath(path, root).replace(os.sep, "/")
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        kind, name = m.groups()
                        target = None
                        if kind == '"':
                            target, _ = resolve(root, dirpath, name)
                        yield rel, number, folder, kind, name, target


def find_cycles(edges):
    """Each strongly connected group of two or more folders, with one cycle through it."""
    index, low, stack, on_stack, groups = {}, {}, [], set(), []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        for w in sorted(edges.get(v, ())):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                group.append(w)
                if w == v:
                    break
            if len(group) > 1:
                groups.append(sorted(group))

    for v in sorted(edges):
        if v not in index:
            visit(v)

    cycles = []
    for group in groups:
        # One cycle through the group: a path back to its first folder, staying inside the group.
        start, members = group[0], set(group)
        path, seen = [start], {start}

        def walk(v):
            for w in sorted(edges.get(v, ())):
                if w == start and len(path) > 1:
                    return True
                if w in members and w not in seen:
                    seen.add(w)
                    path.append(w)
                    if walk(w):
                        return True
                    path.pop()
            return False

        walk(start)
        cycles.append((group, path + [start]))
    return cycles


def check(root):
    faults = []
    edges = {}  # game folder -> {game folder: first "file:line"}
    files = set()
    for rel, number, folder, kind, name, target in scan(root):
        files.add(rel)
        where = f"{rel}:{number}"
        quoted = f'"{name}"' if kind == '"' else f"<{name}>"
        if folder in GAME_FOLDERS or folder == "platform":
            if kind == "<":
                if not is_standard(name):
                    faults.append(f"{where}: {folder}/ includes {quoted}: only the standard library and nlohmann json")
                continue
            if folder == "platform" and target != "platform":
                faults.append(f"{where}: platform/ includes {quoted}, outside platform/")
            elif folder != "platform" and target not in GAME_FOLDERS + ("platform",):
                faults.append(f"{where}: game folder {folder}/ includes {quoted} ({target}/): "
                              "a game folder includes only platform/ and other game folders")
            elif folder != "platform" and target != folder and target in GAME_FOLDERS:
                edges.setdefault(folder, {}).setdefault(target, where)
        elif folder == "engine" and kind == '"' and target in GAME_FOLDERS + ("app",):
            faults.append(f"{where}: engine/ includes {quoted} ({target}/): the engine never includes the game")

    for group, cycle in find_cycles({k: set(v) for k, v in edges.items()}):
        inside = ", ".join(f"{a} -> {b} at {edges[a][b]}" for a in sorted(group) for b in sorted(edges.get(a, {}))
                           if b in group)
        faults.append(f"game folders include each other: {' -> '.join(cycle)}; every include inside "
                      f"{{{', '.join(sorted(group))}}}: {inside}")
    return faults, files, edges


def main(argv):
    root = os.path.abspath(argv[1] if len(argv) > 1 else ".")
    faults, files, edges = check(root)
    for fault in faults:
        print(fault)
    if faults:
        print(f"layering: {len(faults)} fault(s) in {len(files)} files")
        return 1
    order = "; ".join(f"{a} -> {', '.join(sorted(b))}" for a, b in sorted(edges.items()))
    print(f"layering: {len(files)} files, no fault; game folders: {order}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
