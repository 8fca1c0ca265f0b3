// A window model of its own for each test: a settings folder, an input and an output folder
// in a temporary folder, and a scripted platform.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/settings/app_paths.h"
#include "app/window/main_window_model.h"
#include "fake_platform.h"
#include "util/utf.h"

namespace quillet {

// Gives each test a fresh folder tree and a model whose store and settings are loaded from it
// before the test body runs. Helpers write input files, queue them and read results back through
// the same root path. Teardown deletes the tree while the model still exists.
class WindowModelFixture : public testing::Test {
 protected:
  void SetUp() override {
    // Process id plus test name keeps test processes running in parallel out of each other's
    // folders.
    dir_ = std::filesystem::temp_directory_path() / ("quillet-window-" + std::to_string(::getpid()) + "-" +
                                        testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "config");
    std::filesystem::create_directories(dir_ / "in");
    std::filesystem::create_directories(dir_ / "out");
    setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
    SetProgramDir(FromUtf8((dir_ / "program").string()));
    model_.OpenMainStore(FromUtf8((dir_ / "config" / "main.INI").string()));
    model_.LoadSettings(u"");
  }
  void TearDown() override {
    SetProgramDir(u"");
    std::filesystem::remove_all(dir_);
  }

  Text Input(const std::string& name, const std::string& html) {
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the path is returned.
    std::ofstream(dir_ / "in" / name, std::ios::binary) << html;
    return FromUtf8((dir_ / "in" / name).string());
  }
  void AddInputs(std::initializer_list<Text> items) {
    for (const Text& item : items) model_.AddItem(item);
  }
  // The path starts at the root, as in "out/a.txt"; a missing file reads as an empty string.
  std::string ReadOut(const std::string& relative) {
    std::ifstream in(dir_ / relative, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  void ChooseFolder(const std::filesystem::path& folder) {
    model_.DstDirEdit.text = FromUtf8(folder.string());
    model_.DestRadioBtnClick(2);
  }

  std::filesystem::path dir_;
  FakePlatform platform_;
  // Must stay declared after platform_, which has to be constructed first.
  MainWindowModel model_{platform_};
};

}  // namespace quillet
