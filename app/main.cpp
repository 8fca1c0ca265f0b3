// quillet FILE...: converts each HTML file and prints its text to standard output.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>

#include "engine/converter.h"
#include "util/string_list.h"
#include "util/utf.h"

namespace {

bool ReadUtf8File(const char* path, quillet::StringList& lines) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The byte-order mark is cut while the text is still bytes, so it cannot end up in the first
  // line handed to the converter.
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.erase(0, 3);
  lines = quillet::SplitLines(quillet::FromUtf8(bytes));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  quillet::Converter converter;
  static_cast<quillet::ConvertSettings&>(converter) = quillet::WindowDefaultSettings();
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    if (!ReadUtf8File(argv[i], converter.SourceLines)) {
      std::cerr << "quillet: cannot read " << argv[i] << "\n";
      // A file that cannot be read sets the exit status, but the remaining files are still
      // converted.
      status = 1;
      continue;
    }
    // One converter serves all the files, so the previous file's output is dropped first.
    converter.OutLines.clear();
    converter.ConvertDocument();
    for (const auto& line : converter.OutLines) std::cout << quillet::ToUtf8(line) << '\n';
  }
  return status;
}
