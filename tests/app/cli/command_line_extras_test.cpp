/*
 * Tests how a command line is settled before any conversion: which arguments are answered at once
 * with text and a status, and which leave the run to go on. The main test walks a table, giving
 * each case two fresh in-memory streams and comparing the returned status and both texts. The
 * other two look for required fragments in the help text and check when the batch switch counts.
 */
#include "app/cli/command_line_extras.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "app/version.h"

namespace quillet {
namespace {

// What a call wrote on one stream.
class Captured {
 public:
  Captured() : stream_(open_memstream(&buffer_, &size_)) {}
  // Closing comes first because it still writes to the buffer; the memory belongs to the caller of
  // open_memstream, so it is freed here.
  ~Captured() {
    std::fclose(stream_);
    std::free(buffer_);
  }
  std::FILE* stream() { return stream_; }
  std::string text() {
    // The buffer pointer and size are only valid after a flush, and a later write may move the
    // buffer, hence the copy.
    std::fflush(stream_);
    return std::string(buffer_, size_);
  }

 private:
  // Both must stay declared before stream_: members are initialized in this order, and
  // open_memstream receives their addresses.
  char* buffer_ = nullptr;
  size_t size_ = 0;
  std::FILE* stream_;
};

TEST(SettleCommandLine, AnswersHelpVersionAndATerminalForStandardInput) {
  const std::string version = std::string("quillet ") + kVersionText + "\n";
  const struct {
    const char* name;
    StringList args;
    bool inputIsTerminal;
    // No value means that nothing was settled, and both streams stay silent.
    std::optional<int> status;
    std::string outStart, errStart;
  } cases[] = {
      {"help", {u"--help"}, false, 0, "使い方: quillet", ""},
      {"version", {u"--version"}, false, 0, version, ""},
      {"the first of the two wins", {u"a.html", u"--version", u"--help"}, false, 0, version, ""},
      {"trimmed like every argument", {u" --help\t"}, false, 0, "使い方", ""},
      {"after an empty argument nothing is read", {u"a.html", u"", u"--help"}, false, std::nullopt, "", ""},
      {"a hyphen and a letter stays ignored", {u"-h", u"-V"}, false, std::nullopt, "", ""},
      {"standard input from a terminal", {u"-"}, true, 2, "", "quillet: 標準入力が端末です"},
      {"help even so", {u"-", u"--help"}, true, 0, "使い方", ""},
      {"standard input piped", {u"-"}, false, std::nullopt, "", ""},
      {"files from a terminal", {u"a.html", u"-Oout.txt"}, true, std::nullopt, "", ""},
      {"workers as a number", {u"-j4", u"-j", u"2", u"-j0", u"a.html"}, false, std::nullopt, "", ""},
      {"workers that are no number", {u"a.html", u"-j4x"}, false, 2, "", "quillet: -j には"},
      {"help before a bad -j", {u"-jx", u"--help"}, false, 0, "使い方", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Captured out, err;
    EXPECT_EQ(SettleCommandLine(c.args, out.stream(), err.stream(), c.inputIsTerminal), c.status);
    // A stream that was to stay silent must be empty; the other must start as expected.
    const std::string outText = out.text(), errText = err.text();
    // substr stops at the end of a shorter text, so missing output fails the comparison instead of
    // throwing.
    EXPECT_EQ(c.outStart.empty() ? outText : outText.substr(0, c.outStart.size()), c.outStart);
    EXPECT_EQ(c.errStart.empty() ? errText : errText.substr(0, c.errStart.size()), c.errStart);
  }
}

TEST(HelpText, NamesEverySwitchAndExitStatus) {
  const std::string help = HelpText();
  // The newline and spaces around a status pin it to its own line start: "\n  2 " cannot match
  // within "\n  255 ".
  for (const char* part : {"-I<", "-O<", "-j <", "--batch", "--help", "--version", "  -  ", "\n  0 ", "\n  1 ", "\n  2 ", "\n  255 ",
                           "quillet.INI", "$XDG_CONFIG_HOME/quillet/", "man quillet"})
    EXPECT_NE(help.find(part), std::string::npos) << part;
}

TEST(RunsBesideOthers, OnlyWithTheSwitchAmongTheArgumentsRead) {
  EXPECT_TRUE(RunsBesideOthers({u"a.html", u" --batch "}));
  EXPECT_FALSE(RunsBesideOthers({u"a.html"}));
  EXPECT_FALSE(RunsBesideOthers({u"a.html", u"", u"--batch"}));  // after an empty argument nothing is read
  EXPECT_FALSE(RunsBesideOthers({u"--batch=1"}));
}

}  // namespace
}  // namespace quillet
