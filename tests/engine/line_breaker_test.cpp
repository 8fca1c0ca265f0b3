// ICU is opened only by a conversion that breaks lines by words.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unicode/uvernum.h>

#include <algorithm>

#include "engine/converter.h"

namespace quillet {
namespace {

#define QUILLET_TEXT(x) #x
// The second macro is needed because # does not expand its argument: the version macro is replaced
// on the way through, so major version 72 would give "libicuuc.so.72".
#define QUILLET_LIBRARY(major) "libicuuc.so." QUILLET_TEXT(major)

// RTLD_NOLOAD returns a handle only for a library already in the process, so asking does not load
// it. A successful call still adds a reference, which dlclose gives back.
bool IcuLoaded() {
  void* library = dlopen(QUILLET_LIBRARY(U_ICU_VERSION_MAJOR_NUM), RTLD_NOW | RTLD_NOLOAD);
  if (library) dlclose(library);
  return library != nullptr;
}

StringList Convert(bool forceCr, bool kinsoku) {
  Converter cv;
  cv.LineWidth = 10;
  cv.ForceCr = forceCr;
  cv.FrcCrKinsoku = kinsoku;
  cv.SourceLines = {u"<p>The quick brown fox jumps over the lazy dog。"};
  cv.ConvertDocument();
  return cv.OutLines;
}

TEST(LineBreaker, IcuIsOpenedOnlyToBreakByWords) {
  // The check covers the whole process, so the conversions that must not open ICU have to run
  // before the one that does.
  if (IcuLoaded()) GTEST_SKIP() << "ICU was opened by an earlier test of this process";
  Convert(true, false);
  Convert(false, true);  // the option needs ForceCr
  EXPECT_FALSE(IcuLoaded());
  const StringList lines = Convert(true, true);
  EXPECT_NE(std::find(lines.begin(), lines.end(), u"The quick "), lines.end());
  EXPECT_TRUE(IcuLoaded());
}

}  // namespace
}  // namespace quillet
