// Typed cells of the month sheet reaching the month through the document's
// commits, and the sheet's contents that the grid, the printout and `tempex show`
// share.

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "app/document.h"
#include "app/monthsheet.h"
#include "platform/settings.h"
#include "platform/ui.h"
#include "support/monthedit.h"
#include "support/scriptedreview.h"
#include "support/tempsettings.h"

namespace {

using app::CTempex_ZUNKDoc;
using app::MonthSheet;
using model::CHour;
using namespace app::sheet;

// Each test gets a fresh document and scripted services. The members are built in the order they
// are declared, so the temporary settings exist before the document, and the review host gets `ui`
// before `doc` takes both.
class CommitTest : public ::testing::Test {
 protected:
  // PATH points into the temporary folder, so month files the document names stay there. April
  // 2024 has 30 days, so the sheet's last day row shows no day, which the two row-31 tests rely
  // on.
  void SetUp() override {
    platform::WriteSetting(platform::StringSetting::PATH, settings.Path());
    doc.NewMonth(2024, 4);  // 30 days; 1 April 2024 is a Monday
  }

  // The texts of day d's stamp columns as a full refill shows them.
  std::array<QString, 6> ShownStamps(int d) const {
    // Built with HINT_ALL, the sheet is a full refill: it shows what the month stores, not what
    // was typed. Here d is the zero-based index that SetDayStamps and Month()[d] take, so d = 3 is
    // row FIRST_DAY_ROW + 3, 4 April.
    const MonthSheet sheet(doc.Month(), app::HINT_ALL);
    std::array<QString, 6> texts;
    for (int i = 0; i < 6; ++i) texts[i] = sheet.Text(FIRST_DAY_ROW + d, COL_STAMP_FIRST + i);
    return texts;
  }

  // Member order matters: `review` holds `ui`, and `doc` holds both, so neither may be declared
  // above what it refers to.
  testing_support::TempSettings settings;
  platform::ScriptedUi ui;
  reviewtest::ScriptedReviewHost review{ui};
  CTempex_ZUNKDoc doc{ui, review};
};

TEST_F(CommitTest, typed_stamps) {
  // `typed` goes into the call and `rewritten` is what the call leaves in the same array. `errors`
  // flags refused columns, `stored` is the day's stamp count afterwards, `lunch` is
  // m_bLunchDeclared, and `shownAfterRefill` is what a full refill shows.
  struct Case {
    const char* name;
    std::array<QString, 6> typed;
    std::array<QString, 6> rewritten;
    std::array<bool, 6> errors;
    int stored;
    bool lunch;
    std::array<QString, 6> shownAfterRefill;
  };
  // In the "abc" case, column 1 is refused and keeps its text in `rewritten`, so the user still
  // sees it. The three good stamps are stored (3), and a refill then shows column 1 empty.
  const Case cases[] = {
      {"8.30 becomes 08:30",
       {"8.30", "", "", "", "", ""},
       {"08:30", "", "", "", "", ""},
       {},
       1,
       false,
       {"08:30", "", "", "", "", ""}},
      {"abc is refused, the others stay",
       {"8:00", "abc", "13:00", "17:00", "", ""},
       {"08:00", "abc", "13:00", "17:00", "", ""},
       {false, true},
       3,
       false,
       {"08:00", "", "13:00", "17:00", "", ""}},
      {"a lone exit stays in its column",
       {"", "12:00", "", "", "", ""},
       {"", "12:00", "", "", "", ""},
       {},
       1,
       false,
       {"", "12:00", "", "", "", ""}},
      {"P 13:00 marks the lunch exit",
       {"8:00", "P 13:00", "13:45", "17:00", "", ""},
       {"08:00", "P 13:00", "13:45", "17:00", "", ""},
       {},
       4,
       true,
       {"08:00", "P 13:00", "13:45", "17:00", "", ""}},
      {"a signed time is no stamp",
       {"-8:00", "", "", "", "", ""},
       {"-8:00", "", "", "", "", ""},
       {true},
       0,
       false,
       {"", "", "", "", "", ""}},
  };
  // All cases commit to the same day in turn. Each call replaces the day's stamps: the signed-time
  // case ends with 0 stored after the lunch case left 4.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::array<QString, 6> texts = c.typed;
    std::array<bool, 6> errors{};
    // The spy is made inside the loop, so each case counts only its own signal. Exactly one
    // updateAllViews with HINT_KEEP_TYPED is expected, which lets the grid keep the typed cells
    // instead of refilling them.
    QSignalSpy updates(&doc, &CTempex_ZUNKDoc::updateAllViews);
    doc.SetDayStamps(3, texts, errors);
    EXPECT_EQ(texts, c.rewritten);
    EXPECT_EQ(errors, c.errors);
    EXPECT_EQ(doc.Month()[3].GetSize(), c.stored);
    EXPECT_EQ(doc.Month()[3].m_bLunchDeclared, c.lunch ? 1 : 0);
    EXPECT_EQ(ShownStamps(3), c.shownAfterRefill);
    ASSERT_EQ(updates.size(), 1);
    EXPECT_EQ(updates[0][0].toInt(), app::HINT_KEEP_TYPED);
    // This is checked for every case, including the signed time that is refused outright, since
    // that commit still empties the four stamps the case before left.
    EXPECT_TRUE(doc.IsModified());
  }
}

