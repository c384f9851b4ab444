#include "services/json_reader.h"

#include "common/unicode.h"
#include "services/json_text.h"

namespace miren {
namespace {

bool IsScalarByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
         c == '-' || c == '.';
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

class Parser {
 public:
  explicit Parser(std::string_view input) : input_(input) {}

  bool ParseDocument(JsonValue* root) {
    if (input_.size() >= 3 && input_.substr(0, 3) == "\xEF\xBB\xBF") position_ = 3;
    SkipSpace();
    if (AtEnd()) return false;
    depth_ = 1;
    if (!Dispatch(root)) return false;
    SkipSpace();
    return AtEnd();
  }

 private:
  bool AtEnd() const { return position_ >= input_.size(); }
  char Peek() const { return input_[position_]; }

  void SkipSpace() {
    while (!AtEnd() && IsJsonSpace(Peek())) ++position_;
  }

  bool Dispatch(JsonValue* value) {
    switch (Peek()) {
      case '{':
        return ParseObject(value);
      case '[':
        return ParseArray(value);
      case kJsonQuote:
        value->kind = JsonKind::kString;
        return ParseString(&value->text);
      default:
        return ParseScalar(value);
    }
  }

  bool ParseValue(JsonValue* value) {
    SkipSpace();
    if (AtEnd()) return false;
    if (++depth_ > kJsonMaxDepth) return false;
    const bool ok = Dispatch(value);
    --depth_;
    return ok;
  }

  bool ParseObject(JsonValue* value) {
    value->kind = JsonKind::kObject;
    ++position_;
    SkipSpace();
    if (!AtEnd() && Peek() == '}') {
      ++position_;
      return true;
    }
    for (;;) {
      SkipSpace();
      if (AtEnd() || Peek() != kJsonQuote) return false;
      std::u16string key;
      if (!ParseString(&key)) return false;
      SkipSpace();
      if (AtEnd() || Peek() != ':') return false;
      ++position_;
      JsonMember& member = value->members.emplace_back();
      member.key.reserve(key.size());
      for (char16_t unit : key) member.key.push_back(static_cast<char>(unit & 0xFF));
      if (!ParseValue(&member.value)) return false;
      SkipSpace();
      if (AtEnd()) return false;
      const char next = input_[position_++];
      if (next == '}') return true;
      if (next != ',') return false;
    }
  }

  bool ParseArray(JsonValue* value) {
    value->kind = JsonKind::kArray;
    ++position_;
    SkipSpace();
    if (!AtEnd() && Peek() == ']') {
      ++position_;
      return true;
    }
    for (;;) {
      if (!ParseValue(&value->items.emplace_back())) return false;
      SkipSpace();
      if (AtEnd()) return false;
      const char next = input_[position_++];
      if (next == ']') return true;
      if (next != ',') return false;
    }
  }

  bool ParseString(std::u16string* text) {
    ++position_;  // the opening quote
    std::string buffer;
    for (;;) {
      if (AtEnd()) return false;
      const char c = input_[position_++];
      if (c == kJsonQuote) break;
      if (c != '\\') {
        buffer.push_back(c);
        continue;
      }
      if (AtEnd()) return false;
      const char escaped = input_[position_++];
      switch (escaped) {
        case 'u': {
          if (input_.size() - position_ < 4) return false;
          unsigned unit = 0;
          for (int i = 0; i < 4; ++i) {
            const int digit = HexDigit(input_[position_ + i]);
            if (digit < 0) return false;
            unit = (unit << 4) | static_cast<unsigned>(digit);
          }
          position_ += 4;
          // Surrogates are not paired here: each one gets its own three-byte
          // form, which the UTF-16 conversion later turns into U+FFFD.
          AppendUtf8(static_cast<char32_t>(unit), &buffer);
          break;
        }
        case 'n':
        case 'r':
        case 't':
          buffer.push_back(' ');  // line breaks and tabs flatten to a blank
          break;
        case 'b':
        case 'f':
          break;
        default:
          buffer.push_back(escaped);
      }
    }
    // Every ill-formed sequence becomes U+FFFD, so a non-empty buffer never
    // converts to nothing.
    *text = Utf8ToUtf16(buffer);
    return true;
  }

  bool ParseScalar(JsonValue* value) {
    const size_t start = position_;
    while (!AtEnd() && IsScalarByte(Peek())) ++position_;
    if (position_ == start) return false;
    value->kind = JsonKind::kScalar;
    return true;
  }

  std::string_view input_;
  size_t position_ = 0;
  int depth_ = 0;
};

}  // namespace

bool ParseJsonDocument(std::string_view bytes, JsonValue* root) {
  *root = JsonValue();
  return Parser(bytes).ParseDocument(root);
}

const JsonValue* FindMember(const JsonValue& value, std::string_view key) {
  if (value.kind != JsonKind::kObject) return nullptr;
  for (const JsonMember& member : value.members) {
    if (member.key == key) return &member.value;
  }
  return nullptr;
}

}  // namespace miren
