// The INI store: parse a settings file, query it, update a key, write it, parse it again.
//
// Checks: every section and line survives the write in its place, the updated key reads back
// as written, a second write changes nothing, and reads of any key never fail.
#include <cstdint>
#include <string>

#include "app/settings/ini_store.h"
#include "app/settings/text_file.h"
#include "fuzz/fuzz_support.h"

namespace quillet::fuzz {
namespace {

bool SameSections(const IniStore& a, const IniStore& b) {
  const auto& x = a.Sections();
  const auto& y = b.Sections();
  if (x.size() != y.size()) return false;
  for (size_t i = 0; i < x.size(); ++i) {
    if (x[i].Name != y[i].Name || x[i].Lines != y[i].Lines) return false;
  }
  return true;
}

// Keys as the program writes them: letters, digits and underscores.
Text KeyFrom(InputReader& data) {
  static constexpr char kKeyChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_";
  Text key;
  const size_t length = data.ReadInRange<size_t>(1, 8);
  for (size_t i = 0; i < length; ++i) key += kKeyChars[data.ReadInRange<size_t>(0, sizeof kKeyChars - 2)];
  return key;
}

// A file of this program never holds a lone surrogate (it writes UTF-8); one read from a
// broken UTF-16 file is written as U+FFFD, so the comparison leaves such files out.
bool StoreHasLoneSurrogate(const IniStore& store) {
  for (const auto& section : store.Sections()) {
    if (HasLoneSurrogate(section.Name)) return true;
    for (const Text& line : section.Lines) {
      if (HasLoneSurrogate(line)) return true;
    }
  }
  return false;
}

}  // namespace
}  // namespace quillet::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  using namespace quillet;
  using namespace quillet::fuzz;
  InputReader data(bytes, size);
  const bool existingKey = data.ReadBool();
  const Text section = data.ReadBool() ? Text() : ShortText(data, 12);
  Text key = KeyFrom(data);
  const Text value = ShortText(data, 24);
  const std::string path = ScratchDir() + "/settings.ini";
  WriteBytes(path, data.ReadRest());

  IniStore store(FromUtf8(path));
  if (StoreHasLoneSurrogate(store)) return 0;
  // Reads of the keys that are there, and of the one about to be written.
  for (const auto& s : store.Sections()) {
    for (const Text& line : s.Lines) {
      const Text lineKey = TextBefore(line, u"=");
      (void)store.ReadString(s.Name, lineKey, u"default");
      (void)store.ReadInteger(s.Name, lineKey, 7);
      // The program's keys never begin with "[": such a key and a value ending in "]" would
      // make a line that reads back as a section header.
      if (existingKey && !lineKey.empty() && lineKey.front() != u'[') key = lineKey;
    }
  }
  (void)store.ReadBool(section, key, true);

  // Reading changed nothing, so nothing is written.
  FUZZ_CHECK(!store.IsModified());

  store.WriteString(section, key, value);
  const Text expected = store.ReadString(section, key, u"default");
  const bool written = store.IsModified();  // an unchanged value leaves the file as it was
  store.UpdateFile();
  FUZZ_CHECK(!store.IsModified());

  IniStore reread(FromUtf8(path));
  FUZZ_CHECK(SameSections(store, reread));
  FUZZ_CHECK(reread.ReadString(section, key, u"default") == expected);

  if (written) {
    const std::optional<StringList> lines = ReadTextLines(FromUtf8(path));
    FUZZ_CHECK(lines && *lines == store.FileLines());
  }
  reread.WriteString(section, key, value);
  FUZZ_CHECK(!reread.IsModified());
  return 0;
}
