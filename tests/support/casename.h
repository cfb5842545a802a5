#pragma once

// Names of the cases of a parameterised suite, readable and the same in every
// build: without them GoogleTest names a case by its index and CTest by the raw
// bytes of its parameter, pointers included.
//
//   struct FooCase { const char* name; ... };
//   void PrintTo(const FooCase& c, std::ostream* os) { *os << c.name; }
//   INSTANTIATE_TEST_SUITE_P(foo, FooTest, testing::ValuesIn(kFooCases), testing_support::CaseName());

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace testing_support {

// A test name from a case's words: letters and digits kept, every other run of
// characters one underscore; "empty" for a case without any.
inline std::string TestNameOf(std::string_view words) {
  std::string name;
  for (const char c : words) {
    if (std::isalnum(static_cast<unsigned char>(c)) && static_cast<unsigned char>(c) < 0x80) {
      name += c;
    } else if (!name.empty() && name.back() != '_') {
      name += '_';
    }
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  return name.empty() ? std::string("empty") : name;
}

// A text spelled out for a test name, so that cases differing only in their
// punctuation keep different names: "7:30" -> "7_colon_30", "à" -> "u00e0",
// "" -> "empty".
template <class Char>
std::string SpelledName(std::basic_string_view<Char> text) {
  static constexpr std::pair<char, const char*> kWords[] = {
      {':', "colon"}, {'.', "dot"},   {',', "comma"},      {'-', "minus"},       {'+', "plus"},
      {' ', "blank"}, {'&', "amp"},   {'%', "percent"},    {'=', "equals"},      {'*', "star"},
      {'?', "query"}, {'~', "tilde"}, {'_', "underscore"}, {'\\', "backslash"},  {'/', "slash"},
      {'\r', "cr"},   {'\n', "lf"},   {'@', "at"},         {'\'', "apostrophe"}, {'"', "quote"}};
  std::string name;
  const auto word = [&name](const std::string& w) {
    if (!name.empty() && name.back() != '_') name += '_';
    name += w;
    name += '_';
  };
  for (const Char ch : text) {
    const auto code = static_cast<std::uint32_t>(static_cast<std::make_unsigned_t<Char>>(ch));
    if (code < 0x80 && std::isalnum(static_cast<int>(code))) {
      name += static_cast<char>(code);
      continue;
    }
    const char* spelled = nullptr;
    for (const auto& [c, w] : kWords)
      if (static_cast<std::uint32_t>(c) == code) spelled = w;
    if (spelled != nullptr) {
      word(spelled);
    } else {
      char hex[16];
      std::snprintf(hex, sizeof hex, "u%04x", static_cast<unsigned>(code));
      word(hex);
    }
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  return name.empty() ? std::string("empty") : name;
}
inline std::string SpelledName(const char16_t* text) { return SpelledName(std::u16string_view(text)); }
// UTF-8 text, spelled by code point.
inline std::string SpelledName(const char* text) {
  std::u32string points;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0;) {
    const int extra = *p >= 0xf0 ? 3 : *p >= 0xe0 ? 2 : *p >= 0xc0 ? 1 : 0;
    char32_t point = extra == 0 ? *p : *p & (0x3f >> extra);
    ++p;
    for (int i = 0; i < extra && (*p & 0xc0) == 0x80; ++i, ++p) point = (point << 6) | (*p & 0x3f);
    points += point;
  }
  return SpelledName(std::u32string_view(points));
}

// The name generator of a suite: what the parameter's PrintTo says of it.
struct CaseName {
  template <class Param>
  std::string operator()(const ::testing::TestParamInfo<Param>& info) const {
    return TestNameOf(::testing::PrintToString(info.param));
  }
};

}  // namespace testing_support
