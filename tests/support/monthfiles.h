#pragma once

// Month files as an import leaves them, for the tests that read folders of
// months: dated days, stamps 8:00-17:00 with a declared lunch on the first
// `workedDays` weekdays, the balance carried in, computed.

#include <gtest/gtest.h>

#include <QString>

#include <map>
#include <optional>
#include <utility>

#include "model/calendar.h"
#include "model/cday.h"
#include "model/ctempex.h"
#include "model/ctimbratura.h"
#include "model/monthfile.h"

namespace testing_support {

inline model::CTempex MakeMonth(int year, int month, int workedDays, std::optional<model::CHour> saldoPrec,
                                std::int32_t secondDayKind = model::GIUST_NONE) {
  model::CTempex m;
  m.m_strNome = QStringLiteral("ROSSI MARIO");
  int worked = 0;
  for (int d = 1; d <= model::DaysInMonth(year, month); ++d) {
    model::CDay day(year, month, d);
    const int weekday = model::GetWeekdayNumber(day);
    if (weekday != 1 && weekday != 7 && worked < workedDays) {
      ++worked;
      for (auto [text, exit] : {std::pair{u"8:00", false}, {u"P12:30", true}, {u"13:00", false}, {u"17:00", true}}) {
        model::CTimbratura s;
        EXPECT_TRUE(s.ParseStamp(text, exit));
        day.Add(s);
      }
      day.m_bLunchDeclared = 1;
    }
    if (d == 2 && secondDayKind != model::GIUST_NONE) day.m_giustKind[0] = secondDayKind;
    m.Add(day);
  }
  if (saldoPrec) m.m_saldoPrec = *saldoPrec;
  m.Compute();
  return m;
}

// Saves the month under its own name in the folder.
inline void SaveMonth(const QString& folder, const model::CTempex& m) {
  QString error;
  ASSERT_EQ(model::SaveMonthFile(model::MonthFileName(folder, m.GetYear(), m.GetMonth()), m, &error),
            model::MonthFileResult::Ok)
      << error.toStdString();
}

// Twelve months of 2024 whose balances chain, saved in the folder, each month
// working a different number of days so that the balance goes below zero and
// back; with `december`, December 2023 too, carrying it in.
inline std::map<int, model::CTempex> MakeChainedYear(const QString& folder, std::optional<model::CHour> december) {
  std::map<int, model::CTempex> months;
  std::optional<model::CHour> carried;
  if (december) {
    const model::CTempex previous = MakeMonth(2023, 12, 20, *december);
    SaveMonth(folder, previous);
    carried = previous.m_saldoSucc;
  }
  for (int m = 1; m <= 12; ++m) {
    model::CTempex month = MakeMonth(2024, m, m % 3 == 0 ? 8 : 23, carried);
    SaveMonth(folder, month);
    carried = month.m_saldoSucc;
    months.emplace(m, month);
  }
  return months;
}

}  // namespace testing_support