TEST_F(CommitTest, flexible_time_typed_with_a_star_survives_recomputation) {
  // Stamps are stored on day index 2 first, so Recompute has a day to compute flexible time from.
  // `computed` is the reference a non-manual entry falls back to.
  std::array<QString, 6> stamps{"8:30", "12:00", "13:00", "17:00", "", ""};
  std::array<bool, 6> errors{};
  doc.SetDayStamps(2, stamps, errors);
  const CHour computed = doc.Month()[2].m_elast;

  struct Case {
    const char* typed;
    bool error;
    bool manual;
    QString shown;  // empty: the computed value
  };
  // The cases run in order. A leading "*" (with or without a space) marks the value manual. A
  // plain "1:15" is not manual, so Recompute overwrites it. "abc" is refused after that plain
  // entry, so manual stays unset. An empty text clears the manual mark.
  const Case cases[] = {
      {"* 1:15", false, true, "* 01:15"}, {"1:15", false, false, ""},
      {"abc", true, false, ""},  // refused: nothing changes
      {"*1.05", false, true, "* 01:05"},  {"", false, false, ""},
  };
  for (const auto& c : cases) {
    // SetDayFlexTime returns true when the text is refused, not on success.
    EXPECT_EQ(doc.SetDayFlexTime(c.typed, 2), c.error) << c.typed;
    EXPECT_EQ(doc.Month()[2].m_bElastManual, c.manual ? 1 : 0) << c.typed;
    // Recomputing between the commit and the read is what proves a manual value survives
    // recomputation.
    doc.Recompute();
    const QString shown = MonthSheet(doc.Month(), app::HINT_ALL).Text(FIRST_DAY_ROW + 2, COL_ELAST);
    EXPECT_EQ(shown, c.shown.isEmpty() ? computed.Format() : c.shown) << c.typed;
  }
}

