#!/usr/bin/env python3
"""Refuses an include in src/ that runs against the layer order (CONTRIBUTING.md).

Layers, bottom first: base, platform, then bridge and window side by side, app, then the entry
point (src/main.cpp). A file may include files of its own layer and of the layers below it; the
two side by side know nothing of each other (the application joins them). Code of one platform lives
in its folder (src/platforms.txt: `win32/`, `linux/`): portable code never includes it, and one platform's code never
includes another's. Folders may not include each other in a circle, and neither may files.
Prints every refused include as "file:line: reason" and exits with 1 when there is any.
"""
import pathlib
import re
import sys

LAYERS = ["base", "platform", "bridge", "window", "app"]
# The rank of each layer: layers of one rank are siblings.
RANKS = {"base": 0, "platform": 1, "bridge": 2, "window": 2, "app": 3}
# The platforms' folder names, from the list the build reads too.
PLATFORMS = {line.split()[0] for line in
             (pathlib.Path(__file__).resolve().parents[1] / "src" / "platforms.txt")
             .read_text().splitlines() if line.strip() and not line.startswith("#")}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def layer_rank(path):
    """The layer of a path relative to src/; the entry point is above every layer."""
    first = path.parts[0]
    if first in RANKS:
        return RANKS[first]
    if len(path.parts) == 1:
        return max(RANKS.values()) + 1
    return None


def platform_of(path):
    found = [part for part in path.parts[:-1] if part in PLATFORMS]
    return found[0] if found else None


def find_cycle(graph):
    """One cycle of `graph` (node -> set of nodes) as a list of nodes, or None."""
    state = {}
    stack = []

    def visit(node):
        state[node] = "open"
        stack.append(node)
        for target in sorted(graph.get(node, ())):
            if state.get(target) == "open":
                return stack[stack.index(target):] + [target]
            if target not in state:
                cycle = visit(target)
                if cycle:
                    return cycle
        stack.pop()
        state[node] = "done"
        return None

    for node in sorted(graph):
        if node not in state:
            cycle = visit(node)
            if cycle:
                return cycle
    return None


def check(src):
    problems = []
    files = {}
    folders = {}
    sources = sorted(p for p in src.rglob("*") if p.suffix in (".hpp", ".cpp", ".h", ".inc"))
    for path in sources:
        relative = path.relative_to(src)
        rank = layer_rank(relative)
        if rank is None:
            problems.append(f"{relative}: outside every layer ({', '.join(LAYERS)})")
            continue
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            target = pathlib.PurePosixPath(match.group(1))
            if not (src / target).is_file():
                continue  # generated, or beside the file: not a layer's header
            where = f"{relative}:{number}"
            target_rank = layer_rank(target)
            if target_rank is None or target_rank > rank:
                problems.append(f"{where}: {target} is in a layer above {relative.parts[0]}")
            elif target_rank == rank and target.parts[0] != relative.parts[0]:
                problems.append(f"{where}: {relative.parts[0]} includes its sibling {target}")
            own, theirs = platform_of(relative), platform_of(target)
            if theirs and not own:
                problems.append(f"{where}: portable code includes {theirs} code {target}")
            elif theirs and own != theirs:
                problems.append(f"{where}: {own} code includes {theirs} code {target}")
            files.setdefault(str(relative), set()).add(str(target))
            if relative.parent != target.parent:
                folders.setdefault(str(relative.parent), set()).add(str(target.parent))
    for graph, what in ((folders, "folders"), (files, "files")):
        cycle = find_cycle(graph)
        if cycle:
            problems.append(f"{what} include each other in a circle: {' -> '.join(cycle)}")
    return problems


def main():
    src = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "src")
    problems = check(src)
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
