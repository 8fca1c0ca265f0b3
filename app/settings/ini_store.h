// The INI settings store: a whole settings file held in memory as an ordered list of
// sections of raw lines, typed reads with defaults, writes recorded in place, and a write
// back to the file only when something changed. Comments, unknown keys and unknown
// sections of the file survive a write back in their places.
#pragma once

#include <utility>
#include <vector>

#include "util/string_list.h"
#include "util/text.h"

namespace quillet {

class IniStore {
 public:
  struct Section {
    Text Name;         // as written between the brackets; empty for the lines before any header
    StringList Lines;  // key lines ("key=value") and comment lines (";..."), verbatim
  };

  // Loads the file. Any failure to read it (missing, unreadable, not a regular file, too
  // large) is swallowed and leaves a store without any section, so every read gives its default.
  explicit IniStore(Text fileName);

  const Text& FileName() const { return fileName_; }
  bool IsModified() const { return modified_; }
  const std::vector<Section>& Sections() const { return sections_; }

  // Section and key names are compared without regard to case; the first section and the
  // first line of a name are the ones used. An empty value, or one that is just a pair of
  // double quotes, reads as the default: a default that is not empty cannot be stored empty.
  Text ReadString(TextView section, TextView key, TextView defaultValue) const;
  // A decimal number (optional sign, leading blanks allowed) that fits 32 bits, else the default.
  int ReadInteger(TextView section, TextView key, int defaultValue) const;
  // Any non-zero number is true.
  bool ReadBool(TextView section, TextView key, bool defaultValue) const;

  // Sets "key=value" in the section: replaces the first line of that key when it differs,
  // else appends to the section; a missing section is appended after all others. Values are
  // stored as given (no quoting); a line break ends the stored text, so that a value can
  // never add lines, keys or sections to the file.
  void WriteString(TextView section, TextView key, TextView value);
  void WriteInteger(TextView section, TextView key, int value);
  void WriteBool(TextView section, TextView key, bool value);

  // Removes the first section of that name with all its lines.
  void EraseSection(TextView section);
  // Appends a new section holding "key=value" lines after all others, in one step (a
  // rewritten section of thousands of keys costs no key lookups). Nothing happens for an
  // empty list. Line breaks cut keys and values as in WriteString.
  void AppendSection(TextView section, const std::vector<std::pair<Text, Text>>& keyValues);
  // Removes every section (reset to defaults).
  void Clear();

  // Writes the store to its file when modified, as UTF-8 with a byte-order mark and CR LF
  // after every line. The file is replaced only by a complete new one. Throws
  // std::system_error when it cannot be written; the store then stays modified.
  void UpdateFile();

  // The lines UpdateFile writes: each section's header (none for the unnamed one), its
  // lines, and one empty line after each section that left the output ending in text.
  StringList FileLines() const;

 private:
  void Load();
  Section* FindSection(TextView name);
  const Section* FindSection(TextView name) const;
  Section& SectionForWrite(TextView name);

  Text fileName_;
  std::vector<Section> sections_;
  bool modified_ = false;
};

}  // namespace quillet
