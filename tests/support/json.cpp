/*
 * Parses JSON text into a CJson tree by recursive descent. CJson::Parse hands the text to a
 * CParser, whose methods share one cursor, `at`, that moves forward as each piece is accepted.
 * Value picks a method by the next character, and Object and Array call Value again for what they
 * hold. A nested value that cannot be read fails the whole parse, with no second attempt. Lookups
 * then search the finished tree by key.
 */
#include "support/json.h"

#include <cstdint>
#include <cstdlib>

namespace {

class CParser {
 public:
  explicit CParser(const std::string& source) : text(source) {}

  bool Whole(CJson& value) {
    if (!Value(value)) return false;
    SkipSpace();
    // Anything but white space left after the value makes the parse fail.
    return at == text.size();
  }

 private:
  void SkipSpace() {
    while (at < text.size() &&
           (text[at] == ' ' || text[at] == '\n' || text[at] == '\r' || text[at] == '\t')) {
      ++at;
    }
  }

  bool Take(char c) {
    SkipSpace();
    if (at >= text.size() || text[at] != c) return false;
    ++at;
    return true;
  }

  bool Word(const char* word) {
    const std::string expected = word;
    if (text.compare(at, expected.size(), expected) != 0) return false;
    at += expected.size();
    return true;
  }

  bool Value(CJson& value) {
    SkipSpace();
    if (at >= text.size()) return false;
    switch (text[at]) {
      case '{': return Object(value);
      case '[': return Array(value);
      case '"': value.type = CJson::Type::kString; return String(value.text);
      case 't':
        value.type = CJson::Type::kBool;
        value.boolean = true;
        return Word("true");
      // `boolean` stays at its default, since each value parsed into is freshly made.
      case 'f': value.type = CJson::Type::kBool; return Word("false");
      case 'n': return Word("null");
      default: return Number(value);
    }
  }

  bool Object(CJson& value) {
    value.type = CJson::Type::kObject;
    ++at;
    if (Take('}')) return true;
    do {
      std::string key;
      CJson member;
      SkipSpace();
      if (!String(key) || !Take(':') || !Value(member)) return false;
      // Members keep the order of the text, duplicates included; operator[] finds the first.
      value.members.emplace_back(std::move(key), std::move(member));
    } while (Take(','));
    return Take('}');
  }

  bool Array(CJson& value) {
    value.type = CJson::Type::kArray;
    ++at;
    if (Take(']')) return true;
    do {
      value.items.emplace_back();
      // A comma must be followed by a value: `[1,]` fails here, as Number finds nothing to read at
      // the bracket.
      if (!Value(value.items.back())) return false;
    } while (Take(','));
    return Take(']');
  }

  bool Number(CJson& value) {
    const char* start = text.c_str() + at;
    char* end = nullptr;
    value.type = CJson::Type::kNumber;
    value.number = std::strtod(start, &end);
    if (end == start) return false;
    at += static_cast<size_t>(end - start);
    return true;
  }

  bool Hex4(uint32_t& unit) {
    if (at + 4 > text.size()) return false;
    const std::string digits = text.substr(at, 4);
    char* end = nullptr;
    unit = static_cast<uint32_t>(std::strtoul(digits.c_str(), &end, 16));
    at += 4;
    return end == digits.c_str() + 4;
  }

  // \u escapes arrive as UTF-16 units; a surrogate pair is one code point.
  bool Escape(std::string& out) {
    uint32_t point = 0;
    if (!Hex4(point)) return false;
    if (point >= 0xD800 && point < 0xDC00) {
      uint32_t low = 0;
      if (!Word("\\u") || !Hex4(low) || low < 0xDC00 || low >= 0xE000) return false;
      // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      point = 0x10000 + ((point - 0xD800) << 10) + (low - 0xDC00);
    }
    // Written as UTF-8, one to four bytes by size: 0xE9 becomes C3 A9.
    if (point < 0x80) {
      out += static_cast<char>(point);
    } else if (point < 0x800) {
      out += static_cast<char>(0xC0 | (point >> 6));
      out += static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
      out += static_cast<char>(0xE0 | (point >> 12));
      out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (point & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (point >> 18));
      out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (point & 0x3F));
    }
    return true;
  }

  bool String(std::string& out) {
    if (at >= text.size() || text[at] != '"') return false;
    ++at;
    while (at < text.size()) {
      const char c = text[at++];
      if (c == '"') return true;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (at >= text.size()) return false;
      const char escaped = text[at++];
      switch (escaped) {
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u':
          if (!Escape(out)) return false;
          break;
        // An escaped quote, backslash or slash comes here and stands for itself.
        default: out += escaped;
      }
    }
    // The text ran out before the closing quote.
    return false;
  }

  const std::string& text;
  size_t at = 0;
};

}  // namespace

bool CJson::Parse(const std::string& text, CJson& value) {
  // A value used before would otherwise keep its old members and items.
  value = CJson();
  return CParser(text).Whole(value);
}

const CJson& CJson::operator[](const std::string& key) const {
  // Static, so the returned reference outlives the call and lookups can be chained through missing
  // keys.
  static const CJson none;
  for (const auto& member : members) {
    if (member.first == key) return member.second;
  }
  return none;
}
