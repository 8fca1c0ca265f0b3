#!/usr/bin/env python3
"""Writes hostile HTML documents for the pathological-input benchmark (bench/pathological.sh).

    gen_pathological.py KIND OUTPUT [SCALE]     (default 1)
    gen_pathological.py --list

SCALE 1 gives the size named in each kind's description; 0.5 and 0.25 give the smaller
sizes the benchmark compares it with. Every document is plain ASCII or UTF-8, the same for
the same arguments, and is written in blocks, so even the largest needs little memory.
"""
import random
import sys

MILLION = 1_000_000


def repeat(piece, count, out):
    """Writes `piece` `count` times, a block at a time."""
    block = piece * max(1, 65536 // len(piece))
    per_block = len(block) // len(piece)
    full, rest = divmod(count, per_block)
    for _ in range(full):
        out.write(block)
    out.write(piece * rest)


def head(out, title="pathological"):
    out.write(f'<html><head><meta charset="UTF-8"><title>{title}</title></head><body>\n')


def tail(out):
    out.write("</body></html>\n")


def nested(open_piece, close_piece):
    """Elements nested `n` deep, a word of text at every level, one level a line."""
    def write(out, n):
        head(out)
        repeat(open_piece, n, out)
        repeat(close_piece, n, out)
        tail(out)
    return write


def inline_nest(out, n):
    """Inline elements of five kinds nested `n` deep on one line each a word."""
    head(out)
    opens = ['<b>x ', '<i>y ', '<u>z ', '<a href="#n">w ', '<span>v ']
    closes = ['</span>', '</a>', '</u>', '</i>', '</b>']
    repeat("".join(opens), n // 5, out)
    out.write("\n")
    repeat("".join(closes), n // 5, out)
    out.write("\n")
    tail(out)


def attributes(out, n):
    """One A tag with `n` attributes, its HREF last, on a single line."""
    head(out)
    out.write("<p>before <a")
    repeat(' data-x="value"', n, out)
    out.write(' href="https://example.com/">link</a> after</p>\n')
    tail(out)


def single_line(out, megabytes):
    """One line of `megabytes` MB: paragraphs, inline markup and references, no line break."""
    head(out)
    piece = ('<p>Some text with <b>bold</b>, <i>italic</i> and <a href="/x">a link</a> '
             '&amp; a reference &#12354; 日本語の文も少し。</p>')
    repeat(piece, int(megabytes * MILLION) // len(piece.encode()), out)
    tail(out)


def single_line_text(out, megabytes):
    """One line of `megabytes` MB of text without a tag: it becomes one output line."""
    head(out)
    piece = "words and more words, 日本語の文字列、 &lt;escaped&gt; "
    repeat(piece, int(megabytes * MILLION) // len(piece.encode()), out)
    out.write("\n")
    tail(out)


def unclosed(opening, line):
    """`opening` that never ends, followed by `megabytes` MB of ordinary lines."""
    def write(out, megabytes):
        head(out)
        out.write("<p>visible text</p>\n" + opening + "\n")
        repeat(line, int(megabytes * MILLION) // len(line.encode()), out)
        tail(out)
    return write


REFERENCE_LINE = ("&amp; &lt;b&gt; &nbsp; &copy; &#169; &#x263A; &#12354; &mdash; "
                  "&unknown; &#; a & b<br>\n")
REFERENCES_PER_LINE = 11


def references(out, n):
    """`n` character references, named, numeric, hexadecimal and broken, eleven a line."""
    head(out)
    repeat(REFERENCE_LINE, n // REFERENCES_PER_LINE, out)
    tail(out)


REFERENCE_WORDS = ["&#26085;&#26412;&#35486;", "&#25991;&#23383;", "&#12354;&#12356;&#12358;", "&nbsp;",
                   "&amp;", "&copy;", "&mdash;", "&#x263A;", "text", "&lt;b&gt;", "&quot;word&quot;"]


def reference_page(out, megabytes):
    """Paragraphs dense with references: Japanese written as decimal references, named ones
    and a few hexadecimal ones, as some generators write whole pages."""
    rng = random.Random(1)
    head(out, "文字参照")
    written = 0
    while written < megabytes * MILLION:
        line = "<p>" + " ".join(rng.choice(REFERENCE_WORDS) for _ in range(12)) + "</p>\n"
        written += len(line)
        out.write(line)
    tail(out)


def unmappable(out, megabytes):
    """Korean text, which none of the Japanese output encodings can hold: every character
    becomes "?"."""
    rng = random.Random(2)
    head(out)
    written = 0
    while written < megabytes * MILLION:
        line = "<p>" + "".join(chr(rng.randint(0xAC00, 0xD7A3)) for _ in range(60)) + "</p>\n"
        written += len(line.encode())
        out.write(line)
    tail(out)


# kind: (writer, count or megabytes at scale 1, description)
KINDS = {
    "nested-div": (nested("<div>x\n", "</div>\n"), MILLION, "a million nested DIV"),
    "nested-list": (nested("<ul><li>x\n", "</li></ul>\n"), MILLION, "a million nested UL"),
    "nested-blockquote": (nested("<blockquote>x\n", "</blockquote>\n"), MILLION,
                          "a million nested BLOCKQUOTE"),
    "nested-inline": (inline_nest, MILLION, "a million nested inline elements"),
    "nested-table": (nested("<table><tr><td>x\n", "</td></tr></table>\n"), 400_000,
                     "400,000 nested tables (1.2 million elements)"),
    "attributes": (attributes, MILLION, "a million attributes in one tag"),
    "single-line": (single_line, 100, "a 100 MB single line of markup"),
    "single-line-text": (single_line_text, 100, "a 100 MB single line of text alone"),
    "unclosed-tag": (unclosed('<div class="never closed"', 'attr="value" other=more\n'), 40,
                     "a tag that never closes, 40 MB"),
    "unclosed-comment": (unclosed("<!-- never closed", "<p>hidden <b>text</b></p>\n"), 40,
                         "a comment that never closes, 40 MB"),
    "unclosed-script": (unclosed("<script>", "if (a < b && c > d) { f('<p>'); }\n"), 40,
                        "a SCRIPT that never closes, 40 MB"),
    "references": (references, 10 * MILLION, "ten million character references"),
    "unmappable": (unmappable, 20, "20 MB of characters the output encoding cannot hold"),
    "reference-page": (reference_page, 2.9, "a 2.9 MB page dense with character references"),
}


def main():
    if sys.argv[1:] == ["--list"]:
        for kind, (_, _, description) in KINDS.items():
            print(f"{kind}\t{description}")
        return
    if len(sys.argv) not in (3, 4) or sys.argv[1] not in KINDS:
        sys.exit("usage: gen_pathological.py KIND OUTPUT [SCALE]  (--list shows the kinds)")
    scale = float(sys.argv[3]) if len(sys.argv) == 4 else 1.0
    if not 0 < scale <= 64:
        sys.exit("gen_pathological.py: SCALE must be above 0 and at most 64")
    write, amount, _ = KINDS[sys.argv[1]]
    amount = amount * scale
    with open(sys.argv[2], "w", encoding="utf-8", newline="\n") as out:
        write(out, int(amount) if isinstance(KINDS[sys.argv[1]][1], int) else amount)


if __name__ == "__main__":
    main()
