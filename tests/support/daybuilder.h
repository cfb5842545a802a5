/*
 * Helpers for tests of a day's computation: stamps and times are parsed from text and fail the
 * test on bad text; DayBuilder starts from a December 2026 day or a given CDay, writes garbage
 * into every computed field, and lets a case chain stamps, flags and justifications. ComputeCase
 * pairs a named builder with the Computed values expected, and ExpectComputed runs Compute on the
 * built day and compares each field in minutes, so any field Compute leaves untouched still reads
 * 12345 and fails.
 */
#pragma once

// Builds days for the accounting tests. Stamps go through ParseStamp as the grid
// would store them; every computed value starts as garbage so a test also sees
// that Compute rebuilds it from scratch.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string>
#include <utility>

#include "model/cday.h"

namespace daytest {

using model::CDay;
using model::CHour;
using model::CTimbratura;

constexpr std::int32_t NONE = model::HOUR_NONE;
// Written into every computed field before a test; a result still equal to it was never
// recomputed.
constexpr std::int32_t kGarbage = 12345;

// December 2026, local calendar of Europe/Rome.
enum Weekday { kSun = 13, kMon = 14, kTue = 15, kWed = 16, kThu = 17, kFri = 18, kSat = 19 };

inline CTimbratura Stamp(const char16_t* text, bool exit) {
  CTimbratura s;
  // EXPECT because the helper returns a value; a bad text still yields a stamp and the test goes
  // on with the failure recorded.
  EXPECT_TRUE(s.ParseStamp(text, exit)) << "bad stamp text in a test";
  return s;
}
inline CTimbratura In(const char16_t* text) { return Stamp(text, false); }
inline CTimbratura Out(const char16_t* text) { return Stamp(text, true); }  // "P12:30" for lunch

inline CHour T(const char16_t* text) {
  CHour h(text);
  EXPECT_TRUE(h.IsSet()) << "bad time text in a test";
  return h;
}

class DayBuilder {
 public:
  // The Weekday value is the day of the month, so each enumerator passes straight in as the date.
  explicit DayBuilder(Weekday d) : m_day(2026, 12, d) { Garble(); }
  explicit DayBuilder(CDay day) : m_day(std::move(day)) { Garble(); }

  DayBuilder& Stamps(std::initializer_list<CTimbratura> stamps) {
    for (const auto& s : stamps) m_day.Add(s);
    return *this;
  }
  DayBuilder& LunchDeclared() {
    m_day.m_bLunchDeclared = 1;
    return *this;
  }
  DayBuilder& Holiday() {
    m_day.m_bHoliday = 1;
    return *this;
  }
  // Times fill m_giustTime[slot] from index 0 in order; with fewer times the later entries keep
  // what they held.
  DayBuilder& Giust(int slot, std::int32_t kind, std::initializer_list<CHour> times = {}) {
    m_day.m_giustKind[slot] = kind;
    int i = 0;
    for (CHour t : times) m_day.m_giustTime[slot][i++] = t;
    return *this;
  }
  // Laboratory trip in slot 0; an unset CHour() leaves that time out.
  DayBuilder& Trip(CHour start, CHour end, CHour lunch = CHour()) {
    // An unset CHour() still takes its index, so the lunch always lands at index 2.
    return Giust(0, model::GIUST_TRASFERTA_LAB, {start, end, lunch});
  }
  DayBuilder& ElastTyped(CHour value) {
    m_day.m_bElastManual = 1;
    m_day.m_elast = value;
    return *this;
  }
  CDay Build() const { return m_day; }

 private:
  void Garble() {
    for (CHour* v : {&m_day.m_oreLavoro, &m_day.m_altreDiur, &m_day.m_elast, &m_day.m_pausaPranzo, &m_day.m_deltTrasf,
                     &m_day.m_trasf, &m_day.m_diurno, &m_day.m_saldo, &m_day.m_oreDovute})
      *v = CHour(kGarbage);
    // 7 is neither 0 nor 1, so ExpectComputed sees whether Compute wrote the flag.
    m_day.m_bValid = 7;
  }
  CDay m_day;
};

// Every computed value; a field left out of a case's initialiser must be unset.
struct Computed {
  std::int32_t oreLavoro = NONE;
  std::int32_t altreDiur = NONE;
  std::int32_t elast = NONE;
  std::int32_t pausaPranzo = NONE;
  std::int32_t deltTrasf = NONE;
  std::int32_t trasf = NONE;
  std::int32_t diurno = NONE;
  std::int32_t saldo = NONE;
  std::int32_t oreDovute = NONE;
  bool valid = true;
};

struct ComputeCase {
  std::string name;
  DayBuilder day;
  Computed want;
};

inline void PrintTo(const ComputeCase& c, std::ostream* os) { *os << c.name; }

// Takes the day by value, so Compute works on a copy; checks the returned flag, then the stored
// one, then each field by name.
inline void ExpectComputed(CDay day, const Computed& want) {
  EXPECT_EQ(day.Compute(), want.valid);
  EXPECT_EQ(day.m_bValid, want.valid ? 1 : 0);
  EXPECT_EQ(day.m_oreLavoro.GetMinutes(), want.oreLavoro) << "m_oreLavoro";
  EXPECT_EQ(day.m_altreDiur.GetMinutes(), want.altreDiur) << "m_altreDiur";
  EXPECT_EQ(day.m_elast.GetMinutes(), want.elast) << "m_elast";
  EXPECT_EQ(day.m_pausaPranzo.GetMinutes(), want.pausaPranzo) << "m_pausaPranzo";
  EXPECT_EQ(day.m_deltTrasf.GetMinutes(), want.deltTrasf) << "m_deltTrasf";
  EXPECT_EQ(day.m_trasf.GetMinutes(), want.trasf) << "m_trasf";
  EXPECT_EQ(day.m_diurno.GetMinutes(), want.diurno) << "m_diurno";
  EXPECT_EQ(day.m_saldo.GetMinutes(), want.saldo) << "m_saldo";
  EXPECT_EQ(day.m_oreDovute.GetMinutes(), want.oreDovute) << "m_oreDovute";
}

// The case's name becomes the test name, so every name must be unique and made of letters, digits
// and underscores only.
inline std::string CaseName(const testing::TestParamInfo<ComputeCase>& info) { return info.param.name; }

}  // namespace daytest