TEST_F(CommitTest, trip_cells) {
  struct Case {
    const char* name;
    std::array<QString, 2> typed;
    std::array<QString, 2> rewritten;
    std::array<bool, 2> errors;
    std::int32_t kind;
  };
  // A trip needs both times. With one cell emptied, the empty one is flagged. With one bad, the
  // bad one is flagged. Either way the first slot's kind becomes GIUST_NONE, which also undoes the
  // whole trip stored by the first case.
  const Case cases[] = {
      {"a whole trip", {"7.30", "18:00"}, {"07:30", "18:00"}, {}, model::GIUST_TRASFERTA_LAB},
      {"both emptied", {"", ""}, {"", ""}, {}, model::GIUST_NONE},
      {"one emptied", {"7:30", ""}, {"07:30", ""}, {false, true}, model::GIUST_NONE},
      {"one bad", {"x", "18:00"}, {"x", "18:00"}, {true, false}, model::GIUST_NONE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::array<QString, 2> texts = c.typed;
    std::array<bool, 2> errors{};
    doc.SetDayTripTimes(1, texts, errors);
    EXPECT_EQ(texts, c.rewritten);
    EXPECT_EQ(errors, c.errors);
    EXPECT_EQ(doc.Month()[1].m_giustKind[0], c.kind);
    // A stored trip shows "KTB" in the first justification column. Without one, both trip cells
    // refill empty even where the text was typed.
    const MonthSheet sheet(doc.Month(), app::HINT_ALL);
    if (c.kind == model::GIUST_NONE) {
      EXPECT_EQ(sheet.Text(FIRST_DAY_ROW + 1, COL_TRIP_IN), "");
      EXPECT_EQ(sheet.Text(FIRST_DAY_ROW + 1, COL_TRIP_OUT), "");
    } else {
      EXPECT_EQ(sheet.Text(FIRST_DAY_ROW + 1, COL_GIUST_FIRST), "KTB");
    }
  }
}

TEST_F(CommitTest, trip_lunch_only_on_a_trip_day) {
  struct Case {
    const char* name;
    bool tripDay;
    const char* typed;
    bool error;
    CHour lunch;
  };
  const Case cases[] = {
      {"T 0:45 without a trip changes nothing", false, "T 0:45", false, CHour()},
      {"T 0:45 on a trip day", true, "T 0:45", false, CHour(45)},
      {"lower-case t", true, "t0.30", false, CHour(30)},
      {"a plain time clears the trip lunch", true, "0:50", false, CHour()},
      {"text is refused", true, "pranzo", true, CHour(12)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Day index 8 is reset before each case, so cases do not carry over. CHour counts minutes: 450
    // is 07:30, 1080 is 18:00 and 12 is a trip lunch of 00:12.
    testing_support::EditMonth(doc, [&](model::CTempex& m) {
      m[8].m_giustKind[0] = c.tripDay ? model::GIUST_TRASFERTA_LAB : model::GIUST_NONE;
      m[8].m_giustTime[0] = {CHour(450), CHour(1080), CHour(12), CHour()};
    });
    EXPECT_EQ(doc.SetDayTripLunch(c.typed, 8), c.error);
    // On a day without a trip, "T 0:45" is not refused (no error), yet the stored lunch stays at
    // 12 minutes.
    if (c.tripDay) {
      EXPECT_EQ(doc.Month()[8].m_giustTime[0][2], c.lunch);
    } else
      EXPECT_EQ(doc.Month()[8].m_giustTime[0][2], CHour(12));
  }
  // No case, not even the refused text, reaches the user as a message box.
  EXPECT_TRUE(ui.Messages().empty());
}

TEST_F(CommitTest, carried_balance_and_overtime) {
  struct Case {
    const char* typed;
    const char* rewritten;
    bool error;
    CHour stored;
  };
  // The two fields parse alike: "-1.30" becomes -01:30, that is -90 minutes, and "2:5" becomes
  // 02:05 = 2·60 + 5 = 125. A refused text is left as typed and unsets the value. An empty text
  // unsets it without an error.
  const Case cases[] = {
      {"-1.30", "-01:30", false, CHour(-90)},
      {"2:5", "02:05", false, CHour(125)},
      {"abc", "abc", true, CHour()},  // the balance becomes unset
      {"", "", false, CHour()},
  };
  for (const auto& c : cases) {
    // Both setters take the text by reference and rewrite it in place, so each gets its own copy
    // of the typed text.
    QString prec = c.typed;
    EXPECT_EQ(doc.SetPreviousBalance(prec), c.error) << c.typed;
    EXPECT_EQ(prec, c.rewritten);
    EXPECT_EQ(doc.Month().m_saldoPrec, c.stored);
    QString overtime = c.typed;
    EXPECT_EQ(doc.SetOvertime(overtime), c.error) << c.typed;
    EXPECT_EQ(overtime, c.rewritten);
    EXPECT_EQ(doc.Month().m_straordinario, c.stored);
  }
}

TEST_F(CommitTest, row_31_of_a_30_day_month_stores_nothing) {
  std::array<QString, 6> texts{"8:00", "12:00", "", "", "", ""};
  std::array<bool, 6> errors{};
  // Index 30 is past the 30 days. The call stores nothing and adds no day, and the text is not
  // rewritten to "08:00".
  doc.SetDayStamps(30, texts, errors);
  EXPECT_EQ(doc.Month().GetSize(), 30);
  EXPECT_EQ(texts[0], "8:00") << "the text is left as typed";
  // SetDayFlexTime reports no error for the missing day, although nothing is stored.
  EXPECT_FALSE(doc.SetDayFlexTime("* 1:00", 30));
  const MonthSheet sheet(doc.Month(), app::HINT_ALL);
  // A full refill writes every listed column of the last day row with empty text, so anything left
  // in that row is cleared.
  for (int col : {COL_LABEL, 1, COL_ELAST, COL_GIUST_FIRST, COL_GIUST_FIRST + 2, COL_SALDO}) {
    EXPECT_TRUE(sheet.At(LAST_DAY_ROW, col).written) << col;
    EXPECT_EQ(sheet.Text(LAST_DAY_ROW, col), "") << col;
  }
}

// Typed into that row through the sheet, a text would stay in its cell as if
// taken, and be missing from the file saved next.
TEST_F(CommitTest, what_is_typed_into_row_31_of_a_30_day_month_leaves_the_cell) {
  // One case for each kind of editable day cell: a stamp, a stamp with the lunch mark, both trip
  // cells, flexible time and the trip lunch.
  const struct {
    int column;
    const char* text;
  } cases[] = {{COL_STAMP_FIRST, "8.30"}, {COL_STAMP_FIRST + 3, "P 13:00"},
               {COL_TRIP_IN, "7:30"},     {COL_TRIP_OUT, "18:00"},
               {COL_ELAST, "7:53"},       {COL_PRANZO, "T 0:45"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.column);
    // CommitSheetCell reads the row's cells through the callback. Only the committed cell holds
    // text here; every other cell reads as an empty QString.
    const auto writes = doc.CommitSheetCell(LAST_DAY_ROW, c.column, [&](int r, int col) {
      return r == LAST_DAY_ROW && col == c.column ? QString::fromLatin1(c.text) : QString();
    });
    // The only write handed back clears the committed cell with a null text. The month keeps 30
    // days, stays unmodified and records no undo step.
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].row, LAST_DAY_ROW);
    EXPECT_EQ(writes[0].column, c.column);
    EXPECT_EQ(writes[0].text, QString());
    EXPECT_EQ(doc.Month().GetSize(), 30);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_FALSE(doc.CanUndo()) << "nothing changed, nothing to undo";
  }
}

