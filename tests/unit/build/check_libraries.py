#!/usr/bin/env python3
"""The libraries of src/ depend one way only, and their code uses only what they declare.

Each folder's CMakeLists.txt declares its libraries with zt_add_library(<name> ... DEPS ...).
This check fails when the declared dependencies form a cycle, or when a file includes a header
of another project library that its own library does not reach through its DEPS (such a use
links only by luck of the link order, and hides a dependency the wrong way)."""
import os
import re
import sys

root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..', '..', '..')
src = os.path.join(root, 'src')

folders = {}   # folder under src -> library
deps = {}      # library -> declared project libraries
for dirpath, _, files in os.walk(src):
    if 'CMakeLists.txt' not in files:
        continue
    text = open(os.path.join(dirpath, 'CMakeLists.txt'), encoding='utf-8').read()
    text = re.sub(r'#[^\n]*', '', text)
    # Variables a folder sets for its DEPS.
    for var, value in re.findall(r'\bset\((\w+)\s+([^)]*)\)', text):
        text = text.replace('${%s}' % var, value)
    for m in re.finditer(r'zt_add_library\((\w+)(.*?)\)\s*(?:\n|$)', text, re.S):
        name, body = m.group(1), m.group(2)
        folder = os.path.relpath(dirpath, src)
        folders.setdefault(folder, name)
        d = re.search(r'\bDEPS\b(.*?)(?:\b(?:QML_URI|QML_FILES|RESOURCES|QML_DEPS|SOURCES)\b|$)', body, re.S)
        deps[name] = set(re.findall(r'\bzt_\w+', d.group(1))) if d else set()


def library_of(path):
    folder = os.path.dirname(path)
    while folder and folder not in folders:
        folder = os.path.dirname(folder)
    return folders.get(folder)


problems = []

# Cycles among the declared dependencies.
state = {}
def visit(lib, path):
    if state.get(lib) == 2:
        return
    if state.get(lib) == 1:
        problems.append('cycle: ' + ' -> '.join(path + [lib]))
        return
    state[lib] = 1
    for d in sorted(deps.get(lib, ())):
        if d in deps:
            visit(d, path + [lib])
    state[lib] = 2
for lib in sorted(deps):
    visit(lib, [])

reach = {}
def reachable(lib):
    if lib not in reach:
        reach[lib] = set()
        out = set()
        for d in deps.get(lib, ()):
            if d in deps:
                out.add(d)
                out |= reachable(d)
        reach[lib] = out
    return reach[lib]

for dirpath, _, files in os.walk(src):
    for f in files:
        if not f.endswith(('.cpp', '.h')):
            continue
        rel = os.path.relpath(os.path.join(dirpath, f), src)
        lib = library_of(rel)
        if not lib:
            continue
        for inc in re.findall(r'^\s*#\s*include\s+"([^"]+)"', open(os.path.join(src, rel), encoding='utf-8').read(), re.M):
            if not os.path.exists(os.path.join(src, inc)):
                continue
            other = library_of(inc)
            if other and other != lib and other not in reachable(lib):
                problems.append('%s (%s) includes %s of %s, which %s does not depend on' % (rel, lib, inc, other, lib))

for p in problems:
    print(p)
if problems:
    sys.exit(1)
print('%d libraries, one way, every include declared' % len(deps))
