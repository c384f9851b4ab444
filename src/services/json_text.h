// Bytes shared by the JSON readers.
#pragma once

namespace miren {

inline constexpr char kJsonQuote = '"';

// The white space JSON allows between tokens.
inline bool IsJsonSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace miren
