#!/usr/bin/env python3
"""Checks that every #include of the program's code follows the layers' arrows.

Each folder may include headers of the folders listed for it and of itself; anything else
(a header one layer up, a sibling it does not use) is reported with its file and line.
Run by the test suite; exit status 1 when any include is out of place.
"""
import pathlib
import re
import sys

BELOW = {
    "util": [],
    "codec": ["util"],
    "layout": ["util"],
    "markdown": ["layout", "util"],
    "engine": ["markdown", "layout", "util"],
    "load": ["engine", "markdown", "layout", "codec", "util"],
    "job": ["load", "engine", "markdown", "layout", "codec", "util"],
    "app/settings": ["codec", "util"],
    "app/desktop": ["app/settings", "job", "load", "engine", "markdown", "layout", "codec", "util"],
    "app/window": ["app/settings", "job", "load", "engine", "markdown", "layout", "codec", "util"],
    "app/cli": ["app/window", "app/desktop", "app/settings", "job", "load", "engine", "markdown", "layout", "codec", "util"],
    "app/gui": ["app/window", "app/desktop", "app/settings", "job", "load", "engine", "markdown", "layout", "codec", "util"],
}
# The generated version header belongs to the whole application layer.
SHARED = {"app/version.h": [f for f in BELOW if f.startswith("app/")]}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def folder_of(path: str) -> str:
    return next((f for f in sorted(BELOW, key=len, reverse=True) if path.startswith(f + "/")), "")


def main() -> int:
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent)
    faults = []
    for folder in BELOW:
        for source in sorted((root / folder).glob("*.*")):
            if source.suffix not in (".cpp", ".h", ".inc", ".inl"):
                continue
            for number, line in enumerate(source.read_text(encoding="utf-8").splitlines(), 1):
                match = INCLUDE.match(line)
                if not match or "/" not in match.group(1):
                    continue
                header = match.group(1)
                if folder in SHARED.get(header, []):
                    continue
                target = folder_of(header)
                if target and target != folder and target not in BELOW[folder]:
                    faults.append(f"{source.relative_to(root)}:{number}: {folder}/ may not include {header}")
    print("\n".join(faults) if faults else "every include follows the layers")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
