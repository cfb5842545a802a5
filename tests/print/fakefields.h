#pragma once

#include <QString>

#include <map>
#include <utility>

#include "model/ctempex.h"
#include "print/printjob.h"

// Print fields from a table, for drawing the forms without a document: every
// field not set is empty, and so is every row past the month's last day.
class FakeFields : public print::IPrintFields {
 public:
  int days = 31;
  std::map<std::pair<int, int>, QString> texts;

  void Set(int row, int field, const QString& text) { texts[{row, field}] = text; }
  QString GetPrintField(int row, int field) override {
    if (row < 0 || row >= days || field < 0 || field > 59) return QString();
    auto it = texts.find({row, field});
    return it == texts.end() ? QString() : it->second;
  }
};

// A busy month with something in every column of the three forms: a trip to the
// laboratory on the 12th, four missing stamps, four "Diversi", totals everywhere.
inline void FillBusyMonth(FakeFields& f) {
  static const char* const kWeekdays[] = {"DOM", "LUN", "MAR", "MER", "GIO", "VEN", "SAB"};
  f.days = 31;
  f.Set(0, 0, QStringLiteral("ROSSI MARIO"));
  f.Set(0, 1, QStringLiteral("Marzo 2024"));
  for (int r = 0; r < 31; ++r) {
    f.Set(r, 33, QString::fromLatin1(kWeekdays[(r + 5) % 7]));
    const bool weekend = (r + 5) % 7 == 0 || (r + 5) % 7 == 6;
    if (weekend) continue;
    f.Set(r, 34, QStringLiteral("08:1%1").arg(r % 10));
    f.Set(r, 35, QStringLiteral("P 12:30"));
    f.Set(r, 36, QStringLiteral("13:15"));
    f.Set(r, 37, QStringLiteral("17:0%1").arg(r % 10));
    f.Set(r, 40, QStringLiteral("07:12"));
    f.Set(r, 41, QStringLiteral("00:10"));
    f.Set(r, 42, QStringLiteral("* 00:15"));
    f.Set(r, 43, QStringLiteral("00:45"));
    f.Set(r, 50, QStringLiteral("-00:%1").arg(r + 10));
  }
  f.Set(11, 28, QStringLiteral("07:30"));
  f.Set(11, 29, QStringLiteral("19:00"));
  f.Set(11, 30, QStringLiteral("10:45"));
  f.Set(11, 31, QStringLiteral("20"));
  f.Set(11, 43, QStringLiteral("T 00:45"));
  f.Set(11, 44, QStringLiteral("10:45"));
  f.Set(11, 45, QStringLiteral("07:12"));
  f.Set(11, 46, QStringLiteral("03:33"));
  f.Set(11, 47, QStringLiteral("KTB"));
  f.Set(11, 4, QStringLiteral("10:45"));
  f.Set(11, 11, QStringLiteral("00:45"));
  f.Set(3, 2, QStringLiteral("X"));
  f.Set(3, 47, QStringLiteral("F"));
  f.Set(4, 4, QStringLiteral("X +01:30"));
  f.Set(4, 47, QStringLiteral("T +01:30"));
  f.Set(6, 3, QStringLiteral("02:00"));
  f.Set(7, 5, QStringLiteral("X"));
  for (int r : {13, 14, 15}) f.Set(r, 6, r == 15 ? QStringLiteral("X") : QStringLiteral("02:00"));
  f.Set(18, 7, QStringLiteral("X"));
  f.Set(19, 8, QStringLiteral("03:00"));
  f.Set(20, 9, QStringLiteral("01:00"));
  f.Set(21, 10, QStringLiteral("Cod30"));
  f.Set(22, 10, QStringLiteral("01:30"));
  for (int i = 0; i < 4; ++i) {
    f.Set(i, 12, QString::number(21 + i));
    f.Set(i, 13, QStringLiteral("08:0%1").arg(i));
    f.Set(i, 15, QStringLiteral("13:1%1").arg(i));
    f.Set(i, 17, QString::number(22 + i));
    f.Set(i, 18, QStringLiteral("visita medica %1").arg(i + 1));
  }
  f.Set(0, 19, QStringLiteral("05:00"));
  f.Set(0, 20, QStringLiteral("1gg"));
  f.Set(0, 21, QStringLiteral("02:00"));
  f.Set(0, 22, QStringLiteral("12:15\n2gg"));
  f.Set(0, 23, QStringLiteral("1gg"));
  f.Set(0, 24, QStringLiteral("04:00\n1gg"));
  f.Set(0, 25, QStringLiteral("1gg"));
  f.Set(0, 26, QStringLiteral("03:00"));
  f.Set(0, 27, QStringLiteral("01:00"));
  f.Set(0, 32, QStringLiteral("20"));
  const char* totals[] = {"150:12", "03:20", "10:45", "07:12", "03:33", "-02:10", "04:30", "05:00", "-02:40"};
  for (int i = 0; i < 9; ++i) f.Set(0, 51 + i, QString::fromLatin1(totals[i]));
}

// A document for the print hooks: the fields above and a month whose counters
// the test sets; computing only counts the calls.
class FakeDocument : public print::IPrintDocument {
 public:
  FakeFields fields;
  model::CTempex month;
  int computed = 0;

  QString GetPrintField(int row, int field) override { return fields.GetPrintField(row, field); }
  void ComputeForPrint() override { ++computed; }
  const model::CTempex& GetMonth() const override { return month; }
};