// --- The sheet's contents ------------------------------------------------------------

TEST_F(CommitTest, sheet_colours_and_marks) {
  // A copy of the month, edited directly, skips the commits and undo. Compute then sets the
  // balances and m_bValid that the colours below depend on.
  model::CTempex month = doc.Month();
  month[2].m_bHoliday = 1;  // Wednesday 3 April
  month[2].m_giustKind[2] = model::GIUST_FERIE;
  month[6].m_bHoliday = 1;  // Sunday 7 April
  month[6].m_giustKind[2] = model::GIUST_FERIE;
  // Day index 0 (1 April) owes 240 minutes and has no justification, which is why its first
  // justification cell is yellow.
  month[0].m_srvAssenze = CHour(240);  // needs review, no justification
  month[1].m_giustKind[0] = model::GIUST_FERIE;
  month[3].m_giustKind[0] = model::GIUST_TRASFERTA_LAB;
  // The trip starts at 450 minutes (07:30) and has no end, so the trip-out cell is red. The
  // 30-minute trip lunch, with a declared lunch on the same day, shows "T 00:30" on yellow.
  month[3].m_giustTime[0] = {CHour(450), CHour(), CHour(30), CHour()};
  month[3].m_bLunchDeclared = 1;
  // -20 minutes shows as "-00:20" in red text.
  month.m_saldoPrec = CHour(-20);
  month.Compute();

  const MonthSheet sheet(month, app::HINT_ALL);
  // `at` takes the one-based day of the month, unlike month[], which is zero-based.
  auto at = [&](int day, int col) { return sheet.At(FIRST_DAY_ROW + day - 1, col); };
  EXPECT_EQ(sheet.Text(1, COL_LABEL), "Aprile");
  EXPECT_EQ(sheet.Text(2, COL_LABEL), "2024");
  EXPECT_EQ(at(7, COL_LABEL).text, "DOM 07");
  EXPECT_EQ(at(7, COL_LABEL).textColor, app::SHEET_RED_TEXT);
  EXPECT_EQ(at(8, COL_LABEL).textColor, app::SHEET_BLACK);
  EXPECT_EQ(at(3, COL_GIUST_FIRST + 2).text, "FE") << "a weekday holiday";
  EXPECT_EQ(at(7, COL_GIUST_FIRST + 2).text, "F") << "a Sunday holiday shows its slot";
  EXPECT_EQ(at(1, COL_GIUST_FIRST).background, app::SHEET_YELLOW) << "to review, unjustified";
  EXPECT_EQ(at(2, COL_GIUST_FIRST).background, app::SHEET_WHITE);
  EXPECT_EQ(at(4, COL_TRIP_IN).text, "07:30");
  EXPECT_EQ(at(4, COL_TRIP_OUT).background, app::SHEET_RED) << "the trip has no end";
  EXPECT_EQ(at(4, COL_PRANZO).text, "T 00:30");
  EXPECT_EQ(at(4, COL_PRANZO).background, app::SHEET_YELLOW) << "a trip lunch and a declared lunch";
  EXPECT_EQ(month[3].m_bValid, 0);
  // Yellow is expected only when Compute left a balance set for the day; otherwise the cell stays
  // white.
  EXPECT_EQ(at(4, COL_SALDO).background, month[3].m_saldo.IsSet() ? app::SHEET_YELLOW : app::SHEET_WHITE)
      << "an inconsistent day";
  EXPECT_EQ(sheet.At(BALANCE_ROW, COL_SALDO_PREC).text, "-00:20");
  EXPECT_EQ(sheet.At(BALANCE_ROW, COL_SALDO_PREC).textColor, app::SHEET_RED_TEXT);
  // Negative day balances in red.
  for (int d = 1; d <= 30; ++d) {
    // Only days whose computed balance is set and below zero are checked.
    const CHour saldo = month[d - 1].m_saldo;
    if (saldo.IsSet() && saldo.GetMinutes() < 0) {
      EXPECT_EQ(at(d, COL_SALDO).textColor, app::SHEET_RED_TEXT) << d;
    }
  }

  // HINT_KEEP_TYPED leaves day index 3's stamp and trip cells unwritten, so typed text stays in
  // them, while the balance cell is still refilled.
  const MonthSheet kept(month, app::HINT_KEEP_TYPED);
  for (int col : {1, 6, COL_TRIP_IN, COL_TRIP_OUT}) EXPECT_FALSE(kept.At(FIRST_DAY_ROW + 3, col).written) << col;
  EXPECT_TRUE(kept.At(FIRST_DAY_ROW + 3, COL_SALDO).written);
}

}  // namespace
