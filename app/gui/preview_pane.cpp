/*
 * Shows one conversion result as plain text and, for Markdown, also as a rendered document below
 * it. ShowResult and ShowNote fill the source view and set markdown_; UpdateViews then decides
 * what is visible and renders the Markdown when that is due. The lines shown last are kept in
 * shownLines_, so that Highlight can compare the next output with them and light the difference
 * until the timer clears it. The splitter position is held as a share in per mille, which survives
 * a change of the pane's height.
 */
#include "app/gui/preview_pane.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QSplitter>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/gui/binder.h"
#include "job/naming.h"

namespace quillet::gui {
namespace {

// How long changed lines stay lit.
constexpr int kHighlightMs = 1500;
// More changed lines than this are a new text rather than a change: nothing is lit.
constexpr size_t kMostLitLines = 2000;
// The views show at most this many characters of an output (the header counts every line):
// beyond it a text view spends seconds laying out what no one reads in a preview.
constexpr qsizetype kMostShownChars = 1 << 20;
constexpr qsizetype kMostRenderedChars = 256 << 10;

// The output as one text, cut at a line end when it is longer than `most` characters.
QString Joined(const StringList& lines, qsizetype most, size_t& shownLines) {
  // The first line is taken whole even when it alone exceeds the limit, so a non-empty output
  // never shows as nothing. With a limit of 10 and three lines of 4 characters, two lines fit (9
  // with the line end); the third would make 13, so the loop stops with shownLines at 2.
  QString text;
  shownLines = 0;
  for (const Text& line : lines) {
    if (text.size() + qsizetype(line.size()) > most && shownLines > 0) break;
    if (shownLines > 0) text += QLatin1Char('\n');
    text += ToQ(line);
    ++shownLines;
  }
  return text;
}

QString OmittedNote(size_t omitted) {
  return QStringLiteral("\n……(以下 %1 行は表示していません)").arg(omitted);
}

// A long unbroken name (an address made into a file name) shortened in the middle, so that
// the header wraps within the pane.
QString ShortName(const QString& name) {
  constexpr qsizetype kMost = 40;
  if (name.size() <= kMost) return name;
  // A name of 50 characters becomes its first 19, the ellipsis and its last 20, which is 40 in
  // all. The end is kept because it holds the file extension.
  return name.left(kMost / 2 - 1) + QStringLiteral("…") + name.right(kMost / 2);
}

QString HeaderOf(const PreviewResult& result) {
  const QString output = ShortName(ToQ(FileNamePart(result.outputName)));
  // Line breaks and runs of blanks become single spaces, so a title cannot break the header line;
  // one made only of blanks counts as missing.
  QString title = ToQ(result.title).simplified();
  if (title.isEmpty()) title = QStringLiteral("(なし)");
  // Each item holds together (no-break spaces); the line wraps between them.
  return QStringLiteral("文字コード:\u00A0%1　タイトル:\u00A0%2　出力:\u00A0%3　%4\u00A0行　%5\u00A0ms")
      .arg(ToQ(result.charset), title, output)
      .arg(result.lines.size())
      .arg(qRound(result.seconds * 1000));
}

}  // namespace

PreviewPane::PreviewPane(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("PreviewPane"));
  setAccessibleName(QStringLiteral("プレビュー"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(4, 2, 2, 2);
  column->setSpacing(2);

  auto* top = new QHBoxLayout;
  top->setSpacing(4);
  header_ = new QLabel(this);
  header_->setObjectName(QStringLiteral("PreviewHeader"));
  header_->setAccessibleName(QStringLiteral("プレビューの情報"));
  header_->setWordWrap(true);
  // The header never widens the pane: a word longer than the pane is cut at its edge.
  header_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  header_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  busy_ = new QProgressBar(this);
  busy_->setObjectName(QStringLiteral("PreviewBusy"));
  busy_->setAccessibleName(QStringLiteral("プレビューを変換中"));
  // An empty range makes the bar a moving busy sign without a percentage.
  busy_->setRange(0, 0);
  busy_->setTextVisible(false);
  busy_->setMaximumWidth(60);
  busy_->hide();
  reload_ = new QToolButton(this);
  reload_->setObjectName(QStringLiteral("PreviewReload"));
  reload_->setText(QStringLiteral("再取得"));
  reload_->setToolTip(QStringLiteral("アドレスの文書をもう一度ダウンロードします"));
  reload_->setAccessibleName(QStringLiteral("再取得"));
  reload_->hide();
  renderedButton_ = new QToolButton(this);
  renderedButton_->setObjectName(QStringLiteral("PreviewRendered"));
  renderedButton_->setText(QStringLiteral("表示結果"));
  renderedButton_->setToolTip(QStringLiteral("Markdown を表示したときの見え方を下に示します"));
  renderedButton_->setAccessibleName(QStringLiteral("Markdown の表示結果"));
  renderedButton_->setCheckable(true);
  // Set before toggled is connected below: the handler calls UpdateViews, which needs views that
  // do not exist yet.
  renderedButton_->setChecked(true);
  renderedButton_->hide();
  top->addWidget(header_, 1);
  top->addWidget(busy_, 0, Qt::AlignTop);
  top->addWidget(reload_, 0, Qt::AlignTop);
  top->addWidget(renderedButton_, 0, Qt::AlignTop);
  column->addLayout(top);

  views_ = new QSplitter(Qt::Vertical, this);
  views_->setObjectName(QStringLiteral("PreviewViews"));
  views_->setChildrenCollapsible(false);
  source_ = new QPlainTextEdit(views_);
  source_->setObjectName(QStringLiteral("PreviewText"));
  source_->setAccessibleName(QStringLiteral("プレビューの出力"));
  source_->setReadOnly(true);
  source_->setLineWrapMode(QPlainTextEdit::NoWrap);
  source_->setUndoRedoEnabled(false);
  source_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  source_->setFont(fixed);
  source_->setTabStopDistance(QFontMetricsF(fixed).horizontalAdvance(QLatin1Char(' ')) * 8);
  rendered_ = new QTextBrowser(views_);
  rendered_->setObjectName(QStringLiteral("PreviewRenderedView"));
  rendered_->setAccessibleName(QStringLiteral("Markdown の表示結果"));
  // A click on a link must not replace the rendered preview with the link's target.
  rendered_->setOpenLinks(false);
  rendered_->hide();
  views_->addWidget(source_);
  views_->addWidget(rendered_);
  column->addWidget(views_, 1);

  fade_ = new QTimer(this);
  fade_->setSingleShot(true);
  connect(fade_, &QTimer::timeout, this, [this] { source_->setExtraSelections({}); });
  connect(reload_, &QToolButton::clicked, this, &PreviewPane::ReloadClicked);
  // The signal toggled also comes when SetRenderedShown changes the state, so ViewsChanged is
  // emitted then too.
  connect(renderedButton_, &QToolButton::toggled, this, [this] {
    UpdateViews();
    emit ViewsChanged();
  });
  connect(views_, &QSplitter::splitterMoved, this, [this] {
    const QList<int> sizes = views_->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    // Sizes of 300 and 100 give a share of 750. While the rendering is hidden the sizes say
    // nothing about the wanted share, so the old one stays.
    if (total > 0 && rendered_->isVisible()) sourceShare_ = sizes.value(0) * 1000 / total;
    emit ViewsChanged();
  });
}

void PreviewPane::ShowResult(const PreviewResult& result, bool markdown, bool sameEntry) {
  reload_->setVisible(result.downloaded);
  // A failed conversion has nothing to render, so the rendering and its button are hidden even in
  // Markdown mode.
  markdown_ = markdown && result.loaded;
  if (!result.loaded) {
    header_->setText(QStringLiteral("変換できません"));
    source_->setPlainText(ToQ(result.message));
    // Forgetting the old lines keeps the next good result from being compared with an output that
    // is no longer on screen.
    shownLines_.clear();
    UpdateViews();
    emit Updated();
    return;
  }
  header_->setText(HeaderOf(result));
  header_->setToolTip(ToQ(result.outputName));

  QScrollBar* down = source_->verticalScrollBar();
  QScrollBar* across = source_->horizontalScrollBar();
  // Read before setPlainText, which sends the view back to the top; the bars limit the restored
  // values to the new text's range.
  const int downAt = down->value(), acrossAt = across->value();
  size_t shown = 0;
  QString text = Joined(result.lines, kMostShownChars, shown);
  if (shown < result.lines.size()) text += OmittedNote(result.lines.size() - shown);
  source_->setPlainText(text);
  down->setValue(downAt);
  across->setValue(acrossAt);
  // Only the lines really shown are kept, without the note on omitted ones, so that an index in
  // this list is also a block number in the source view.
  StringList lines(result.lines.begin(), result.lines.begin() + std::ptrdiff_t(shown));
  // The comparison must come before the move below, which overwrites the previous lines. An empty
  // list stands for another entry and lights nothing.
  Highlight(sameEntry ? shownLines_ : StringList(), lines);
  shownLines_ = std::move(lines);

  if (markdown_) {
    size_t rendered = 0;
    renderedSource_ = Joined(result.lines, kMostRenderedChars, rendered);
    // Only marks the work: UpdateViews renders at once if the view is on, otherwise when the user
    // turns it on.
    renderedDue_ = true;
  }
  UpdateViews();
  emit Updated();
}

void PreviewPane::ShowNote(const QString& note) {
  header_->setText(note);
  header_->setToolTip(QString());
  source_->clear();
  rendered_->clear();
  shownLines_.clear();
  reload_->hide();
  markdown_ = false;
  UpdateViews();
  emit Updated();
}

void PreviewPane::SetBusy(bool busy) { busy_->setVisible(busy); }

bool PreviewPane::RenderedShown() const { return renderedButton_->isChecked(); }
void PreviewPane::SetRenderedShown(bool shown) { renderedButton_->setChecked(shown); }
int PreviewPane::SourceShare() const { return sourceShare_; }

void PreviewPane::SetSourceShare(int perMille) {
  // Each view keeps at least a tenth of the height, whatever value was passed in.
  sourceShare_ = std::clamp(perMille, 100, 900);
  UpdateViews();
}

QString PreviewPane::Text() const { return source_->toPlainText(); }
QString PreviewPane::Header() const { return header_->text(); }

// Lights the lines between the longest common start and the longest common end of the two
// outputs: what a change of a setting changed, for a moment.
void PreviewPane::Highlight(const StringList& previous, const StringList& lines) {
  // A timer still running for the last change would put out the new lights too early.
  fade_->stop();
  source_->setExtraSelections({});
  if (previous.empty() || lines.empty()) return;
  const size_t common = std::min(previous.size(), lines.size());
  size_t first = 0;
  while (first < common && previous[first] == lines[first]) ++first;
  // The bound keeps a line from being counted in both the common start and the common end. If A A
  // becomes A A A, the start takes two lines, the end takes none, and only the third line is lit.
  size_t tail = 0;
  while (tail < common - first && previous[previous.size() - 1 - tail] == lines[lines.size() - 1 - tail]) ++tail;
  const size_t end = lines.size() - tail;
  // When lines were only removed, nothing is left to light: A B C turned into A C gives first 1
  // and end 1.
  if (first >= end || end - first > kMostLitLines) return;
  QList<QTextEdit::ExtraSelection> lit;
  QColor background = palette().color(QPalette::Highlight);
  background.setAlpha(60);
  for (size_t line = first; line < end; ++line) {
    QTextEdit::ExtraSelection selection;
    selection.cursor = QTextCursor(source_->document()->findBlockByNumber(int(line)));
    selection.format.setBackground(background);
    // The cursor selects no text; this property paints the whole width of its line, so empty lines
    // are lit too.
    selection.format.setProperty(QTextFormat::FullWidthSelection, true);
    lit.append(selection);
  }
  source_->setExtraSelections(lit);
  fade_->start(kHighlightMs);
}

void PreviewPane::UpdateViews() {
  renderedButton_->setVisible(markdown_);
  const bool rendering = markdown_ && renderedButton_->isChecked();
  rendered_->setVisible(rendering);
  // renderedDue_ stays set here, so a text that arrived while the rendering was hidden is not
  // lost.
  if (!rendering) return;
  const int total = std::max(2, views_->height());
  // The second size is the remainder, so rounding loses no pixel: a height of 601 with a share of
  // 500 gives 300 and 301.
  views_->setSizes({total * sourceShare_ / 1000, total - total * sourceShare_ / 1000});
  // Rendered only while it shows: laying out Markdown is the slowest step of a preview.
  if (renderedDue_) {
    // setMarkdown replaces the document, so the scroll position is carried over by hand as for the
    // source.
    const int renderedAt = rendered_->verticalScrollBar()->value();
    rendered_->setMarkdown(renderedSource_);
    rendered_->verticalScrollBar()->setValue(renderedAt);
    renderedDue_ = false;
  }
}

}  // namespace quillet::gui
