// The Markdown of small documents as a reader sees it: converted with the Markdown preset,
// rendered by cmark (cmark-gfm with its table extension for tables), and compared with the
// HTML a reader should get. Each case is one way a rendering went wrong.
#include <gtest/gtest.h>

#include <string>

#include "engine/converter.h"
#include "engine/settings.h"
#include "tests/support/process_runner.h"
#include "util/string_list.h"
#include "util/text.h"
#include "util/utf.h"

namespace quillet {
namespace {

// One document and the exact HTML its Markdown must render to. The comparison is byte for byte, so
// the line breaks and entities have to be those the renderer writes, such as &quot; for a
// quotation mark in text.
struct Case {
  // Goes into the failure trace, and is the only thing that names the failing case there, since
  // all the cases run inside one test.
  const char* what;
  // UTF-8 bytes, with some Japanese written as hex escapes. Such an escape runs on through every
  // following hex digit, so a letter from a to f directly after one has to start a new string
  // literal.
  const char* html;
  const char* rendered;  // cmark's HTML, or cmark-gfm's with tables
  // Chooses cmark-gfm with its table extension; plain cmark has no pipe tables and would render
  // their rows as paragraph text. Rows that leave it out get false.
  bool tables = false;
};

// The preset's values, as `samples/markdown.ini` and the window's Markdown box give them.
const char* const kPreset[] = {
    "Markdown=1",  "H1Str=# ",     "H2Str=## ",   "H3Str=### ",  "H4Str=#### ",  "H5Str=##### ",
    "H6Str=###### ", "B_BraStr=**", "B_KetStr=**", "I_BraStr=*",  "I_KetStr=*",   "C_BraStr=`",
    "C_KetStr=`",  "HrLineStr=-", "IndentStr=    ", "UlMarkStr=* ", "UseAltStr=1", "AddImgSrc=1",
    "AltBraStr=![", "AltKetStr=]", "InsertLink=1", "OnlyExLink=0", "LinkBraStr=(", "LinkKetStr=)",
    "InsLineStr=-", "MdTable=1",   "OutputCodePage=65001"};

// The expected HTML also fixes where blank lines fall in the Markdown. CommonMark wraps item text
// in <p> once blank lines separate the parts or items of a list, so "<li>one</li>" demands a list
// without them, while the item holding a code block expects "<p>Run:</p>". A pipe table must have
// a header row, so the first row comes back as <th> even when the document wrote <td>: the inner
// table with the single cell "i" renders as a header and no body. Several inputs leave elements
// unclosed on purpose of the case, as in "<li>a<li>b".
const Case kCases[] = {
    {"a surplus blank line opens no raw HTML block",
     "<h2>Intro</h2><p>First <b>bold</b> text</p>",
     "<h2>Intro</h2>\n<p>\u00a0</p>\n<p>First <strong>bold</strong> text</p>\n"},
    {"paragraphs stay inside their items", "<ul><li><p>one</p></li><li><p>two</p></li></ul>",
     "<ul>\n<li>one</li>\n<li>two</li>\n</ul>\n"},
    {"code stays inside its item, and the list stays one",
     "<ul><li>Run:<pre>make</pre></li><li>next</li></ul>",
     "<ul>\n<li>\n<p>Run:</p>\n<pre><code>make\n</code></pre>\n</li>\n<li>\n<p>next</p>\n</li>\n</ul>\n"},
    {"a nested list after text, and text after it, stay in the item",
     "<ol><li>a<ul><li>b</ul>more<li>c</ol>",
     "<ol>\n<li>\n<p>a</p>\n<ul>\n<li>b</li>\n</ul>\n<p>more</p>\n</li>\n<li>\n<p>c</p>\n</li>\n</ol>\n"},
    {"a list inside a quotation", "<blockquote><p>q</p><ul><li>a<li>b</ul></blockquote>",
     "<blockquote>\n<p>q</p>\n<ul>\n<li>a</li>\n<li>b</li>\n</ul>\n</blockquote>\n"},
    {"a rule after a text line is no heading underline", "<p>Text</p><hr><p>More</p>",
     "<p>Text</p>\n<hr />\n<p>More</p>\n"},
    {"centred text is not padded into code", "<center>Title</center><p align=right>r</p>",
     "<p>Title</p>\n<p>r</p>\n"},
    {"code keeps its empty lines", "<pre>\na\n\nb</pre>", "<pre><code>a\n\nb\n</code></pre>\n"},
    {"references in code are decoded", "<pre>if (a &lt; b &amp;&amp; c)</pre>",
     "<pre><code>if (a &lt; b &amp;&amp; c)\n</code></pre>\n"},
    {"a fence longer than the backquotes inside the code", "<pre>x\n```\ny</pre>",
     "<pre><code>x\n```\ny\n</code></pre>\n"},
    {"no marks inside code", "<pre><b>bold</b> <a href=\"https://x/\">x</a></pre>",
     "<pre><code>bold x\n</code></pre>\n"},
    {"a break inside a heading keeps it one heading", "<h2>One<br>two</h2>", "<h2>One two</h2>\n"},
    {"emphasis characters, a backslash and brackets stay literal",
     "<p>_init_ and 2*3*4, C:\\* [a](b) snake_case</p>",
     "<p>_init_ and 2*3*4, C:\\* [a](b) snake_case</p>\n"},
    {"a # after a break is no heading", "<p>x<br># not a heading</p>",
     "<p>x<br />\n# not a heading</p>\n"},
    {"list and quotation marks at a line start stay literal",
     "<p>1. one</p><p>- dash</p><p>+ plus</p><p>&gt; quote</p>",
     "<p>1. one</p>\n<p>- dash</p>\n<p>+ plus</p>\n<p>&gt; quote</p>\n"},
    {"backquotes and tags in text stay literal", "<p>a `b` &lt;i&gt;c</p>",
     "<p>a `b` &lt;i&gt;c</p>\n"},
    {"a mark character in bold", "<ul><li><b>*</b></li></ul>",
     "<ul>\n<li><strong>*</strong></li>\n</ul>\n"},
    {"a bracket in link text", "<p><a href=\"https://x/\">a ] b</a></p>",
     "<p><a href=\"https://x/\">a ] b</a></p>\n"},
    {"emphasis joined to words, and white space at a mark moved outside it",
     "<p>word<b>bold</b>word, <i>it</i>alic, x<b> y </b>z</p>",
     "<p>word<strong>bold</strong>word, <em>it</em>alic, x <strong>y</strong> z</p>\n"},
    {"emphasis that CommonMark would not read where it stands gets a space beside its marks",
     "<p>a<b>\"q\"</b>b \xe3\x81\xaf<b>\xe3\x80\x8cX\xe3\x80\x8d</b>\xe3\x81\xa7 x<b><code>c</code></b>y</p>",
     "<p>a <strong>&quot;q&quot;</strong> b \xe3\x81\xaf <strong>\xe3\x80\x8cX\xe3\x80\x8d</strong> \xe3\x81\xa7 "
     "x <strong><code>c</code></strong> y</p>\n"},
    {"an element without text leaves no marks",
     "<p>a<i></i>b <a href=\"https://x/\"></a>c<s></s> <code></code>d<br><b></b><br>e</p>",
     "<p>ab c d</p>\n<p>e</p>\n"},
    {"white space at the start of inline code goes before it", "<p>x<code> y</code>z <b><code>c</code></b></p>",
     "<p>x <code>y</code>z <strong><code>c</code></strong></p>\n"},
    {"inline code", "<p>Run <code>ls -l</code> now, <kbd>Ctrl</kbd> <tt>tt</tt> <samp>out</samp></p>",
     "<p>Run <code>ls -l</code> now, <code>Ctrl</code> <code>tt</code> <code>out</code></p>\n"},
    {"a code span holding backquotes gets a longer run", "<p><code>a`b</code> <code>`x</code></p>",
     "<p><code>a`b</code> <code>`x</code></p>\n"},
    {"references in inline code are decoded", "<p><code>a &lt;b&gt;</code></p>",
     "<p><code>a &lt;b&gt;</code></p>\n"},
    {"a table becomes a pipe table",
     "<table><tr><th>Name</th><th>Value</th></tr><tr><td>a</td><td>1</td></tr></table>",
     "<table>\n<thead>\n<tr>\n<th>Name</th>\n<th>Value</th>\n</tr>\n</thead>\n<tbody>\n<tr>\n<td>a</td>\n"
     "<td>1</td>\n</tr>\n</tbody>\n</table>\n",
     true},
    {"a pipe in a cell is escaped, a cell's paragraphs joined with <br>, an empty first cell kept",
     "<table><tr><td></td><td>h</td></tr><tr><td>a|b</td><td><p>x</p><p>y</p></td></tr></table>",
     "<table>\n<thead>\n<tr>\n<th></th>\n<th>h</th>\n</tr>\n</thead>\n<tbody>\n<tr>\n<td>a|b</td>\n"
     "<td>x<br>y</td>\n</tr>\n</tbody>\n</table>\n",
     true},
    {"code left open in a table cell at the document's end, after a closed code block (the table stays rows)",
     "<pre>a</pre><p>y</p><table><tr><th>h</th></tr><tr><td><pre>b",
     "<pre><code>a\n</code></pre>\n<p>\u00a0</p>\n<p>y</p>\n<p>h</p>\n<pre><code>b\n</code></pre>\n", true},
    {"a table with a table inside stays lines; the inner one is a pipe table",
     "<table><tr><td>o1<table><tr><td>i</td></tr></table></td><td>o2</td></tr></table>",
     "<p>o1</p>\n<table>\n<thead>\n<tr>\n<th>i</th>\n</tr>\n</thead>\n</table>\n<p>o2</p>\n", true},
    {"relative and fragment links are kept", "<a href=\"other.html#s\">other page</a> <a href=\"#top\">top</a>",
     "<p><a href=\"other.html#s\">other page</a> <a href=\"#top\">top</a></p>\n"},
    {"a link right after \"!\" stays a link", "<p>risk!<a href=\"#n1\">[1]</a></p>",
     "<p>risk!<a href=\"#n1\">[1]</a></p>\n"},
    {"an address with a blank stays one address", "<a href=\"my page.html\">p</a>",
     "<p><a href=\"my%20page.html\">p</a></p>\n"},
};

// Converts one document with the Markdown preset laid over the window defaults. Each call makes
// its own converter, so no title, output or setting passes from one case to the next.
std::string ToMarkdown(const char* html) {
  Converter cv;
  static_cast<ConvertSettings&>(cv) = WindowDefaultSettings();
  for (const char* option : kPreset) {
    const Text line = FromUtf8(option);
    // Splits at the first "=" and takes the rest untrimmed and without escape decoding: "H1Str=# "
    // must keep its last blank, since "#" without one starts no heading in CommonMark.
    const size_t eq = line.find(u'=');
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns a string.
    EXPECT_TRUE(SetSettingByName(cv, line.substr(0, eq), line.substr(eq + 1))) << option;
  }
  // Line feeds in the literal become separate source lines: "<pre>\na\n\nb</pre>" gives four, the
  // third of them empty, which is what the case about empty lines in code relies on.
  cv.SourceLines = SplitLines(FromUtf8(html));
  cv.ConvertDocument();
  std::string markdown;
  // Ends every line, the last one included, with a line feed. Empty output lines thus stay blank
  // lines, which Markdown needs to separate its blocks.
  for (const Text& line : cv.OutLines) markdown += ToUtf8(line) + "\n";
  return markdown;
}

// Takes each case through conversion and an external renderer, so what is tested is how the
// Markdown reads and not its spelling: two spellings with the same rendering both pass.
TEST(MarkdownCases, RenderAsTheDocument) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const std::string markdown = ToMarkdown(c.html);
    testing::ProcessOptions options;
    options.Environment = testing::EnvironmentWith({});
    // No file name is passed in the arguments, and cmark then reads the document from standard
    // input.
    options.Input = markdown;
    // Without --unsafe the renderers replace raw HTML with a comment, and the <br> that joins two
    // paragraphs in a table cell, expected as "x<br>y", would be lost.
    const testing::ProcessResult rendered =
        c.tables ? testing::RunProcess("/usr/bin/cmark-gfm", {"--unsafe", "-e", "table"}, options)
                 : testing::RunProcess("/usr/bin/cmark", {"--unsafe"}, options);
    // Ends the whole test at the first renderer that fails or cannot run, since its output would
    // say nothing about the Markdown.
    ASSERT_EQ(rendered.ExitCode, 0) << "cmark and cmark-gfm (Debian packages) are needed: " << rendered.Err;
    // A mismatch lets the remaining cases run. The Markdown is printed with it because the HTML
    // alone does not show which mark or blank line caused the difference.
    EXPECT_EQ(rendered.Out, c.rendered) << "Markdown:\n" << markdown;
  }
}

}  // namespace
}  // namespace quillet
