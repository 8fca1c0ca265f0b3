#!/usr/bin/python3
"""How much of each page a reader finds in the rendered Markdown.

    bench/markdown_fidelity.py [--quillet PROGRAM] [--settings INI | --args "..."]
                               [--peers] [--corpus DIR] [--jobs N] [--keep DIR] [--timeout S]

Every document of the corpus (default ../shared/corpus/real) is converted to Markdown by
Quillet (and, with --peers, by pandoc -f html -t gfm and Python's html2text), the Markdown
is rendered by cmark (CommonMark; cmark-gfm -e table for the tables row) and the rendering is
compared with the page itself, as a browser reads it (html5lib). The table printed counts,
over the whole corpus:

  bold / italic / link / inline code  the page's B/STRONG, I/EM, A with an address, and
                                      CODE/TT/KBD/SAMP outside PRE whose text stands in an
                                      element of the same kind in the rendering
  list items / nested items           LI elements whose own text (nested lists left out)
                                      stands in a rendered list item (nested: inside another)
  code blocks exact                   PRE elements whose text a rendered code block holds
                                      exactly (line ends at the end aside)
  tables                              tables without a table inside whose non-empty cells
                                      a rendered table holds in the same order
  literal *_#[]\\` lost               those characters of the page's text missing from the
                                      rendered text
  lines in raw HTML blocks            Markdown lines with text that cmark reads as raw HTML
                                      (cmark -t xml, html_block), and the documents they are in
  words missing                       words of the page's text missing from the rendered text

Texts are compared with all white space removed. Needs the Debian packages cmark, cmark-gfm,
python3-html5lib, and for --peers pandoc and python3-html2text.
"""
import argparse
import collections
import multiprocessing
import os
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

import html5lib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ENCODINGS = {"EUC-JP": "euc_jp", "Shift_JIS": "cp932", "ISO-2022-JP": "iso2022_jp",
             "UTF-8": "utf-8", "US-ASCII": "cp1252", "UTF-16LE": "utf-16"}
HIDDEN = {"script", "style", "noscript", "head", "title", "template"}
CODE_TAGS = {"code", "tt", "kbd", "samp"}
BLOCKS = {"p", "div", "li", "ul", "ol", "dl", "dt", "dd", "table", "tr", "td", "th", "caption",
          "h1", "h2", "h3", "h4", "h5", "h6", "pre", "blockquote", "br", "hr", "section",
          "article", "nav", "header", "footer", "aside", "main", "center", "address", "form",
          "img", "thead", "tbody", "tfoot", "figure", "figcaption", "xmp", "listing"}
LITERALS = "*_#[]\\`"
NS = "{http://www.w3.org/1999/xhtml}"

# ---- reading HTML as a browser does -------------------------------------------------------


# Characters that the decoders of Japanese encodings map differently (the JIS and the
# Microsoft tables): the same character of the page, whichever table a tool used.
SAME_CHARACTER = str.maketrans({"\uff5e": "\u301c", "\u2225": "\u2016", "\uff0d": "\u2212",
                                "\uffe0": "\u00a2", "\uffe1": "\u00a3", "\uffe2": "\u00ac"})


def parse(html):
    return html5lib.parse(html.translate(SAME_CHARACTER), treebuilder="etree", namespaceHTMLElements=False)


def tag(el):
    return el.tag.replace(NS, "").lower() if isinstance(el.tag, str) else ""


def text_of(el, skip=(), blocks=True):
    """The text of an element, nested elements whose tags are in `skip` left out; blocks and
    line breaks end words."""
    parts = []

    def walk(node):
        if tag(node) in HIDDEN:
            return
        block = blocks and tag(node) in BLOCKS
        if block:
            parts.append(" ")
        if node is not el and tag(node) in skip:
            parts.append(" ")
        else:
            if node.text:
                parts.append(node.text)
            for child in node:
                walk(child)
        if block:
            parts.append(" ")
        if node is not el and node.tail:
            parts.append(node.tail)
    walk(el)
    return "".join(parts)


def squeeze(text):
    return re.sub(r"\s+", "", text)


def iter_with_ancestors(root):
    stack = [(root, ())]
    while stack:
        node, ancestors = stack.pop()
        yield node, ancestors
        names = ancestors + (tag(node),)
        for child in reversed(list(node)):
            stack.append((child, names))


