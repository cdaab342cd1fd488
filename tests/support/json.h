#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// A parsed JSON value, enough for reading a compositor's answers: no dependency for a few
// lookups in a tree.
struct CJson {
  enum class Type : uint8_t { kNull, kBool, kNumber, kString, kArray, kObject };

  // False, leaving `value` unspecified, when `text` is not one whole JSON value.
  static bool Parse(const std::string& text, CJson& value);

  // The member called `key`; a null value when there is none or this is no object.
  const CJson& operator[](const std::string& key) const;
  int Int() const { return static_cast<int>(number); }

  Type type = Type::kNull;
  bool boolean = false;
  double number = 0;
  std::string text;
  std::vector<CJson> items;
  std::vector<std::pair<std::string, CJson>> members;
};
