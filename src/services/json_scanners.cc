/*
 * Pulls single values out of raw response text by searching for a quoted key and reading on from
 * the byte after it. FindQuotedKey is the first step of all three scanners; each then applies its
 * own rules to what follows. Nothing is kept between calls, so every field read from a text costs
 * a new search from its start.
 */
#include "services/json_scanners.h"

#include "services/json_text.h"

namespace miren {
namespace {

// Position just after the first occurrence of the quoted key, or npos.
size_t FindQuotedKey(std::string_view text, std::string_view key) {
  // The quotes are part of the search text, so now does not match inside "nowx". In {"now":1} the
  // match starts at 1 and is 5 bytes long, so the result is 6, the colon.
  std::string quoted;
  quoted.reserve(key.size() + 2);
  quoted.push_back(kJsonQuote);
  quoted.append(key);
  quoted.push_back(kJsonQuote);
  const size_t found = text.find(quoted);
  return found == std::string_view::npos ? found : found + quoted.size();
}

size_t SkipSpace(std::string_view text, size_t position) {
  while (position < text.size() && IsJsonSpace(text[position])) ++position;
  return position;
}

}  // namespace

bool FindStringField(std::string_view text, std::string_view key, std::string* value,
                     bool* isNull) {
  size_t position = FindQuotedKey(text, key);
  if (position == std::string_view::npos) return false;
  position = SkipSpace(text, position);
  if (position >= text.size() || text[position] != ':') return false;
  position = SkipSpace(text, position + 1);
  if (position >= text.size()) return false;
  // substr shortens the count at the end of the text, so a cut-off "nul" just compares unequal.
  // The size check above keeps the position within the range substr accepts.
  if (text.substr(position, 4) == "null") {
    *isNull = true;
    value->clear();
    return true;
  }
  if (text[position] != kJsonQuote) return false;
  const size_t close = text.find(kJsonQuote, position + 1);
  if (close == std::string_view::npos) return false;
  // Counts the bytes between the quotes: with the opening quote at 7 and the closing one at 11
  // that is 3.
  if (close - position - 1 > kMaxStringFieldLength) return false;
  value->assign(text.substr(position + 1, close - position - 1));
  *isNull = false;
  return true;
}

bool FindRawField(std::string_view text, std::string_view key, std::string* value) {
  size_t position = FindQuotedKey(text, key);
  if (position == std::string_view::npos) return false;
  // Looser than FindStringField: whatever stands between key and colon is passed over.
  position = text.find(':', position);
  if (position == std::string_view::npos) return false;
  position = SkipSpace(text, position + 1);
  if (position >= text.size()) return false;
  value->clear();
  if (text[position] == kJsonQuote) {
    for (++position; position < text.size() && text[position] != kJsonQuote; ++position) {
      // Stepping over the backslash before storing means an escaped quote is kept as text and does
      // not end the loop: a\"b gives a"b.
      if (text[position] == '\\') {
        ++position;
        if (position >= text.size()) break;
      }
      value->push_back(text[position]);
    }
    return true;
  }
  // Nesting is not tracked, so the object {"name":"x","y":1} is cut to {"name":"x". Without a
  // delimiter npos serves as the count and takes the rest.
  const size_t end = text.find_first_of(",}", position);
  value->assign(text.substr(position, end == std::string_view::npos ? end : end - position));
  return *value != "null";
}

std::vector<std::string> SplitObjectArray(std::string_view text, std::string_view key) {
  std::vector<std::string> objects;
  size_t position = FindQuotedKey(text, key);
  if (position == std::string_view::npos) return objects;
  position = text.find('[', position);
  if (position == std::string_view::npos) return objects;
  bool inString = false;
  int depth = 0;
  size_t start = 0;
  for (++position; position < text.size(); ++position) {
    const char c = text[position];
    if (inString) {
      if (c == kJsonQuote) {
        inString = false;
      } else if (c == '\\') {
        // Skips the escaped byte, so \" does not end the string and expose later braces to the
        // depth count.
        ++position;
      }
      continue;
    }
    if (c == kJsonQuote) {
      inString = true;
    } else if (c == '{') {
      if (depth == 0) start = position;
      ++depth;
    } else if (c == '}') {
      --depth;
      // Only an object whose braces balance gets here, which is why one cut off by the end of the
      // text is not returned.
      if (depth == 0) objects.emplace_back(text.substr(start, position - start + 1));
    } else if (c == ']' && depth == 0) {
      break;
    }
  }
  return objects;
}

}  // namespace miren
