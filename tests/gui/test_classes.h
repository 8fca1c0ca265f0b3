#pragma once

#include <QObject>
#include <memory>

namespace quillet::gui::testing {

std::unique_ptr<QObject> NewMainWindowTest();
std::unique_ptr<QObject> NewInputListTest();

}  // namespace quillet::gui::testing
