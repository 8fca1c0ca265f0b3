/*
 * Declares factories that hand over GUI tests as owned QObject pointers, so a caller needs no test
 * class definition.
 */
#pragma once

#include <QObject>
#include <memory>

namespace quillet::gui::testing {

std::unique_ptr<QObject> NewMainWindowTest();
std::unique_ptr<QObject> NewInputListTest();
std::unique_ptr<QObject> NewJobStopTest();
std::unique_ptr<QObject> NewWindowGeometryTest();
std::unique_ptr<QObject> NewAccessibilityTest();
std::unique_ptr<QObject> NewPreviewTest();

}  // namespace quillet::gui::testing
