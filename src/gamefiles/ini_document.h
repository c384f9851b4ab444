// An INI file held as its ordered lines. Reads and writes work on the lines
// in memory; only Load and Save touch the file. Every line the document does
// not change keeps its exact spelling and spacing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/warning_sink.h"

namespace miren {

// The line buffer of the text reader under every document: lines of up to
// 4094 bytes are read whole, longer ones are split with a warning.
inline constexpr int kIniReaderBufferSize = 4096;

class CIniDocument {
 public:
  // True when the file was opened and read; false with the reason in *error
  // (when given). A file that begins with an encryption version (1 to 5,
  // little-endian) is read as encrypted text. A UTF-8 byte-order mark before
  // the first line is not part of it. A line too long for the reader comes
  // in pieces, with a warning to `warnings`.
  bool Load(const std::string& path, const WarningSink& warnings, std::string* error = nullptr);

  // Writes the lines back, CR LF between them, to the path of the last
  // Load: plain, or encrypted as version 5 when the file was encrypted; a
  // byte-order mark the file began with is written again.
  // False without touching the disk when no Load succeeded; false with the
  // reason in *error (when given).
  bool Save(std::string* error = nullptr);

  // The trimmed value, or `defaultValue` when the key is not found.
  std::string GetString(std::string_view section, std::string_view key,
                        std::string_view defaultValue) const;
  // The value read as atol reads it; `defaultValue` when missing or empty.
  std::int32_t GetInt(std::string_view section, std::string_view key,
                      std::int32_t defaultValue) const;

  void SetString(std::string_view section, std::string_view key, std::string_view value);
  void SetInt(std::string_view section, std::string_view key, std::int32_t value);

  // Index of the key's line, or -1. `insertAt` (optional) receives where a
  // new key of the section belongs, -1 when the section does not exist.
  int FindKey(std::string_view section, std::string_view key, int* insertAt = nullptr) const;

  // True and the trimmed key and value when `line` has "=" after its first byte.
  static bool SplitKeyValue(std::string_view line, std::string* key, std::string* value);

  const std::vector<std::string>& lines() const { return lines_; }
  bool encrypted() const { return encrypted_; }
  bool loaded() const { return loaded_; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::vector<std::string> lines_;
  bool encrypted_ = false;
  bool loaded_ = false;
  bool byteOrderMark_ = false;
};

}  // namespace miren
