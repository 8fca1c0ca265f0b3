// A window of its own for each test: a portable settings folder in a temporary folder, the
// dialogs scripted, the Qt platform, the model and the window, shown offscreen.
#pragma once

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "app/settings/app_paths.h"
#include "app/gui/binder.h"
#include "app/gui/dialogs.h"
#include "app/gui/main_window.h"
#include "app/gui/qt_platform.h"
#include "app/window/main_window_model.h"

namespace quillet::gui::testing {

class WindowFixture {
 public:
  explicit WindowFixture(const QStringList& args = {}) {
    // A quillet.INI beside the "program" makes its folder the settings folder.
    SetProgramDir(FromQ(dir.path()));
    QFile ini(dir.filePath(QStringLiteral("quillet.INI")));
    ini.open(QIODevice::WriteOnly);
    ini.close();
    DialogScript::Start();
    platform = std::make_unique<QtPlatform>();
    model = std::make_unique<MainWindowModel>(*platform);
    StringList texts;
    for (const QString& arg : args) texts.push_back(FromQ(arg));
    model->FormCreate(texts, MainSettingsPath(), quillet::MainWindowModel::UnattendedStart::kNever);
    window = std::make_unique<MainWindow>(*model, *platform);
    window->FormShow();
    window->activateWindow();
    if (!QTest::qWaitForWindowExposed(window.get())) qWarning("the window was not exposed");
  }
  ~WindowFixture() {
    window.reset();
    model.reset();
    platform.reset();
    DialogScript::Stop();
    SetProgramDir(Text());
  }

  template <class T>
  T* Find(const char* name) const {
    T* found = window->findChild<T*>(QString::fromLatin1(name));
    if (!found) qFatal("no control %s", name);
    return found;
  }
  QString Path(const QString& name) const { return dir.filePath(name); }
  // Writes a small HTML file and gives its path.
  QString WriteHtml(const QString& name, const QByteArray& body) const {
    QFile file(Path(name));
    file.open(QIODevice::WriteOnly);
    file.write(body);
    return file.fileName();
  }

  QTemporaryDir dir;
  std::unique_ptr<QtPlatform> platform;
  std::unique_ptr<MainWindowModel> model;
  std::unique_ptr<MainWindow> window;
};

}  // namespace quillet::gui::testing
