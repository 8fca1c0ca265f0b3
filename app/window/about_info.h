// Texts of the about entries and the header/footer macro menu.
#pragma once

#include <array>

#include "util/text.h"

namespace quillet {

inline constexpr TextView kApplicationTitle = u"Quillet";
// The project's home page, opened by "Webサイトへ(&W)".
inline constexpr char kHomePageUrl[] = "https://quillet.example.org/";

// "Version " and the program's major, minor and patch numbers as "%u.%u%u" (1.2.5 reads 1.25).
Text AboutVersionText();

// The entries of the macro menu of the header and footer; an empty text is a separator.
inline constexpr std::array<TextView, 11> kMacroEntries = {
    u"$TITLE タイトル(&T)",    u"$DESCR 文書の概要 (&G)",         u"$KEYWD キーワード (&K)",
    u"",                       u"$FNAME ファイル名/URL(&F)",      u"$FTIME ファイルの日付・時刻 (&S)",
    u"$DTIME 現在の日付・時刻(&D)", u"",                          u"$LINE1 罫線 --  (&1)",
    u"$LINE2 罫線 ─  (&2)",   u"$LINE3 罫線 ━  (&3)"};

// The macro an entry inserts: its caption up to the first blank ("$TITLE").
Text MacroOfEntry(TextView caption);

}  // namespace quillet
