#pragma once

#include "pattern/objexp.h"

#include <cstdio>
#include <string>

// A compact picture of a compiled pattern, for tables of expected compile results.
//   a        literal (\t \n \r shown escaped, other codes as \x{hex})
//   [38]     class of 38 members; with ! negated
//   . ^ $    any, start of line, end of line ($[2]: a class holding $ and 2 members)
//   E        empty element;  (a b|c) a group and its alternatives
//   + * ?    repeat;  @ before an element: mark before it;  @ after: mark after it
inline std::string DescribeChar(char16_t c) {
  switch (c) {
    case 9: return "\\t";
    case 10: return "\\n";
    case 13: return "\\r";
    default: break;
  }
  if (c >= 32 && c < 127) return std::string(1, static_cast<char>(c));
  char buf[16];
  std::snprintf(buf, sizeof buf, "\\x{%x}", static_cast<unsigned>(c));
  return buf;
}

inline std::string Describe(const CExpList& list) {
  std::string out;
  for (const CObjExp& e : list) {
    if (!out.empty()) out += ' ';
    if (e.m_bMarkBefore) out += '@';
    if (e.m_bNot) out += '!';
    if (e.m_nType == EXP_EMPTY) {
      out += 'E';
    } else if (e.m_nType == EXP_GROUP) {
      out += '(';
      for (std::size_t i = 0; i < e.m_alts.size(); ++i) {
        if (i) out += '|';
        out += Describe(e.m_alts[i]);
      }
      out += ')';
    } else if (e.m_bAny) {
      out += '.';
    } else if (e.m_bBol) {
      out += '^';
    } else if (e.m_bEol) {
      out += '$';
      if (!e.m_chars.empty()) out += '[' + std::to_string(e.m_chars.size()) + ']';
    } else if (e.m_chars.size() == 1) {
      out += DescribeChar(e.m_chars[0]);
    } else {
      out += '[' + std::to_string(e.m_chars.size()) + ']';
    }
    static const char* const kRepeat[] = {"", "+", "*", "?"};
    if (e.m_nType != EXP_EMPTY) out += kRepeat[e.m_nRepeat & 3];
    if (e.m_bMarkAfter) out += '@';
  }
  return out;
}
