#!/usr/bin/env python3
"""Writes a large UTF-8 HTML document for the side-by-side benchmark (bench/compare.sh).

    gen_large_html.py OUTPUT [MEGABYTES]    (default 20)

The page mixes what real documents hold, in Japanese and English: headings, paragraphs
with inline markup, nested lists, tables, links, images, character references, pre blocks
and comments. The output is the same for the same size (fixed seed), so runs compare.
"""
import random
import sys

JA_WORDS = [
    "文書", "変換", "文字コード", "日本語", "設定", "見出し", "段落", "表", "リンク", "画像",
    "改行", "行幅", "箇条書き", "番号", "出力", "入力", "ファイル", "フォルダ", "保存", "読み込み",
    "全角", "半角", "句読点", "漢字", "ひらがな", "カタカナ", "記号", "置換", "規則", "処理",
]
EN_WORDS = [
    "document", "convert", "encoding", "heading", "paragraph", "table", "link", "image",
    "line", "width", "list", "number", "output", "input", "file", "folder", "settings",
    "text", "markup", "render", "section", "the", "of", "and", "with", "from", "into",
]
REFERENCES = ["&amp;", "&lt;", "&gt;", "&quot;", "&copy;", "&nbsp;", "&#x3042;", "&#12354;", "&mdash;"]


def japanese_sentence(rng):
    words = rng.choices(JA_WORDS, k=rng.randint(4, 12))
    return "の".join(words[:2]) + "を" + "と".join(words[2:]) + "します。"


def english_sentence(rng):
    words = rng.choices(EN_WORDS, k=rng.randint(6, 16))
    return " ".join(words).capitalize() + "."


def inline_text(rng, sentences):
    parts = []
    for _ in range(sentences):
        sentence = japanese_sentence(rng) if rng.random() < 0.5 else english_sentence(rng)
        roll = rng.random()
        if roll < 0.15:
            sentence = f"<b>{sentence}</b>"
        elif roll < 0.25:
            sentence = f"<i>{sentence}</i>"
        elif roll < 0.35:
            sentence = f'<a href="https://example.com/doc/{rng.randint(1, 9999)}.html">{sentence}</a>'
        elif roll < 0.40:
            sentence += " " + rng.choice(REFERENCES)
        parts.append(sentence)
    return " ".join(parts)


def paragraph(rng, n):
    return f"<p>{inline_text(rng, rng.randint(2, 6))}</p>\n"


def bullet_list(rng, n):
    items = []
    for i in range(rng.randint(3, 7)):
        item = inline_text(rng, 1)
        if i == 1:
            nested = "".join(f"<li>{inline_text(rng, 1)}</li>" for _ in range(3))
            item += f'<ol type="a">{nested}</ol>'
        items.append(f"<li>{item}</li>\n")
    return "<ul>\n" + "".join(items) + "</ul>\n"


def table(rng, n):
    rows = [f"<caption>表 {n}: {english_sentence(rng)}</caption>\n",
            "<tr><th>名前</th><th>Name</th><th>値</th><th>Note</th></tr>\n"]
    for r in range(rng.randint(3, 8)):
        rows.append(f"<tr><td>{rng.choice(JA_WORDS)}</td><td>{rng.choice(EN_WORDS)}</td>"
                    f"<td>{r * 17 + n}</td><td>{inline_text(rng, 1)}</td></tr>\n")
    return '<table border="1">\n' + "".join(rows) + "</table>\n"


def figure(rng, n):
    return (f'<p><img src="images/fig{n}.png" alt="{rng.choice(JA_WORDS)} {n}"> '
            f'<a href="#sec{n}">{english_sentence(rng)}</a></p>\n')


def preformatted(rng, n):
    lines = [f"  $ quillet -O/tmp/out{n}.txt page{n}.html", f"  {english_sentence(rng)}",
             "  if (a < b && c > d) { return; }"]
    escaped = "\n".join(line.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
                        for line in lines)
    return f"<pre>{escaped}</pre>\n<!-- generated block {n} -->\n"


BLOCKS = [paragraph, paragraph, paragraph, bullet_list, table, figure, preformatted]


def section(rng, n):
    level = 2 + n % 3
    parts = [f'<h{level} id="sec{n}">{n}. {japanese_sentence(rng)}</h{level}>\n']
    parts += [rng.choice(BLOCKS)(rng, n) for _ in range(rng.randint(3, 8))]
    return "".join(parts)


def write_document(out, limit_bytes):
    rng = random.Random(20240601)
    head = ('<!DOCTYPE html>\n<html lang="ja">\n<head>\n<meta charset="UTF-8">\n'
            '<title>大きな試験文書 / Large test document</title>\n'
            '<meta name="description" content="generated for conversion benchmarks">\n'
            "</head>\n<body>\n<h1>大きな試験文書</h1>\n")
    tail = "</body>\n</html>\n"
    written = out.write(head.encode("utf-8"))
    n = 0
    while written < limit_bytes:
        n += 1
        written += out.write(section(rng, n).encode("utf-8"))
    out.write(tail.encode("utf-8"))


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit("usage: gen_large_html.py OUTPUT [MEGABYTES]")
    megabytes = float(sys.argv[2]) if len(sys.argv) == 3 else 20.0
    if not 0 < megabytes <= 4096:
        sys.exit("gen_large_html.py: MEGABYTES must be between 0 and 4096")
    with open(sys.argv[1], "wb") as out:
        write_document(out, int(megabytes * 1024 * 1024))


if __name__ == "__main__":
    main()
