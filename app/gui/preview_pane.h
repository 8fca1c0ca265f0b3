// The preview pane: the output of one list entry as the job would write it, read-only in a
// fixed-pitch font, with a line about it above (character set, title, output file, lines,
// time); in Markdown mode also the Markdown rendered below the source. Lines that changed
// since the previous preview are lit for a moment, and the view keeps its place.
#pragma once

#include <QWidget>

#include "job/preview.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QSplitter;
class QTextBrowser;
class QTimer;
class QToolButton;

namespace quillet::gui {

class PreviewPane : public QWidget {
  Q_OBJECT

 public:
  explicit PreviewPane(QWidget* parent);

  // A converted entry; `markdown`: the output is Markdown, `sameEntry`: the entry shown
  // before (only then are the changed lines lit).
  void ShowResult(const PreviewResult& result, bool markdown, bool sameEntry);
  // A text in place of any output (an empty list).
  void ShowNote(const QString& note);
  // The indication that a conversion is under way.
  void SetBusy(bool busy);

  bool RenderedShown() const;
  void SetRenderedShown(bool shown);
  // The source's share of the height while the rendering shows, in per mille.
  int SourceShare() const;
  void SetSourceShare(int perMille);

  // The shown text and header, as a test or a screen reader reads them.
  QString Text() const;
  QString Header() const;
  QPlainTextEdit* SourceView() const { return source_; }
  QTextBrowser* RenderedView() const { return rendered_; }

 signals:
  void ReloadClicked();
  // The user showed or hid the rendering, or moved the line between the two views.
  void ViewsChanged();
  // A result or a note is shown.
  void Updated();

 private:
  void Highlight(const StringList& previous, const StringList& lines);
  void UpdateViews();

  QLabel* header_ = nullptr;
  QToolButton* reload_ = nullptr;
  QToolButton* renderedButton_ = nullptr;
  QProgressBar* busy_ = nullptr;
  QSplitter* views_ = nullptr;
  QPlainTextEdit* source_ = nullptr;
  QTextBrowser* rendered_ = nullptr;
  QTimer* fade_ = nullptr;
  StringList shownLines_;
  QString renderedSource_;  // the Markdown the rendering shows once it is due
  bool renderedDue_ = false;
  bool markdown_ = false;
  int sourceShare_ = 500;
};

}  // namespace quillet::gui
