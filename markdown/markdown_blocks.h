// Markdown blocks: the containers (quotations, list items) whose marks the lines inside them
// carry, code fences, and the blank lines between blocks.
#pragma once

#include "engine/converter.h"

namespace quillet {

// Opens a quotation: the lines inside it start with ">".
void OpenQuoteContainer(Converter& cv);
// Closes the innermost quotation, with the list items opened inside it.
void CloseQuoteContainer(Converter& cv);
// Opens a list item of the list at `listLevel`: its first line starts with `mark`, the
// lines after it with as many spaces.
void OpenItemContainer(Converter& cv, TextView mark, int listLevel);
// Closes the list items of the lists at `listLevel` and deeper. An item whose mark was never
// written gets a line of the mark alone.
void CloseItemContainers(Converter& cv, int listLevel);
// Closes every open container (the end of the document).
void CloseAllContainers(Converter& cv);
// Whether a list item's first line is still to be written (the next block starts on it).
bool HasPendingItemMark(const Converter& cv);
// Columns the marks of the open quotations and list items take in front of each line (a
// quotation counted with its blank): the room a line broken by words leaves for them.
int ContainerMarksWidth(const Converter& cv);

// A code fence around PRE or XMP: the opening one before the code, the closing one after it,
// both as long as needed to be longer than every run of backquotes inside the code.
void OpenCodeFence(Converter& cv);
void CloseCodeFence(Converter& cv);

}  // namespace quillet
