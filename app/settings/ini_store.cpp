// Loading, typed access and write-back of the INI settings store.
#include "app/settings/ini_store.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "app/settings/text_file.h"
#include "util/utf.h"

namespace quillet {

namespace {

// A header is "[" name "]" with a name of at least one character; "[]" is not one.
bool IsSectionHeader(TextView line) { return line.size() >= 3 && line.front() == u'[' && line.back() == u']'; }

bool IsKeptLine(TextView line) { return line.front() == u';' || line.find(u'=') != TextView::npos; }

// The key of a line is the text before its first "="; a line without one has no key.
std::optional<TextView> KeyOf(TextView line) {
  const size_t equals = line.find(u'=');
  if (equals == TextView::npos) return std::nullopt;
  return line.substr(0, equals);
}

bool HasKey(TextView line, TextView key) {
  const std::optional<TextView> lineKey = KeyOf(line);
  return lineKey && EqualsNoCase(*lineKey, key);
}

// The first line of that key, or end().
template <class Lines>
auto FindKeyLine(Lines& lines, TextView key) {
  return std::find_if(lines.begin(), lines.end(), [key](const Text& line) { return HasKey(line, key); });
}

// A stored line ends at the first line break: anything after it would come back from the
// file as lines of their own, able to forge keys or whole sections.
TextView FirstLineOf(TextView text) { return text.substr(0, text.find_first_of(u"\r\n")); }

bool IsQuoted(TextView value) { return value.size() >= 2 && value.front() == u'"' && value.back() == u'"'; }

bool IsDecimalDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Leading blanks, an optional sign, then decimal digits only, within 32 bits.
std::optional<int> ParseDecimal(TextView text) {
  size_t i = text.find_first_not_of(u" \t");
  if (i == TextView::npos) return std::nullopt;
  const bool negative = text[i] == u'-';
  if (text[i] == u'-' || text[i] == u'+') ++i;
  if (i == text.size()) return std::nullopt;
  int64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    if (!IsDecimalDigit(text[i])) return std::nullopt;
    magnitude = magnitude * 10 + (text[i] - u'0');
    if (magnitude > int64_t{std::numeric_limits<int>::max()} + 1) return std::nullopt;
  }
  const int64_t value = negative ? -magnitude : magnitude;
  if (value > std::numeric_limits<int>::max()) return std::nullopt;
  return static_cast<int>(value);
}

}  // namespace

IniStore::IniStore(Text fileName) : fileName_(std::move(fileName)) { Load(); }

void IniStore::Load() {
  sections_.clear();
  modified_ = false;
  std::optional<StringList> lines = ReadTextLines(fileName_);
  if (!lines) return;
  sections_.push_back(Section{});
  for (Text& line : *lines) {
    if (line.empty()) continue;
    if (IsSectionHeader(line)) {
      sections_.push_back(Section{line.substr(1, line.size() - 2), {}});
    } else if (IsKeptLine(line)) {
      sections_.back().Lines.push_back(std::move(line));
    }
  }
}

const IniStore::Section* IniStore::FindSection(TextView name) const {
  const auto found = std::find_if(sections_.begin(), sections_.end(),
                                  [name](const Section& section) { return EqualsNoCase(section.Name, name); });
  return found == sections_.end() ? nullptr : &*found;
}

IniStore::Section* IniStore::FindSection(TextView name) {
  return const_cast<Section*>(std::as_const(*this).FindSection(name));
}

// A new unnamed section goes first: written without a header, it would otherwise merge
// into the section before it when the file is read again.
IniStore::Section& IniStore::SectionForWrite(TextView name) {
  if (Section* section = FindSection(name)) return *section;
  const auto place = name.empty() ? sections_.begin() : sections_.end();
  return *sections_.insert(place, Section{Text(name), {}});
}

Text IniStore::ReadString(TextView section, TextView key, TextView defaultValue) const {
  const Section* found = FindSection(section);
  if (!found) return Text(defaultValue);
  const auto line = FindKeyLine(found->Lines, key);
  Text value = line == found->Lines.end() ? Text() : TextAfter(*line, u"=");
  if (IsQuoted(value)) value = value.substr(1, value.size() - 2);
  return value.empty() ? Text(defaultValue) : value;
}

int IniStore::ReadInteger(TextView section, TextView key, int defaultValue) const {
  return ParseDecimal(ReadString(section, key, u"")).value_or(defaultValue);
}

bool IniStore::ReadBool(TextView section, TextView key, bool defaultValue) const {
  return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void IniStore::WriteString(TextView section, TextView key, TextView value) {
  const TextView keyLine = FirstLineOf(key);
  Text line = Text(keyLine) + u"=" + Text(FirstLineOf(value));
  StringList& lines = SectionForWrite(FirstLineOf(section)).Lines;
  const auto found = FindKeyLine(lines, keyLine);
  if (found == lines.end()) {
    lines.push_back(std::move(line));
    modified_ = true;
  } else if (*found != line) {
    *found = std::move(line);
    modified_ = true;
  }
}

void IniStore::WriteInteger(TextView section, TextView key, int value) {
  const std::string digits = std::to_string(value);
  WriteString(section, key, Text(digits.begin(), digits.end()));
}

void IniStore::WriteBool(TextView section, TextView key, bool value) {
  WriteString(section, key, value ? u"1" : u"0");
}

void IniStore::AppendSection(TextView section, const std::vector<std::pair<Text, Text>>& keyValues) {
  if (keyValues.empty()) return;
  Section added{Text(FirstLineOf(section)), {}};
  added.Lines.reserve(keyValues.size());
  for (const auto& [key, value] : keyValues)
    added.Lines.push_back(Text(FirstLineOf(key)) + u"=" + Text(FirstLineOf(value)));
  sections_.push_back(std::move(added));
  modified_ = true;
}

void IniStore::EraseSection(TextView section) {
  const Section* found = FindSection(section);
  if (!found) return;
  sections_.erase(sections_.begin() + (found - sections_.data()));
  modified_ = true;
}

void IniStore::Clear() {
  if (!sections_.empty()) modified_ = true;
  sections_.clear();
}

StringList IniStore::FileLines() const {
  StringList lines;
  for (const Section& section : sections_) {
    if (!section.Name.empty()) lines.push_back(u"[" + section.Name + u"]");
    lines.insert(lines.end(), section.Lines.begin(), section.Lines.end());
    if (!lines.empty() && !lines.back().empty()) lines.emplace_back();
  }
  return lines;
}

void IniStore::UpdateFile() {
  if (!modified_) return;
  std::error_code error;
  if (!WriteTextLines(fileName_, FileLines(), &error)) {
    throw std::system_error(error, "Cannot write the settings file \"" + ToUtf8(fileName_) + "\"");
  }
  modified_ = false;
}

}  // namespace quillet
