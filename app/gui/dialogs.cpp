/*
 * Runs the modal dialogs, or answers for them from a script shared by the whole process. Each
 * function that shows a dialog first looks at the script: while it is active, no dialog is built
 * and the next prepared entry is taken from a queue. Otherwise the dialog is built on the stack,
 * run with exec or getText, and its result reduced to an answer, a path or a text. Message boxes
 * and file and folder dialogs with certain titles also get an event filter that moves them when
 * they are shown.
 */
#include "app/gui/dialogs.h"

#include <QEvent>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>

#include "app/gui/held_keys.h"

namespace quillet::gui {
namespace {

struct Script {
  bool active = false;
  std::deque<MessageAnswer> answers;
  std::deque<QStringList> files;
  std::vector<ShownMessage> shown;
};

// The one script, created at first use. Start and Stop assign into this same object, so references
// handed out by Answers, Files and Shown stay valid while their contents are dropped.
Script& TheScript() {
  static Script script;
  return script;
}

// Uses up one entry per dialog, however many files it lists. Callers that want a single string
// take value(0), which is empty for an empty list.
QStringList NextScripted() {
  auto& files = TheScript().files;
  if (files.empty()) return {};
  QStringList next = files.front();
  files.pop_front();
  return next;
}

// Centres a dialog on the client area of the main window when it is shown: Qt places it over
// its parent's frame, which is not the same place.
class CentreOnWindow : public QObject {
 public:
  // The dialog owns the filter, so both go together; the window is held by a QPointer and is
  // skipped if it has been destroyed by the time the dialog shows.
  CentreOnWindow(QWidget* dialog, QWidget* window) : QObject(dialog), dialog_(dialog), window_(window) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == dialog_ && event->type() == QEvent::Show && window_) {
      QWidget* client = window_;
      if (auto* main = qobject_cast<QMainWindow*>(window_.data()); main && main->centralWidget())
        client = main->centralWidget();
      // In global coordinates, as the dialog is a window of its own. With the centre at (500, 400)
      // and a 300 × 200 frame, the dialog's corner goes to (350, 300).
      const QPoint centre = client->mapToGlobal(client->rect().center());
      const QRect frame = dialog_->frameGeometry();
      dialog_->move(centre - QPoint(frame.width() / 2, frame.height() / 2));
    }
    // The event is only observed; returning true would keep the dialog from handling its own Show.
    return false;
  }

 private:
  QWidget* dialog_;
  QPointer<QWidget> window_;
};

void CentreIfNamed(QWidget* dialog, QWidget* window, const QString& title) {
  if (window && IsCentredDialogTitle(title)) dialog->installEventFilter(new CentreOnWindow(dialog, window));
}

QMessageBox::Icon BoxIcon(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::kWarning: return QMessageBox::Warning;
    case MessageIcon::kError: return QMessageBox::Critical;
    case MessageIcon::kInformation: return QMessageBox::Information;
    case MessageIcon::kNone: break;
  }
  return QMessageBox::NoIcon;
}

// "HTML文書 (*.*htm*)|*.*HTM*": Qt reads the patterns from the shown part; matching there
// ignores letter case, as the file manager's does.
QString QtFilter(const QString& filter) { return filter.section(QLatin1Char('|'), 0, 0); }

void Prepare(QFileDialog& dialog, const FileDialogRequest& request) {
  dialog.setWindowTitle(request.title);
  dialog.setNameFilter(QtFilter(request.filter));
  dialog.setDefaultSuffix(request.defaultSuffix);
  if (!request.folder.isEmpty()) dialog.setDirectory(request.folder);
  // A pattern as the initial name only repeats the filter; a real name is proposed.
  if (!request.fileName.contains(QLatin1Char('*'))) dialog.selectFile(request.fileName);
}

}  // namespace

// The match is exact, so a caption changed at a caller must be changed here too, or that dialog
// falls back to Qt's placement.
bool IsCentredDialogTitle(const QString& title) {
  return title == QStringLiteral("確認") || title == QStringLiteral("警告") ||
         title == QStringLiteral("フォルダーの参照") || title == QStringLiteral("終了音の指定");
}

MessageAnswer ShowMessageBox(QWidget* window, const QString& caption, const QString& text, MessageIcon icon,
                             MessageButtons buttons) {
  Script& script = TheScript();
  if (script.active) {
    script.shown.push_back({caption, text, icon, buttons});
    if (script.answers.empty()) return MessageAnswer::kOk;
    const MessageAnswer answer = script.answers.front();
    script.answers.pop_front();
    return answer;
  }
  QMessageBox box(BoxIcon(icon), caption, text,
                  buttons == MessageButtons::kOk ? QMessageBox::Ok : QMessageBox::Ok | QMessageBox::Cancel, window);
  CentreIfNamed(&box, window, caption);
  IgnoreKeysHeldBefore(&box);
  // With OK as the only button, Escape also returns OK, because Qt treats a single button as the
  // escape button; with Cancel present, Escape gives kCancel.
  return box.exec() == QMessageBox::Ok ? MessageAnswer::kOk : MessageAnswer::kCancel;
}

QStringList ChooseOpenFiles(QWidget* window, const FileDialogRequest& request) {
  if (TheScript().active) return NextScripted();
  QFileDialog dialog(window);
  Prepare(dialog, request);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(request.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  CentreIfNamed(&dialog, window, request.title);
  return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
}

QString ChooseSaveFile(QWidget* window, const FileDialogRequest& request) {
  if (TheScript().active) return NextScripted().value(0);
  QFileDialog dialog(window);
  Prepare(dialog, request);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // AnyFile lets the user type a name that does not exist yet.
  dialog.setFileMode(QFileDialog::AnyFile);
  CentreIfNamed(&dialog, window, request.title);
  return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

QString ChooseFolder(QWidget* window, const QString& title, const QString& start) {
  if (TheScript().active) return NextScripted().value(0);
  QFileDialog dialog(window, title, start);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  CentreIfNamed(&dialog, window, title);
  return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

QString AskText(QWidget* window, const QString& caption, const QString& prompt) {
  if (TheScript().active) return NextScripted().value(0);
  bool ok = false;
  const QString text = QInputDialog::getText(window, caption, prompt, QLineEdit::Normal, QString(), &ok);
  // An empty text confirmed with OK gives the same result as cancelling, so callers cannot tell
  // the two apart.
  return ok ? text : QString();
}

// Clears whatever an earlier script left, so answers and files must be queued after this call.
void DialogScript::Start() {
  TheScript() = Script{};
  TheScript().active = true;
}
// A fresh Script is inactive, so real dialogs return; recorded messages are dropped as well and
// must be read before.
void DialogScript::Stop() { TheScript() = Script{}; }
bool DialogScript::Active() { return TheScript().active; }
std::deque<MessageAnswer>& DialogScript::Answers() { return TheScript().answers; }
std::deque<QStringList>& DialogScript::Files() { return TheScript().files; }
std::vector<ShownMessage>& DialogScript::Shown() { return TheScript().shown; }

}  // namespace quillet::gui
