/*
 * Checks the printed forms by running the print job into a PDF of A4 pages with no margins,
 * reading it back, and asserting page counts, page sizes, the millimetre positions of fixed texts
 * and the words found inside given boxes. FormsTest fills its fake fields in SetUp, so every test
 * starts from the same month and may overwrite single fields before calling Print. The tests read
 * page 1 as the turned month sheet, page 2 as the statement and page 3 as the trip claim. The
 * PrintHooks tests drive PreparePrinting with scripted answers and compare the questions it asks
 * with the pages it returns and with the month check's findings.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QPdfWriter>
#include <QTemporaryDir>

#include "app/monthcheck.h"
#include "fakefields.h"
#include "model/ctempex.h"
#include "platform/ui.h"
#include "print/printjob.h"
#include "support/formgeometry.h"
#include "support/monthfiles.h"
#include "support/pdfreader.h"

namespace {

class FormsTest : public ::testing::Test {
 protected:
  // Runs before each test on a fresh fixture, so the fields a test changes sit on top of this
  // month and never reach another test.
  void SetUp() override { FillBusyMonth(m_fields); }

  // The job of pageCount pages as a PDF of A4 pages, read back.
  PdfContents Print(int pageCount) {
    // Every call writes the same path, so after Print returns the file on disk is that job, which
    // job_embeds_only_the_liberation_fonts opens again by name.
    const QString path = m_dir.filePath(QStringLiteral("job.pdf"));
    {
      // The writer lives in its own block so it is destroyed before ReadPdf opens the file.
      QPdfWriter pdf(path);
      pdf.setPageSize(QPageSize(QPageSize::A4));
      // With no margins the printable area and the sheet coincide.
      pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
      pdf.setResolution(600);
      // EXPECT, not ASSERT: an ASSERT can't stand in a function returning a value, so a failed job
      // is still read back and then fails the page checks.
      EXPECT_TRUE(print::PrintPages(pdf, m_fields, pageCount));
    }
    return ReadPdf(path);
  }

  FakeFields m_fields;
  QTemporaryDir m_dir;
};

TEST_F(FormsTest, job_is_portrait_a4_pages) {
  // Both lengths of job, so the third form must also come out as A4.
  for (int pages : {2, 3}) {
    const PdfContents pdf = Print(pages);
    // ASSERT so a short job stops here instead of checking fewer page sizes than asked.
    ASSERT_EQ(pdf.pages, pages);
    for (const QSizeF& size : pdf.pageSizes) {
      // Sizes read back in millimetres; 210 wide by 297 high is A4 held upright.
      EXPECT_NEAR(size.width(), 210, 0.5);
      EXPECT_NEAR(size.height(), 297, 0.5);
    }
  }
}

TEST_F(FormsTest, statement_places_its_fixed_texts_by_their_top_left) {
  const PdfContents pdf = Print(2);
  struct Case {
    const char* word;
    double x, y;
  };
  // Positions are each word box's top-left in millimetres from the top-left of page 2; each word
  // must occur exactly once, so a label printed twice also fails.
  for (const Case c : {Case{"DISTINTA", 99, 5.5}, Case{"KORVELIA", 23.5, 25}, Case{"SEZIONE", 39, 29.5},
                       Case{"cognome", 98, 13}, Case{"mese", 98, 24}}) {
    const auto found = pdf.Find(2, QString::fromLatin1(c.word));
    // ASSERT per case, so found[0] is never read from an empty list; the streamed word names the
    // failing case.
    ASSERT_EQ(found.size(), 1u) << c.word;
    EXPECT_NEAR(found[0].box.left(), c.x, 0.5) << c.word;
    EXPECT_NEAR(found[0].box.top(), c.y, 0.5) << c.word;
  }
  // The expected lists compare in order, so the words must also be read in this order from the
  // box.
  EXPECT_EQ(WordsIn(pdf, 2, Ltrb(97, 15, 194, 25)), QStringList({"ROSSI", "MARIO"}));
  EXPECT_EQ(WordsIn(pdf, 2, Ltrb(16, 37, 25, 57)), QStringList({"GIORNI"}));
  EXPECT_EQ(WordsIn(pdf, 2, Ltrb(114, 223.7, 135, 228.5)), QStringList({"05:00"}));
}

TEST_F(FormsTest, statement_day_rows_and_totals) {
  const PdfContents pdf = Print(2);
  // Two words in one cell, the mark and the signed hours, both inside its box and in this order.
  EXPECT_EQ(WordsIn(pdf, 2, StatementCell(4, 2)), QStringList({"X", "+01:30"}));
  EXPECT_EQ(WordsIn(pdf, 2, StatementCell(11, 2)), QStringList({"10:45"}));
  // The row arithmetic written out: rows start at 57.9 mm and are 4.7 mm tall, so index 11 spans
  // 109.6 to 114.3 mm.
  EXPECT_EQ(WordsIn(pdf, 2, Ltrb(154.6, 57.9 + 4.7 * 11, 163.8, 57.9 + 4.7 * 12)), QStringList({"00:45"}));
  EXPECT_EQ(WordsIn(pdf, 2, StatementCell(21, 8)), QStringList({"Cod30"}));
  // "04:00\n1gg": the hours over the days, both in the total's box.
  const QRectF total = Ltrb(25 + 14.4 * 4, 203.6, 25 + 14.4 * 5, 210.1);
  EXPECT_EQ(WordsIn(pdf, 2, total), QStringList({"04:00", "1gg"}));
  // Index 30 spans 198.9 mm down to 203.6, where the totals row starts, so the last day's number
  // must sit in the last row.
  EXPECT_EQ(WordsIn(pdf, 2, Ltrb(16, 57.9 + 4.7 * 30, 25, 203.6)), QStringList({"31"}));
}

TEST_F(FormsTest, thirty_day_month_prints_row_31_with_its_number_only) {
  m_fields.days = 30;
  // Fills the nine fields from PF_FERIE on at index 30, the row past the last day; any of them
  // printed would show as a stray X in row 31.
  for (int i = 0; i < 9; ++i)
    m_fields.Set(30, app::PrintField(app::PF_FERIE + i), QStringLiteral("X"));  // past the last day: never asked
  // Three pages so the trip claim's row 31 is checked too.
  const PdfContents pdf = Print(3);
  const double y31 = 57.9 + 4.7 * 30;
  // The box runs from the day-number column to 154.6 mm, so any other entry on row 31 would appear
  // as an extra word.
  EXPECT_EQ(WordsIn(pdf, 2, Ltrb(16, y31, 154.6, y31 + 4.7)), QStringList({"31"}));
  EXPECT_EQ(WordsIn(pdf, 1, SheetCell(31, 0)), QStringList({"31"}));
  QStringList rest;
  // All of columns 1 to 19 are collected first, so a failure lists every stray word at once.
  for (int j = 1; j < 20; ++j) rest << WordsIn(pdf, 1, SheetCell(31, j));
  EXPECT_TRUE(rest.isEmpty()) << rest.join(' ').toStdString();
  // Trip rows start at 91 mm and are 5 mm tall: index 31 spans 246 to 251 mm, just above the total
  // box at 251 mm in trip_claim_rows_and_total_kilometres.
  EXPECT_EQ(WordsIn(pdf, 3, Ltrb(17, 91 + 5 * 31, 194, 96 + 5 * 31)), QStringList({"31"}));
}

TEST_F(FormsTest, statement_lists_four_missing_stamps_and_four_diversi) {
  // Five Diversi entries, days 20 to 24 with reasons motivo1 to motivo5, one more than the test
  // name's four.
  for (int i = 0; i < 5; ++i) {
    m_fields.Set(i, app::PF_DIVERSI_DAY, QString::number(20 + i));
    m_fields.Set(i, app::PF_DIVERSI_REASON, QStringLiteral("motivo%1").arg(i + 1));
  }
  // Only index 4, the fifth entry, is set here, and its time must not appear on the statement.
  m_fields.Set(4, app::PF_MISSING_DAY, QStringLiteral("29"));
  m_fields.Set(4, app::PF_MISSING_TIME_FIRST, QStringLiteral("09:59"));
  const PdfContents pdf = Print(2);
  for (int o = 1; o <= 4; ++o) {
    // Row o of the Diversi list spans 4.7 mm from 246.1 + 4.7 * o; for o = 1 that is 250.8 to
    // 255.5 mm, holding day 20.
    const double y = 246.1 + 4.7 * o;
    EXPECT_EQ(WordsIn(pdf, 2, Ltrb(16, y, 25, y + 4.7)), QStringList({QString::number(19 + o)}));
    const auto reason = pdf.Find(2, QStringLiteral("motivo%1").arg(o));
    ASSERT_EQ(reason.size(), 1u);
    EXPECT_NEAR(reason[0].box.left(), 26, 0.3) << "left, 1 mm into the box";
    // 2.35 is half the 4.7 mm row, so the reason is centred vertically in its row.
    EXPECT_NEAR(reason[0].box.center().y(), y + 2.35, 0.5);
  }
  // The fifth reason is dropped from the statement altogether.
  EXPECT_TRUE(pdf.Find(2, QStringLiteral("motivo5")).empty());
  EXPECT_TRUE(pdf.Find(2, QStringLiteral("09:59")).empty());
  // The missing-stamp list's second row, 220.8 to 225.5 mm, holds a time that comes from the
  // fields SetUp filled.
  EXPECT_EQ(WordsIn(pdf, 2, Ltrb(25, 216.1 + 4.7, 39.4, 216.1 + 9.4)), QStringList({"08:00"}));
}

TEST_F(FormsTest, month_sheet_reads_in_its_turned_frame) {
  const PdfContents pdf = Print(2);
  // Cells are addressed in the sheet's own turned frame; this header cell's three words must read
  // in this order.
  EXPECT_EQ(WordsIn(pdf, 1, SheetCell(0, 13)), QStringList({"Delt.", "Trasf.", "KTB"}));
  EXPECT_EQ(WordsIn(pdf, 1, SheetCell(5, 0)), QStringList({"MAR", "5"}));
  EXPECT_EQ(WordsIn(pdf, 1, SheetCell(12, 7)), QStringList({"07:30"}));
  EXPECT_EQ(WordsIn(pdf, 1, SheetCell(12, 12)), QStringList({"T", "00:45"}));
  EXPECT_EQ(WordsIn(pdf, 1, SheetCell(5, 16)), QStringList({"T", "+01:30"}));
  // Rows past the 31 days carry the totals: row 32 has the label in column 8 and the sum beside it
  // in column 9.
  EXPECT_EQ(WordsIn(pdf, 1, SheetCell(32, 8)), QStringList({"Totali"}));
  EXPECT_EQ(WordsIn(pdf, 1, SheetCell(32, 9)), QStringList({"150:12"}));
  EXPECT_EQ(WordsIn(pdf, 1, SheetCell(34, 19)), QStringList({"-02:40"}));
  EXPECT_EQ(WordsIn(pdf, 1, Ltrb(15, 15, 84, 22.6)), QStringList({"Marzo", "2024"}));
  // The legend sits on the bottom of its frame.
  const QStringList legend = WordsIn(pdf, 1, Ltrb(124, 180, 168, 201));
  EXPECT_EQ(legend.first(), QStringLiteral("RC=Riposo"));
  EXPECT_EQ(legend.last(), QStringLiteral("FE=Festivi"));
  // Raising the box's bottom from 201 to 196.5 mm must keep an earlier entry and lose the last
  // one, which pins where the legend ends.
  EXPECT_TRUE(WordsIn(pdf, 1, Ltrb(124, 180, 168, 196.5)).contains(QStringLiteral("DI=Diversi")));
  EXPECT_FALSE(WordsIn(pdf, 1, Ltrb(124, 180, 168, 196.5)).contains(QStringLiteral("FE=Festivi")));
}

TEST_F(FormsTest, trip_claim_rows_and_total_kilometres) {
  const PdfContents pdf = Print(3);
  // Trip row 12 spans 151 to 156 mm.
  const double y12 = 91 + 5 * 12;
  // The row's five values in their column order; the 20 comes back as the total in the box below.
  EXPECT_EQ(WordsIn(pdf, 3, Ltrb(17, y12, 194, y12 + 5)), QStringList({"12", "07:30", "19:00", "10:45", "20"}));
  EXPECT_EQ(WordsIn(pdf, 3, Ltrb(92, 251, 112, 256)), QStringList({"20"}));
  // The name lies over the first blank of the request; poppler reads the blank's
  // line into the words around it.
  EXPECT_TRUE(WordsIn(pdf, 3, Ltrb(44, 41.5, 164, 45.5)).join(' ').contains(QStringLiteral("ROSSI")));
  const auto title = pdf.Find(3, QStringLiteral("TRASFERTE"));
  ASSERT_EQ(title.size(), 1u);
  EXPECT_NEAR(title[0].box.left(), 38, 0.5);
  EXPECT_NEAR(title[0].box.top(), 25, 0.5);
}

// The forms name Arial, MS Sans Serif and Times; whatever other stand-ins the
// machine has (Ghostscript's Nimbus fonts answer to "Times"), the job carries
// only the metric-compatible Liberation fonts, so it looks the same everywhere.
TEST_F(FormsTest, job_embeds_only_the_liberation_fonts) {
  // A full three-page job, so the trip claim's fonts are in the file too.
  ASSERT_EQ(Print(3).pages, 3);
  const QStringList fonts = PdfFontNames(m_dir.filePath(QStringLiteral("job.pdf")));
  ASSERT_FALSE(fonts.isEmpty());
  QStringList families;
  for (const QString& font : fonts) {
    // The part before the first hyphen is the family, so bold and italic faces of one family count
    // once.
    const QString family = font.section(QLatin1Char('-'), 0, 0);
    EXPECT_TRUE(family == QLatin1String("LiberationSans") || family == QLatin1String("LiberationSerif"))
        << font.toStdString();
    if (!families.contains(family)) families << family;
  }
  // Exactly two families: both the sans and the serif face must be used, not merely allowed.
  EXPECT_EQ(families.size(), 2) << fonts.join(' ').toStdString();
}

TEST(PrintHooks, computes_first_then_asks_about_lists_the_statement_cuts) {
  // These texts must match what PreparePrinting shows character for character.
  const QString tooManyStamps = QStringLiteral(
      "Troppe timmbrature mancanti\nquelle in eccesso non compariranno sulla distinta\ncontinuare la stampa?");
  const QString tooManyDiversi = QStringLiteral(
      "Troppi giustificativi DIVERSI\nper quelli in eccesso non\ncomparirà la motivzione sulla distinta\n"
      "continuare la stampa?");
  struct Case {
    int missing, diversi, trips;
    std::vector<int> answers;
    int pages;
    QStringList asked;
  };
  // Per case: counts of missing stamps, Diversi and lab trips, queued answers, expected pages and
  // the questions in order. Four of a kind asks nothing, five asks; a No returns 0, and with both
  // over the limit a first No ends it before the second question. Any trip makes three pages.
  const Case cases[] = {
      {4, 4, 0, {}, 2, {}},
      {0, 0, 1, {}, 3, {}},
      {5, 0, 0, {platform::IDYES}, 2, {tooManyStamps}},
      {5, 0, 0, {platform::IDNO}, 0, {tooManyStamps}},
      {5, 5, 2, {platform::IDNO}, 0, {tooManyStamps}},
      {5, 5, 2, {platform::IDYES, platform::IDNO}, 0, {tooManyStamps, tooManyDiversi}},
      {0, 6, 2, {platform::IDYES}, 3, {tooManyDiversi}},
  };
  for (const Case& c : cases) {
    FakeDocument doc;
    doc.month.m_nGiustDays[model::GIUST_TIMBRATURA_MANCANTE] = c.missing;
    doc.month.m_nGiustDays[model::GIUST_DIVERSI] = c.diversi;
    doc.month.m_nGiustDays[model::GIUST_TRASFERTA_LAB] = c.trips;
    platform::ScriptedUi ui;
    for (int a : c.answers) ui.QueueAnswer(a);
    EXPECT_EQ(print::PreparePrinting(doc, ui), c.pages) << c.missing << '/' << c.diversi;
    // Compute runs exactly once per call, whatever the answers, even when printing is refused.
    EXPECT_EQ(doc.computed, 1);
    QStringList asked;
    for (const auto& m : ui.Messages()) {
      asked << m.text;
      // Every question is an error box with Yes and No.
      EXPECT_EQ(m.icon, platform::MsgIcon::Error);
      EXPECT_EQ(m.buttons, platform::MsgButtons::YesNo);
    }
    EXPECT_EQ(asked, c.asked) << c.missing << '/' << c.diversi;
  }
}

// The questions and the month check read the same counts: a month with its
// justifications in its days, computed, asks exactly where the check finds.
TEST(PrintHooks, ask_exactly_where_the_month_check_finds_too_many) {
  struct Case {
    int timedMissing, untimedMissing, diversi;
  };
  // Only missing stamps carrying a time count toward the question, as the expected count uses
  // timedMissing alone; {4, 3, 0} marks seven days yet asks nothing.
  const Case cases[] = {{4, 3, 0}, {5, 0, 0}, {4, 2, 5}, {0, 0, 4}, {6, 0, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.timedMissing << '/' << c.untimedMissing << '/' << c.diversi);
    FakeDocument doc;
    doc.month = testing_support::MakeMonth(2024, 3, 31, std::nullopt);
    for (int i = 0; i < c.timedMissing + c.untimedMissing; ++i) {
      model::CDay& day = doc.month[i];
      // Missing stamps use slot 1 and Diversi slot 2, so one day can carry both.
      day.m_giustKind[1] = model::GIUST_TIMBRATURA_MANCANTE;
      if (i < c.timedMissing) day.m_giustTime[1][0] = model::CHour(480);
    }
    for (int i = 0; i < c.diversi; ++i) doc.month[i].m_giustKind[2] = model::GIUST_DIVERSI;
    // Compute runs before both readers, so the questions and the check see the same computed
    // month.
    doc.month.Compute();
    platform::ScriptedUi ui;
    print::PreparePrinting(doc, ui);
    QStringList asked;
    for (const auto& m : ui.Messages()) asked << m.text;
    QStringList found;
    for (const app::Finding& f : app::CheckMonth(doc.month)) found << app::FindingKindName(f.kind);
    // Each kind is counted on its own: one question per finding of the matching kind.
    EXPECT_EQ(asked.filter("timmbrature mancanti").size(), found.count("too-many-missing-stamps"));
    EXPECT_EQ(asked.filter("DIVERSI").size(), found.count("too-many-diversi"));
    EXPECT_EQ(asked.size(), (c.timedMissing > 4) + (c.diversi > 4));
  }
}

}  // namespace
