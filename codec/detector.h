// Guessing the encoding of a byte buffer.
#pragma once

#include <cstddef>

namespace quillet {

// A code page number (932, 20932, 50220, 65001, 65000, 1200, 1201, 1252, 20127), or 0 for
// content that cannot be placed (binary data, or a tie). One linear pass per step.
int DetectCodePage(const unsigned char* bytes, size_t length);

// Number of well-formed multi-byte UTF-8 sequences, or 0 when any byte sequence is not UTF-8.
size_t CountUtf8Sequences(const unsigned char* bytes, size_t length);

}  // namespace quillet
