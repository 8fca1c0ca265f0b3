#!/usr/bin/python3
"""The golden documents as a reader sees their Markdown.

    markdown_golden_check.py QUILLET GOLDEN_DIR

Each document is converted with `quillet --markdown`, rendered by cmark (cmark-gfm with its
table extension for tables) and read back as a browser reads HTML; every word, list item,
link, code span, code block and table of the page must be found in the rendering.
Ends with the line "N passed, N failed".
"""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "bench"))
import markdown_fidelity as fidelity  # noqa: E402

KINDS = ("words", "item", "nested", "link", "code", "pre", "table", "bold", "italic")


def check(quillet, document):
    with open(document, "rb") as f:
        html = f.read().decode("utf-8", "replace")
    with tempfile.TemporaryDirectory() as home:
        env = dict(os.environ, XDG_CONFIG_HOME=home, XDG_RUNTIME_DIR=home, TMPDIR=home)
        run = subprocess.run([quillet, "--markdown", document], capture_output=True, env=env,
                             stdin=subprocess.DEVNULL, timeout=60)
    if run.returncode != 0:
        return [f"quillet failed ({run.returncode}): {run.stderr.decode(errors='replace')}"]
    markdown = run.stdout.decode("utf-8")
    common, tables, trapped = fidelity.render(markdown)
    page = fidelity.structure(fidelity.parse(html))
    seen = fidelity.structure(fidelity.parse(common))
    seen["table"] = fidelity.structure(fidelity.parse(tables))["table"]
    problems = [f"{trapped} lines read as raw HTML"] if trapped else []
    for kind in KINDS:
        lost = page[kind] - seen[kind]
        if lost:
            problems.append(f"{kind} missing from the rendering: {sorted(lost)[:10]}")
    if problems:
        problems.append("Markdown:\n" + markdown)
    return problems


def main():
    quillet, golden = sys.argv[1], sys.argv[2]
    passed = failed = 0
    for name in sorted(os.listdir(golden)):
        if not name.endswith(".html"):
            continue
        problems = check(quillet, os.path.join(golden, name))
        if problems:
            failed += 1
            print(f"FAIL {name}:\n  " + "\n  ".join(problems))
        else:
            passed += 1
            print(f"ok {name}")
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
