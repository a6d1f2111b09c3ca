#!/usr/bin/env python3
"""Checks the layering of the source tree.

Every folder under src/ that holds sources has a DEPS file naming, one per
line, the folders its files may include from (paths from src/, '#' starts a
comment). This script compares each folder's #include lines with its DEPS and
fails when
  - a file includes a header from a folder its DEPS does not name (the include
    line is printed), or
  - the DEPS graph has a cycle (the cycle is printed with one include line per
    edge that makes it).
Folders under tests/ may have DEPS files too (the libraries a test program
links beyond its own folder); their includes are checked the same way,
following the test support headers they include.

  tools/check_layers.py            check, exit 1 on a fault
  tools/check_layers.py --write    rewrite every DEPS from the includes found
                                   (for moving code; review the result)
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
INC = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def source_folders(top):
    """Folders below top that hold .h/.cpp files, as paths relative to top."""
    out = {}
    for dirpath, _, names in os.walk(os.path.join(ROOT, top)):
        files = [n for n in names if n.endswith(('.h', '.cpp', '.S'))]
        if files:
            rel = os.path.relpath(dirpath, os.path.join(ROOT, top))
            out[rel] = [os.path.join(dirpath, n) for n in sorted(files)]
    return out


def includes(path):
    with open(path, encoding='utf-8', errors='replace') as f:
        text = f.read()
    found = []
    for m in INC.finditer(text):
        line = text.count('\n', 0, m.start()) + 1
        found.append((m.group(1), line))
    return found


def read_deps(path):
    deps = []
    if os.path.exists(path):
        with open(path) as f:
            for line in f:
                line = line.split('#', 1)[0].strip()
                if line:
                    deps.append(line)
    return deps


def src_edges(src_folders):
    """folder -> {used folder: first (file, line, include)}"""
    edges = {}
    for folder, files in src_folders.items():
        used = {}
        for path in files:
            for inc, line in includes(path):
                target = os.path.dirname(inc)
                if not target or target == folder:
                    continue
                if target not in src_folders:
                    continue
                used.setdefault(target, (os.path.relpath(path, ROOT), line, inc))
        edges[folder] = used
    return edges


def test_edges(test_folders, src_folders):
    """Test folders: src folders reached directly or through tests/ headers."""
    edges = {}
    for folder, files in test_folders.items():
        used = {}
        seen = set()
        stack = list(files)
        while stack:
            path = stack.pop()
            if path in seen:
                continue
            seen.add(path)
            for inc, line in includes(path):
                local = os.path.join(ROOT, 'tests', inc)
                if os.path.exists(local):
                    stack.append(local)
                    continue
                target = os.path.dirname(inc)
                if target in src_folders and target != folder:
                    used.setdefault(target, (os.path.relpath(path, ROOT), line, inc))
        edges[folder] = used
    return edges


def find_cycle(graph):
    """One cycle of the graph as a list of nodes, or None."""
    color = {}
    parent = {}

    for start in sorted(graph):
        if start in color:
            continue
        stack = [(start, iter(sorted(graph.get(start, ()))))]
        color[start] = 1
        while stack:
            node, it = stack[-1]
            nxt = next(it, None)
            if nxt is None:
                color[node] = 2
                stack.pop()
                continue
            if nxt not in graph:
                continue
            if color.get(nxt) == 1:
                cycle = [nxt]
                for n, _ in reversed(stack):
                    cycle.append(n)
                    if n == nxt:
                        break
                return list(reversed(cycle))
            if nxt not in color:
                color[nxt] = 1
                parent[nxt] = node
                stack.append((nxt, iter(sorted(graph.get(nxt, ())))))
    return None


def main():
    write = '--write' in sys.argv[1:]
    src = source_folders('src')
    tests = {k: v for k, v in source_folders('tests').items()
             if k != 'support' and any(p.endswith('_test.cpp') for p in v)}
    sedges = src_edges(src)
    tedges = test_edges(tests, src)

    if write:
        for top, table in (('src', sedges), ('tests', tedges)):
            for folder, used in table.items():
                path = os.path.join(ROOT, top, folder, 'DEPS')
                if top == 'tests' and not used:
                    if os.path.exists(path):
                        os.remove(path)
                    continue
                with open(path, 'w') as f:
                    for d in sorted(used):
                        f.write(d + '\n')
        return 0

    faults = 0
    graph = {}
    for top, table in (('src', sedges), ('tests', tedges)):
        for folder, used in sorted(table.items()):
            declared = read_deps(os.path.join(ROOT, top, folder, 'DEPS'))
            for d in declared:
                if d not in src:
                    print('%s/%s/DEPS: names %s, which is not a source folder' % (top, folder, d))
                    faults += 1
            for target, (path, line, inc) in sorted(used.items()):
                if target not in declared:
                    print('%s:%d: includes "%s", but %s/%s/DEPS does not name %s'
                          % (path, line, inc, top, folder, target))
                    faults += 1
            if top == 'src':
                graph[folder] = set(d for d in declared if d in src)
    cycle = find_cycle(graph)
    if cycle:
        faults += 1
        print('cycle between folders: ' + ' -> '.join(cycle))
        for a, b in zip(cycle, cycle[1:]):
            why = sedges.get(a, {}).get(b)
            if why:
                print('  %s:%d: #include "%s"' % why)
            else:
                print('  src/%s/DEPS names %s' % (a, b))
    if faults:
        print('layering: %d fault(s)' % faults)
        return 1
    print('layering: %d folders, no undeclared include, no cycle' % len(src))
    return 0


if __name__ == '__main__':
    sys.exit(main())
