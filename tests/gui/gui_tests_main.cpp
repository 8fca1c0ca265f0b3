// The widget tests: one Qt Test class per name given on the command line (all without one).
// They run on the offscreen platform, with no display.
#include <QApplication>
#include <QTest>
#include <cstring>
#include <functional>
#include <map>
#include <memory>

#include "app/gui/accessible_interfaces.h"
#include "tests/gui/test_classes.h"

int main(int argc, char** argv) {
  QApplication::setApplicationName(QStringLiteral("quillet"));
  QApplication app(argc, argv);
  quillet::gui::InstallAccessibleInterfaces();
  const std::map<std::string, std::function<std::unique_ptr<QObject>()>> classes = {
      {"MainWindowTest", [] { return quillet::gui::testing::NewMainWindowTest(); }},
      {"InputListTest", [] { return quillet::gui::testing::NewInputListTest(); }},
      {"JobStopTest", [] { return quillet::gui::testing::NewJobStopTest(); }},
      {"WindowGeometryTest", [] { return quillet::gui::testing::NewWindowGeometryTest(); }},
      {"AccessibilityTest", [] { return quillet::gui::testing::NewAccessibilityTest(); }},
      {"PreviewTest", [] { return quillet::gui::testing::NewPreviewTest(); }},
  };
  // The first argument may name a class; the rest goes to Qt Test.
  std::string only;
  if (argc > 1 && classes.count(argv[1])) {
    only = argv[1];
    std::memmove(argv + 1, argv + 2, sizeof(char*) * size_t(argc - 1));
    --argc;
  }
  int failures = 0;
  for (const auto& [name, make] : classes) {
    if (!only.empty() && name != only) continue;
    std::unique_ptr<QObject> test = make();
    failures += QTest::qExec(test.get(), argc, argv);
  }
  return failures == 0 ? 0 : 1;
}