def structure(root):
    """What a reader sees of a page: counted texts of each kind."""
    s = collections.defaultdict(collections.Counter)
    body = root.find("body")
    body = body if body is not None else root
    for el, anc in iter_with_ancestors(body):
        t = tag(el)
        if not t or t in HIDDEN or any(a in HIDDEN for a in anc):
            continue
        in_pre = "pre" in anc
        if t in ("b", "strong") and "b" not in anc and "strong" not in anc:
            s["bold"][squeeze(text_of(el))] += 1
        elif t in ("i", "em") and "i" not in anc and "em" not in anc:
            s["italic"][squeeze(text_of(el))] += 1
        elif t == "a" and el.get("href") and not el.get("href", "").startswith("javascript:"):
            s["link"][squeeze(text_of(el))] += 1
        elif t in CODE_TAGS and not in_pre and t not in anc and not CODE_TAGS & set(anc):
            s["code"][squeeze(text_of(el))] += 1
        elif t == "li":
            own = squeeze(text_of(el, skip=("ul", "ol")))
            s["item"][own] += 1
            if "li" in anc:
                s["nested"][own] += 1
        elif t == "pre" and "pre" not in anc:
            s["pre"][text_of(el, blocks=False).strip("\n")] += 1
        elif t == "table" and el.find(".//table") is None:
            cells = tuple(squeeze(text_of(c)) for c in el.iter() if tag(c) in ("td", "th"))
            s["table"][tuple(c for c in cells if c)] += 1
    for kind in list(s):
        s[kind].pop("", None)
        s[kind].pop((), None)
    text = text_of(body)
    s["words"] = collections.Counter(re.findall(r"\w+", text))
    s["literal"] = collections.Counter(ch for ch in text if ch in LITERALS)
    return s


# ---- converters ---------------------------------------------------------------------------


TIMEOUT = 120  # seconds for one tool on one document (--timeout)


def run(cmd, data=None, **kw):
    return subprocess.run(cmd, input=data, capture_output=True, timeout=TIMEOUT, **kw)


def quillet_markdown(path, html, opts):
    with tempfile.TemporaryDirectory() as settings:
        # A settings folder and a lock of its own: runs side by side are separate instances.
        env = dict(os.environ, XDG_CONFIG_HOME=settings, XDG_RUNTIME_DIR=settings, TMPDIR=settings)
        r = run([opts.quillet] + opts.quillet_args + [path], env=env, stdin=subprocess.DEVNULL, cwd=ROOT)
    if r.returncode != 0:
        print(f"quillet failed ({r.returncode}) on {path}: {r.stderr.decode(errors='replace')}", file=sys.stderr)
    return r.stdout.decode("utf-8", "replace")


def pandoc_markdown(path, html, opts):
    return run(["pandoc", "-f", "html", "-t", "gfm"], html.encode()).stdout.decode()


def html2text_markdown(path, html, opts):
    import html2text
    return html2text.html2text(html)


TOOLS = {"quillet": quillet_markdown, "pandoc": pandoc_markdown, "html2text": html2text_markdown}


def render(markdown):
    data = markdown.encode()
    common = run(["cmark", "--unsafe"], data).stdout.decode()
    tables = run(["cmark-gfm", "--unsafe", "-e", "table"], data).stdout.decode()
    xml = run(["cmark", "-t", "xml"], data).stdout.decode()
    trapped = 0
    for block in ET.fromstring(xml.split("\n", 2)[2] if xml.startswith("<?xml") else xml).iter():
        if block.tag.endswith("html_block"):
            for line in (block.text or "").splitlines():
                if re.sub(r"<[^>]*>", "", line).strip():
                    trapped += 1
    return common, tables, trapped


def kept(original, rendered):
    """(kept, total): originals found in the rendering, each rendering used once."""
    left = collections.Counter(rendered)
    found = 0
    for key, n in original.items():
        take = min(n, left[key])
        found += take
        left[key] -= take
    return found, sum(original.values())


def measure(job):
    tool, path, encoding, opts = job
    with open(path, "rb") as f:
        raw = f.read()
    html = raw.decode(ENCODINGS.get(encoding, "utf-8"), "replace")
    original = structure(parse(html))
    markdown = TOOLS[tool](path, html, opts)
    if opts.keep:
        out = os.path.join(opts.keep, tool, os.path.relpath(path, opts.corpus) + ".md")
        os.makedirs(os.path.dirname(out), exist_ok=True)
        with open(out, "w") as f:
            f.write(markdown)
    common, tables, trapped = render(markdown)
    seen = structure(parse(common))
    seen["table"] = structure(parse(tables))["table"]
    result = {kind: kept(original[kind], seen[kind])
              for kind in ("bold", "italic", "link", "code", "item", "nested", "pre", "table", "words")}
    result["literal"] = sum(max(0, n - seen["literal"][ch]) for ch, n in original["literal"].items())
    result["trapped"] = trapped
    return tool, path, result


