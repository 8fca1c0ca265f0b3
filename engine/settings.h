// The conversion settings: how each HTML construct is rendered as text.
// The job copies every setting from the window into the converter before each run;
// the engine only reads them.
#pragma once

#include <string>

#include "util/text.h"

namespace quillet {

struct ConvertSettings {
  int LineWidth = 80;         // display columns; >= 1
  bool ForceCr = false;       // cut lines wider than LineWidth
  bool FrcCrKinsoku = false;  // with ForceCr: break at word and Japanese line-break rules
  int BlankLnLimit = 5;       // longest run of empty lines kept; >= 0
  bool NoPostHdr = false;     // no blank line before the block after a heading
  Text HrLineStr = u"-";      // rule string of HR, fallback for InsLineStr
  Text H1Str, H2Str, H3Str, H4Str, H5Str, H6Str;  // heading marks
  Text B_BraStr, B_KetStr;    // around B and STRONG
  Text I_BraStr, I_KetStr;    // around I and EM
  Text U_BraStr, U_KetStr;    // around U
  Text C_BraStr, C_KetStr;    // around CODE, TT, KBD and SAMP (Markdown: "`" makes code spans)
  Text IndentStr = u"  ";     // one indentation step in lists
  Text UlMarkStr = u"・";     // mark of an unnumbered list item
  bool ZenNumber = false;     // list numbers in full-width characters
  Text CellSepStr = u"\t";    // between table cells
  bool TableAlign = false;    // plain text: pad table columns to their widest cell
  bool UseAltStr = false;     // write ALT texts of images
  bool AddImgSrc = false;     // write SRC addresses of images
  Text DefAltStr = u"画像";   // ALT text of an image without one
  Text AltBraStr = u"[", AltKetStr = u"]";  // around an image entry
  bool InsertLink = false;    // write link addresses
  bool OnlyExLink = true;     // only those of external links
  bool AddCrLink = false;     // line breaks around a written address
  Text LinkBraStr = u"<", LinkKetStr = u">";  // around a link address
  Text InsLineStr;            // rule string of separator lines (empty: HrLineStr)
  Text InsHrClass;            // DIV classes, ";"-separated, that get a separator line
  bool InsHrSct = false, InsHrArt = false, InsHrNav = false;  // separator at SECTION/ARTICLE/NAV
  Text DelBlkCls;             // class values, ";"-separated, whose blocks are deleted
  Text DelBlkId;              // id values, ";"-separated, whose blocks are deleted
  bool Markdown = false;      // Markdown output mode
  bool MdTable = false;       // Markdown mode: tables as pipe tables

  // Values the job puts next to the settings before each run.
  Text HeadText, FootText;    // header and footer templates (empty: none)
  int OutputCodePage = 932;   // code page of the output file
  Text AppDir;                // program folder, no trailing separator (temporary download file)
  // The temporary file downloads go through; empty: AppDir + "/$$~DOWLD.tmp". Every thread
  // of a job, and every run beside others, is given a file of its own.
  Text DownloadFile;

  bool operator==(const ConvertSettings&) const = default;
};

// The values a fresh installation converts with (what the window shows without an INI entry),
// with the escaped texts already decoded.
ConvertSettings WindowDefaultSettings();

// Sets one setting by its name from its text form ("1"/"0" for flags, digits for numbers).
// Returns false for an unknown name or a number that does not read. Used by test fixtures
// and the settings schema.
bool SetSettingByName(ConvertSettings& settings, TextView name, TextView value);

}  // namespace quillet
