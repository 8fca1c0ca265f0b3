// Helpers shared by the fuzz targets: a private scratch folder, UTF-16 text from raw bytes,
// and a check that aborts with a message, so that libFuzzer records the input that broke it.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "util/text.h"
#include "util/utf.h"

namespace quillet::fuzz {

// A property that must hold for every input; a failure is a finding like a crash.
#define FUZZ_CHECK(condition)                                                              \
  do {                                                                                     \
    if (!(condition)) {                                                                    \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);  \
      std::abort();                                                                        \
    }                                                                                      \
  } while (0)

// Reads the fuzz input front to back: flags, numbers in a range, texts, and the rest.
// Every read succeeds; past the end of the input they give zeros and empty texts, so any
// input means something and a mutation changes only what follows it.
class InputReader {
 public:
  InputReader(const uint8_t* data, size_t size) : rest_(reinterpret_cast<const char*>(data), size) {}

  bool ReadBool() { return (ReadByte() & 1) != 0; }

  // A number from min to max (inclusive), from as many bytes as the range needs.
  template <class Int>
  Int ReadInRange(Int min, Int max) {
    const uint64_t range = static_cast<uint64_t>(max) - static_cast<uint64_t>(min);
    uint64_t value = 0;
    for (uint64_t span = range; span != 0; span >>= 8) value = value << 8 | ReadByte();
    return static_cast<Int>(static_cast<uint64_t>(min) + (range == UINT64_MAX ? value : value % (range + 1)));
  }

  // A text of at most maxBytes, ended by a backslash followed by any other byte; two
  // backslashes stand for one. This keeps texts short and lets mutations move their ends.
  std::string ReadString(size_t maxBytes) {
    std::string text;
    while (text.size() < maxBytes && !rest_.empty()) {
      const char c = static_cast<char>(ReadByte());
      if (c == '\\' && !rest_.empty()) {
        if (static_cast<char>(ReadByte()) != '\\') break;
      }
      text += c;
    }
    return text;
  }

  std::string ReadRest() {
    std::string text(rest_);
    rest_ = {};
    return text;
  }

 private:
  uint8_t ReadByte() {
    if (rest_.empty()) return 0;
    const auto byte = static_cast<uint8_t>(rest_.front());
    rest_.remove_prefix(1);
    return byte;
  }

  std::string_view rest_;
};

// A folder for this process's files, on a RAM file system where there is one; removed at exit.
inline const std::string& ScratchDir() {
  static const std::string dir = [] {
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                           ? std::filesystem::path("/dev/shm")
                                           : std::filesystem::temp_directory_path();
    std::string path = (base / ("quillet-fuzz-" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(path);
    static const struct Remover {
      std::string path;
      ~Remover() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
      }
    } remover{path};
    return path;
  }();
  return dir;
}

inline void WriteBytes(const std::string& path, std::string_view bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) std::abort();
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) std::abort();
  std::fclose(file);
}

// Raw bytes read as UTF-16 code units, little-endian pairs: any unit, lone surrogates too.
inline std::u16string UnitsOf(std::string_view bytes) {
  std::u16string text(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < text.size(); ++i) {
    text[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                    static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
  }
  return text;
}

// Whether the text holds a surrogate that is not half of a pair.
inline bool HasLoneSurrogate(std::u16string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) ++i;
    else if (IsSurrogate(text[i])) return true;
  }
  return false;
}

// The text with every lone surrogate replaced by U+FFFD, as UTF-8 output writes it.
inline std::u16string WithLoneSurrogatesReplaced(std::u16string text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) ++i;
    else if (IsSurrogate(text[i])) text[i] = u'\uFFFD';
  }
  return text;
}

// A short text for a setting: UTF-8 from the input, invalid bytes as U+FFFD.
inline std::u16string ShortText(InputReader& input, size_t maxBytes) {
  return FromUtf8(input.ReadString(maxBytes));
}

}  // namespace quillet::fuzz
