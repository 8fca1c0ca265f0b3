// quillet-window: the window of Quillet. Started by `quillet` in its own place when a run
// needs the window (it then inherits the single-instance lock), or directly. It never runs
// the job by itself: the window opens with the inputs of the command line in its list.
#include <QApplication>
#include <QSocketNotifier>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "app/settings/app_paths.h"
#include "app/desktop/console_platform.h"
#include "app/gui/accessible_interfaces.h"
#include "app/gui/binder.h"
#include "app/gui/desktop_identity.h"
#include "app/gui/main_window.h"
#include "app/gui/qt_platform.h"
#include "app/window/main_window_model.h"
#include "app/desktop/single_instance.h"
#include "app/desktop/window_handover.h"
#include "util/utf.h"

namespace {

constexpr int kExitNoDisplay = 2;
constexpr int kExitOtherInstance = 255;
constexpr int kFontPointSize = 9;

constexpr char kUsage[] = "usage: quillet [-I<settings file>] [-O<output path>] FILE|FOLDER|WILDCARD|URL...\n";

// Qt ends the process when it cannot reach the display; a run without one ends here instead.
bool CanOpenWindows() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform && *platform && std::string_view(platform).substr(0, 3) != "xcb" &&
      std::string_view(platform).substr(0, 7) != "wayland")
    return true;
  return quillet::DisplayUsable() && quillet::gui::XDisplayAcceptsClient();
}

// Without a display the run ends as the unattended program ends a job that is not ready:
// the window's status text, the usage when there are no inputs, status 2.
int NoDisplay(int argc, char** argv) {
  quillet::StringList args;
  for (int i = 1; i < argc; ++i) args.push_back(quillet::FromUtf8(argv[i]));
  quillet::ConsolePlatform platform;
  quillet::MainWindowModel model(platform);
  model.FormCreate(args, quillet::MainSettingsPath(), quillet::MainWindowModel::UnattendedStart::kNever);
  std::fprintf(stderr, "%s\n", quillet::ToUtf8(model.StatusBar1.text).c_str());
  if (model.HtmFileList.Count() == 0) std::fputs(kUsage, stderr);
  return kExitNoDisplay;
}

}  // namespace

int main(int argc, char** argv) {
  quillet::SingleInstance instance;
  if (!quillet::TakeHandedOverLock(instance) && !instance.Acquire()) return kExitOtherInstance;
  if (!CanOpenWindows()) return NoDisplay(argc, argv);

  QApplication::setApplicationName(QStringLiteral("quillet"));
  QGuiApplication::setDesktopFileName(QStringLiteral("quillet"));
  QApplication app(argc, argv);
  quillet::gui::InstallAccessibleInterfaces();
  QFont font = QApplication::font();
  font.setPointSize(kFontPointSize);
  QApplication::setFont(font);

  quillet::StringList args;
  const QStringList arguments = QApplication::arguments();
  for (qsizetype i = 1; i < arguments.size(); ++i) args.push_back(quillet::gui::FromQ(arguments[i]));

  quillet::gui::QtPlatform platform;
  quillet::MainWindowModel model(platform);
  model.FormCreate(args, quillet::MainSettingsPath(), quillet::MainWindowModel::UnattendedStart::kNever);
  quillet::gui::MainWindow window(model, platform);

  // A second instance asks this one to come to the front.
  std::unique_ptr<QSocketNotifier> activation;
  if (const quillet::SystemHandle socket = instance.ListenForActivation(); socket != quillet::kNoSystemHandle) {
    activation = std::make_unique<QSocketNotifier>(qintptr(socket), QSocketNotifier::Read);
    QObject::connect(activation.get(), &QSocketNotifier::activated, &window, [&] {
      if (instance.TakeActivationRequests() > 0) window.Activate();
    });
  }
  quillet::gui::SetDesktopIdentity(&window);
  window.FormShow();
  return QApplication::exec();
}
