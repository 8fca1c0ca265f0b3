// The window's modal dialogs behind one seam: message boxes, file and folder dialogs and the
// input box. Tests script the answers of the next dialogs; nothing is then shown.
#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <vector>

#include "job/platform.h"

class QWidget;

namespace quillet::gui {

// Message box captions and dialog titles that are centred on the window's client area.
bool IsCentredDialogTitle(const QString& title);

// What a file dialog shows and asks for.
struct FileDialogRequest {
  QString title;
  QString filter;        // "name (*.ext)|*.EXT": the text before "|" is shown
  QString defaultSuffix;  // without the dot
  QString fileName;       // the initial name ("*.ini"): a pattern only narrows the view
  QString folder;         // empty: Qt's choice
  bool multiple = false;
};

MessageAnswer ShowMessageBox(QWidget* window, const QString& caption, const QString& text, MessageIcon icon,
                             MessageButtons buttons);
// The chosen files; empty when cancelled.
QStringList ChooseOpenFiles(QWidget* window, const FileDialogRequest& request);
// The chosen file (overwriting confirmed); empty when cancelled.
QString ChooseSaveFile(QWidget* window, const FileDialogRequest& request);
// The chosen folder; empty when cancelled.
QString ChooseFolder(QWidget* window, const QString& title, const QString& start);
// The typed text; empty when cancelled.
QString AskText(QWidget* window, const QString& caption, const QString& prompt);

// --- The seam for tests ---------------------------------------------------------------------
struct ShownMessage {
  QString caption, text;
  MessageIcon icon;
  MessageButtons buttons;
};
class DialogScript {
 public:
  // While scripted, message boxes are not shown: they are recorded and answered in turn
  // (OK once the answers run out); file dialogs, the folder dialog and the input box take
  // the next prepared answer (an empty one when none is left).
  static void Start();
  static void Stop();
  static bool Active();
  static std::deque<MessageAnswer>& Answers();
  static std::deque<QStringList>& Files();  // also folders and typed texts, one entry each
  static std::vector<ShownMessage>& Shown();
};

}  // namespace quillet::gui