def settings_with_code_page(settings, code_page):
    """A copy of the settings file with its output code page set (the file itself when -1)."""
    if code_page < 0:
        return os.path.realpath(settings)
    with open(settings, encoding="utf-8-sig") as f:
        lines = [line for line in f.read().splitlines() if not line.startswith("OutCodePage=")]
    if "[Option]" not in lines:
        lines.insert(0, "[Option]")
    lines.insert(lines.index("[Option]") + 1, f"OutCodePage={code_page}")
    fd, path = tempfile.mkstemp(prefix="fidelity-", suffix=".ini")
    with os.fdopen(fd, "w", encoding="utf-8-sig") as f:
        f.write("\r\n".join(lines) + "\r\n")
    return path


def documents(corpus):
    manifest = os.path.join(os.path.dirname(corpus), "manifest.tsv")
    encodings = {}
    with open(manifest, encoding="utf-8") as f:
        for line in f:
            cells = line.rstrip("\n").split("\t")
            encodings[cells[0]] = cells[1]
    base = os.path.dirname(corpus)
    for dirpath, _, files in os.walk(corpus):
        for name in sorted(files):
            if re.search(r"\.x?html?$", name):
                path = os.path.join(dirpath, name)
                yield path, encodings.get(os.path.relpath(path, base), "UTF-8")


def main():
    global TIMEOUT
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("--quillet", default=os.path.join(ROOT, "build", "quillet"))
    p.add_argument("--settings", default=os.path.join(ROOT, "samples", "markdown.ini"))
    p.add_argument("--args", default=None, help="Quillet's arguments instead of -I<settings>")
    p.add_argument("--code-page", type=int, default=3,
                   help="OutCodePage put into the settings (default 3, UTF-8: the Shift_JIS default "
                        "would turn characters it lacks into others); -1 leaves the settings alone")
    p.add_argument("--peers", action="store_true", help="also pandoc and html2text")
    shared = next((d for d in (os.path.join(ROOT, "..", "shared"), "/work/shared") if os.path.isdir(d)), "shared")
    p.add_argument("--corpus", default=os.path.join(shared, "corpus", "real"))
    p.add_argument("--jobs", type=int, default=os.cpu_count())
    p.add_argument("--keep", help="folder that keeps each tool's Markdown")
    p.add_argument("--per-document", action="store_true", help="list each document's figures")
    p.add_argument("--timeout", type=int, default=TIMEOUT,
                   help="seconds one tool or renderer may take on one document (a slow peer on a large page)")
    opts = p.parse_args()
    TIMEOUT = opts.timeout
    opts.corpus = os.path.realpath(opts.corpus)
    opts.quillet = os.path.realpath(opts.quillet)
    if opts.args is not None:
        opts.quillet_args = opts.args.split()
    else:
        opts.quillet_args = ["-I" + settings_with_code_page(opts.settings, opts.code_page)]
    tools = ["quillet"] + (["pandoc", "html2text"] if opts.peers else [])
    jobs = [(t, path, enc, opts) for t in tools for path, enc in documents(opts.corpus)]
    totals = {t: collections.defaultdict(lambda: [0, 0]) for t in tools}
    scalars = {t: collections.Counter() for t in tools}
    with multiprocessing.Pool(opts.jobs) as pool:
        for tool, path, result in pool.imap_unordered(measure, jobs, chunksize=4):
            for kind, value in result.items():
                if isinstance(value, tuple):
                    totals[tool][kind][0] += value[0]
                    totals[tool][kind][1] += value[1]
                else:
                    scalars[tool][kind] += value
            if result["trapped"]:
                scalars[tool]["trapped_docs"] += 1
            if opts.per_document:
                print(tool, os.path.relpath(path, opts.corpus), result, file=sys.stderr)

    def pct(tool, kind):
        k, n = totals[tool][kind]
        return f"{100 * k // n if n else 100}"

    rows = [
        ("bold / italic / link / inline code", lambda t: " / ".join(pct(t, k) for k in ("bold", "italic", "link", "code")) + " %"),
        ("list items / nested items / code blocks exact / tables",
         lambda t: " / ".join(pct(t, k) for k in ("item", "nested", "pre", "table")) + " %"),
        ("literal `*_#[]\\`` characters lost", lambda t: f"{scalars[t]['literal']:,}"),
        ("text lines trapped in raw HTML blocks",
         lambda t: f"{scalars[t]['trapped']:,} in {scalars[t]['trapped_docs']} documents" if scalars[t]['trapped'] else "0"),
        ("words missing", lambda t: f"{100 * (1 - totals[t]['words'][0] / max(1, totals[t]['words'][1])):.2f} %"),
    ]
    print("| kept in the rendering | " + " | ".join(tools) + " |")
    print("|---|" + "---:|" * len(tools))
    for title, cell in rows:
        print(f"| {title} | " + " | ".join(cell(t) for t in tools) + " |")
    print()
    print("totals: " + "; ".join(f"{k} {v[1]}" for k, v in sorted(totals[tools[0]].items())))


if __name__ == "__main__":
    main()
