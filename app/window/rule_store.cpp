#include "app/window/rule_store.h"

#include <string>
#include <unordered_map>

#include "app/settings/ini_store.h"
#include "app/window/settings_schema.h"

namespace quillet {
namespace {

Text NumberedKey(TextView name, int number) {
  const std::string digits = std::to_string(number);
  return Text(name) + Text(digits.begin(), digits.end());
}

Text Quoted(TextView text) { return u"\"" + Text(text) + u"\""; }

// The values of the first "Replace" section by key, read as IniStore::ReadString reads them
// (keys without regard to case, the first line of a key wins, one pair of enclosing quotes
// removed). The store looks every key up by a linear search; a hand-made file of many
// thousands of rules would take hours that way, so the section is indexed once.
class RuleSection {
 public:
  explicit RuleSection(const IniStore& store) {
    for (const IniStore::Section& section : store.Sections()) {
      if (!EqualsNoCase(section.Name, kReplaceSection)) continue;
      for (const Text& line : section.Lines) {
        const size_t equals = line.find(u'=');
        if (equals != Text::npos) values_.try_emplace(UpperCase(TextView(line).substr(0, equals)), line.substr(equals + 1));
      }
      return;
    }
  }

  Text Value(TextView key) const {
    const auto found = values_.find(UpperCase(key));
    if (found == values_.end()) return {};
    const Text& value = found->second;
    const bool quoted = value.size() >= 2 && value.front() == u'"' && value.back() == u'"';
    return quoted ? value.substr(1, value.size() - 2) : value;
  }

  bool Flag(TextView key) const {
    int number = 0;
    return ParseInt(Value(key), number) && number != 0;
  }

 private:
  std::unordered_map<Text, Text> values_;
};

bool HasSection(const IniStore& store, TextView name) {
  for (const IniStore::Section& section : store.Sections()) {
    if (EqualsNoCase(section.Name, name)) return true;
  }
  return false;
}

// Reads and writes use the first section of a name. A second "Replace" section (a file
// edited by hand) would take the rewritten keys once the first is gone and add its own
// higher-numbered rules to the next load, so every section of that name goes.
void EraseEverySection(IniStore& store, TextView name) {
  while (HasSection(store, name)) store.EraseSection(name);
}

}  // namespace

void LoadRules(const IniStore& store, CheckListControl& list) {
  list.Clear();
  const RuleSection rules(store);
  for (int n = 1;; ++n) {
    const Text search = rules.Value(NumberedKey(u"FromStr", n));
    if (search.empty()) break;
    list.Add(search + u"\t" + rules.Value(NumberedKey(u"ToStr", n)), rules.Flag(NumberedKey(u"Enabled", n)));
  }
}

void SaveRules(IniStore& store, const CheckListControl& list) {
  EraseEverySection(store, kReplaceSection);
  // The section was just erased, so every key is new: it is written whole, in row order.
  std::vector<std::pair<Text, Text>> keys;
  int n = 0;
  for (int row = 0; row < list.Count(); ++row) {
    const Text& text = list.items[size_t(row)];
    const Text search = TextBefore(text, u"\t");
    if (search.empty()) continue;
    ++n;
    keys.emplace_back(NumberedKey(u"FromStr", n), Quoted(search));
    keys.emplace_back(NumberedKey(u"ToStr", n), Quoted(TextAfter(text, u"\t")));
    keys.emplace_back(NumberedKey(u"Enabled", n), list.checked[size_t(row)] ? u"1" : u"0");
  }
  store.AppendSection(kReplaceSection, keys);
}

}  // namespace quillet
