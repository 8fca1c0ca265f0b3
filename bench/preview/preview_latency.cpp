// The preview as the window runs it, measured: for each page given, a heading mark is typed
// into the h1 box again and again, and the time from the last key to the pane showing the new
// output is taken; meanwhile a timer asks the window's event loop every 5 ms, and the longest
// wait between two of its calls tells how long the window did not answer input.
//
//   QT_QPA_PLATFORM=offscreen quillet_preview_bench [-n ROUNDS] PAGE...
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/gui/binder.h"
#include "app/gui/main_window.h"
#include "app/gui/preview_pane.h"
#include "app/gui/qt_platform.h"
#include "app/settings/app_paths.h"
#include "app/window/main_window_model.h"

namespace quillet::gui {
namespace {

struct Round {
  double keyToPane;   // ms from the last key to the new text shown
  double longestGap;  // ms the event loop went without answering
};

// Waits for the pane's next update while a 5 ms timer watches the event loop.
Round WaitForUpdate(PreviewPane& pane, const QElapsedTimer& sinceKey) {
  bool updated = false;
  double updatedAt = 0;
  const auto connection = QObject::connect(&pane, &PreviewPane::Updated, [&] {
    updated = true;
    updatedAt = double(sinceKey.nsecsElapsed()) / 1e6;
  });
  double lastTick = double(sinceKey.nsecsElapsed()) / 1e6, longestGap = 0;
  QTimer ticker;
  ticker.setTimerType(Qt::PreciseTimer);
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    const double now = double(sinceKey.nsecsElapsed()) / 1e6;
    longestGap = std::max(longestGap, now - lastTick);
    lastTick = now;
  });
  ticker.start(5);
  while (!updated) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  // The step that showed the text counts too: the next tick comes after it.
  QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  QObject::disconnect(connection);
  return {updatedAt, std::max(longestGap, double(sinceKey.nsecsElapsed()) / 1e6 - lastTick)};
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace
}  // namespace quillet::gui

int main(int argc, char** argv) {
  using namespace quillet;
  using namespace quillet::gui;
  QApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  int rounds = 5;
  if (args.size() >= 2 && args[0] == QStringLiteral("-n")) {
    rounds = std::max(1, args[1].toInt());
    args = args.mid(2);
  }
  QTemporaryDir dir;
  QFile(dir.filePath(QStringLiteral("quillet.INI"))).open(QIODevice::WriteOnly);
  SetProgramDir(FromQ(dir.path()));
  QtPlatform platform;
  MainWindowModel model(platform);
  model.FormCreate({}, MainSettingsPath(), MainWindowModel::UnattendedStart::kNever);
  MainWindow window(model, platform);
  window.FormShow();
  window.PreviewAction()->trigger();
  PreviewPane& pane = *window.Preview();
  auto* h1 = window.findChild<QLineEdit*>(QStringLiteral("H1Edit"));

  std::printf("%-28s %10s %8s %14s %14s %16s\n", "page", "size", "lines", "key to pane", "conversion",
              "longest no-answer");
  for (const QString& page : args) {
    QElapsedTimer sinceKey;
    sinceKey.start();
    window.Run([&] {
      model.HtmFileList.Clear();
      model.AddItem(FromQ(QDir(page).absolutePath()));
    });
    WaitForUpdate(pane, sinceKey);  // the first conversion, which reads the page from disk
    std::vector<double> latency, gaps, conversions;
    for (int round = 0; round < rounds; ++round) {
      h1->setFocus();
      h1->selectAll();
      QTest::keyClicks(h1, round % 2 ? QStringLiteral("## ") : QStringLiteral("# "));
      sinceKey.restart();
      const Round measured = WaitForUpdate(pane, sinceKey);
      latency.push_back(measured.keyToPane);
      gaps.push_back(measured.longestGap);
      const QString header = pane.Header();
      const qsizetype ms = header.lastIndexOf(QStringLiteral("\u00A0ms"));
      const qsizetype from = header.lastIndexOf(QChar(u'　'), ms) + 1;
      conversions.push_back(header.mid(from, ms - from).toDouble());
    }
    const QString header = pane.Header();
    const qsizetype linesAt = header.indexOf(QStringLiteral("\u00A0行"));
    const QString lines = header.mid(header.lastIndexOf(QChar(u'　'), linesAt) + 1,
                                     linesAt - header.lastIndexOf(QChar(u'　'), linesAt) - 1);
    std::printf("%-28s %8.1f MB %8s %11.0f ms %11.0f ms %13.0f ms\n", qPrintable(QFileInfo(page).fileName()),
                double(QFileInfo(page).size()) / 1e6, qPrintable(lines), Median(latency), Median(conversions),
                *std::max_element(gaps.begin(), gaps.end()));
  }
  SetProgramDir(Text());
  return 0;
}
