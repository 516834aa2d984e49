#!/usr/bin/env python3
"""Joins the text fragments assets/texts/*.<lang>.json into one file per language of the
bundle "base" (OUT/<lang>.json). Each area keeps its own fragment so that features add keys
without touching each other's files; a key defined twice is an error."""
import json, pathlib, sys

src, out = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
bundles = {}
for f in sorted(src.glob("*.json")):
    parts = f.name.split(".")
    if len(parts) != 3:
        sys.exit(f"{f}: expected <area>.<lang>.json")
    lang = parts[1]
    data = json.loads(f.read_text(encoding="utf-8"))
    target = bundles.setdefault(lang, {})
    for k, v in data.items():
        if k in target and target[k] != v:
            sys.exit(f"{f}: key {k!r} defined twice with different texts")
        target[k] = v
out.mkdir(parents=True, exist_ok=True)
for lang, data in bundles.items():
    (out / f"{lang}.json").write_text(json.dumps(data, ensure_ascii=False, indent=1, sort_keys=True), encoding="utf-8")
