// The command-line conventions a Linux tool answers to, on top of the window's own switches:
// "--help" and "--version" print and end the program before it takes the single-instance
// lock or opens a window, "-" as an input reads the document from standard input, which
// must then not be a terminal, and "--batch" runs beside any other Quillet.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

#include "util/string_list.h"

namespace quillet {

// The usage, the inputs and switches, the exit statuses and where the settings and the help
// manual of this installation are, in Japanese (UTF-8).
std::string HelpText();
// "quillet" and the version.
std::string VersionText();

// Settles the command line when the program is not to run: 0 after printing the help or
// the version on `out` (whichever of "--help" and "--version" comes first), 2 after telling
// on `err` that "-j" is followed by something other than a number, or that "-" asks for
// standard input while it is a terminal. Nothing otherwise.
// Arguments are read as the window reads them: trimmed, up to the first empty one.
inline constexpr TextView kBatchSwitch = u"--batch";

// Whether the run goes on beside other Quillets ("--batch"): no single-instance check, never a
// window, working files of its own.
bool RunsBesideOthers(const StringList& args);

std::optional<int> SettleCommandLine(const StringList& args, std::FILE* out, std::FILE* err, bool inputIsTerminal);

}  // namespace quillet
