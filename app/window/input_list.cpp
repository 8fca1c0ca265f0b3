#include "app/window/input_list.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "util/path.h"
#include "util/utf.h"

namespace quillet {
namespace {

namespace fs = std::filesystem;

// ---- Finding files ----------------------------------------------------------------------

// The names of one folder that the search may use, each list in byte order of the names.
struct FolderNames {
  std::vector<std::string> folders;
  std::vector<std::string> files;
};

bool IsHiddenName(const std::string& name) { return name.starts_with('.'); }

// A name that is not valid UTF-8 would change on its way through the program's UTF-16 text.
bool SurvivesAsText(const std::string& name) { return ToUtf8(FromUtf8(name)) == name; }

// Reads one folder. An error while listing ends the listing with what was read so far.
FolderNames ReadFolder(const std::string& folder) {
  FolderNames names;
  std::error_code error;
  for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
    std::string name = entry->path().filename().string();
    if (IsHiddenName(name) || !SurvivesAsText(name)) continue;
    std::error_code typeError;
    const bool link = entry->is_symlink(typeError);
    if (entry->is_directory(typeError)) {
      if (!link) names.folders.push_back(std::move(name));
    } else if (entry->is_regular_file(typeError)) {
      names.files.push_back(std::move(name));
    }
  }
  std::sort(names.folders.begin(), names.folders.end());
  std::sort(names.files.begin(), names.files.end());
  return names;
}

// `folder` ends with a separator.
void SearchFolder(const Text& folder, TextView mask, StringList& target, bool recursive,
                  const std::function<void()>& eachFolder) {
  const FolderNames names = ReadFolder(ToUtf8(folder));
  if (eachFolder) eachFolder();
  if (recursive) {
    for (const std::string& sub : names.folders)
      SearchFolder(folder + FromUtf8(sub) + u'/', mask, target, true, eachFolder);
  }
  for (const std::string& file : names.files) {
    Text name = FromUtf8(file);
    if (MatchesMask(name, mask)) target.push_back(folder + name);
  }
}

// ---- Order --------------------------------------------------------------------------------

int Sign(int difference) { return (difference > 0) - (difference < 0); }

char16_t FoldAsciiLetter(char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - u'a' + u'A') : c; }

int ComparePlain(TextView a, TextView b) {
  const size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    const char16_t x = FoldAsciiLetter(a[i]), y = FoldAsciiLetter(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return Sign(int(a.size() > b.size()) - int(a.size() < b.size()));
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The run of digits at `at` without its leading zeros; `at` moves past the run.
TextView TakeNumber(TextView text, size_t& at) {
  const size_t start = at;
  while (at < text.size() && IsDigit(text[at])) ++at;
  TextView digits = text.substr(start, at - start);
  while (!digits.empty() && digits.front() == u'0') digits.remove_prefix(1);
  return digits;
}

// Digit runs of any length compare by value: the longer number is the larger, numbers of
// one length compare digit by digit.
int CompareNumbers(TextView x, TextView y) {
  if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
  return Sign(x.compare(y));
}

int CompareNatural(TextView a, TextView b) {
  const Text upperA = UpperCase(a), upperB = UpperCase(b);
  size_t i = 0, j = 0;
  while (i < upperA.size() && j < upperB.size()) {
    if (IsDigit(upperA[i]) && IsDigit(upperB[j])) {
      const int order = CompareNumbers(TakeNumber(upperA, i), TakeNumber(upperB, j));
      if (order != 0) return order;
    } else if (upperA[i] != upperB[j]) {
      return upperA[i] < upperB[j] ? -1 : 1;
    } else {
      ++i;
      ++j;
    }
  }
  return Sign(int(i < upperA.size()) - int(j < upperB.size()));
}

}  // namespace

bool MatchesMask(TextView name, TextView mask) {
  if (mask.empty()) return true;
  const Text text = UpperCase(name), pattern = UpperCase(mask);
  // Greedy matching that returns to the last "*" on a mismatch: linear in practice and never
  // exponential, whatever the number of stars.
  size_t i = 0, j = 0, star = Text::npos, resume = 0;
  while (i < text.size()) {
    if (j < pattern.size() && (pattern[j] == u'?' || pattern[j] == text[i])) {
      ++i;
      ++j;
    } else if (j < pattern.size() && pattern[j] == u'*') {
      star = j++;
      resume = i;
    } else if (star != Text::npos) {
      j = star + 1;
      i = ++resume;
    } else {
      return false;
    }
  }
  while (j < pattern.size() && pattern[j] == u'*') ++j;
  return j == pattern.size();
}

void FindFiles(TextView folder, TextView mask, StringList& target, bool recursive,
               const std::function<void()>& eachFolder) {
  if (folder.empty() || !IsDirectory(folder)) return;
  Text base(folder);
  if (base.back() != u'/') base += u'/';
  SearchFolder(base, mask.empty() ? u"*" : mask, target, recursive, eachFolder);
}

int CompareEntries(TextView a, TextView b, bool natural) {
  return natural ? CompareNatural(a, b) : ComparePlain(a, b);
}

void SortEntries(StringList& entries, bool natural) {
  // Stable, so that entries the order takes as equal keep the order they had.
  std::stable_sort(entries.begin(), entries.end(),
                   [natural](const Text& a, const Text& b) { return CompareEntries(a, b, natural) < 0; });
}

Text NormaliseItem(TextView text) {
  Text item(text);
  if (item.size() >= 2 && item.front() == u'"' && item.back() == u'"') item = item.substr(1, item.size() - 2);
  if (item.size() >= 6 && EqualsNoCase(TextView(item).substr(0, 6), u"file:/")) {
    item.erase(0, 5);  // "file:" goes, the path keeps its leading "/"
    if (item.starts_with(u"///")) item.erase(0, 2);
    item = ReplaceAll(item, u"%20", u" ");
  }
  return item;
}

bool ContainsNoCase(const StringList& entries, TextView text) {
  const Text key = UpperCase(text);
  return std::any_of(entries.begin(), entries.end(), [&key](const Text& entry) {
    return entry.size() == key.size() && UpperCase(entry) == key;
  });
}

void MoveSelectedTo(ListControl& list, int target) {
  const int count = list.Count();
  const int chosen = list.SelCount();
  if (target < 0 || target >= count || chosen == 0 || chosen == count) return;
  StringList kept, moved;
  int insertAt = target;
  bool anyAbove = false;
  for (int i = 0; i < count; ++i) {
    if (!list.selected[size_t(i)]) {
      kept.push_back(std::move(list.items[size_t(i)]));
      continue;
    }
    moved.push_back(std::move(list.items[size_t(i)]));
    if (i < target) {
      --insertAt;
      anyAbove = true;
    }
  }
  if (anyAbove) ++insertAt;
  // With the target and everything below it selected, the count above would point past the end.
  insertAt = std::min(insertAt, int(kept.size()));
  kept.insert(kept.begin() + insertAt, std::make_move_iterator(moved.begin()), std::make_move_iterator(moved.end()));
  list.SetItems(std::move(kept));
  list.itemIndex = target;
}

}  // namespace quillet
