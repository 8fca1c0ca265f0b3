// The standard streams and the terminal, as the unattended run uses them: whether a stream is
// a terminal and how wide it is, how large a redirected input is, and the form text takes in
// a stream. Implemented per system: console_posix.cpp.
#pragma once

#include <cstdio>
#include <string>

#include "util/string_list.h"
#include "util/text.h"

namespace quillet {

// Sets the process up for a run on the console, before anything is written: a write past
// the file-size limit (ulimit -f) then fails like one on a full disk, and the job reports it
// and removes its temporary file, instead of the signal ending the process.
void PrepareConsoleProcess();

// Whether `stream` is a terminal (a person reads or types there).
bool IsTerminal(std::FILE* stream);
// The columns of the terminal `stream` writes to; 0 when the terminal does not say.
int TerminalColumns(std::FILE* stream);
// The size of the regular file `stream` reads (standard input redirected from a file); -1
// for anything else, such as a pipe or a terminal.
long long RegularFileSize(std::FILE* stream);

// Text in the form the system's streams take: UTF-8 with LF line ends on POSIX (CR LF and a
// lone CR become LF).
std::string StreamText(TextView text);
// Writes `text` to `stream` in that form, a block at a time, so that a large text needs no
// converted copy of its own; then flushes the stream.
void WriteStreamText(std::FILE* stream, TextView text);
// The same for lines, each ended by a line end.
void WriteStreamLines(std::FILE* stream, const StringList& lines);

}  // namespace quillet
