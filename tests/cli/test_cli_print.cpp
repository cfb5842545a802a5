// tempex print on month files: the pages written, the questions before printing,
// the PDF never overwritten unasked.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "model/ctempex.h"
#include "model/monthfile.h"
#include "support/formgeometry.h"
#include "support/pdfreader.h"
#include "support/run.h"

namespace {

using testing_support::RunTempex;
using testing_support::TempexRun;

using model::CHour;

// stdin is a closed pipe, never a terminal: the questions are not asked.
TempexRun Tempex(const QStringList& args) { return RunTempex(QStringList{"print"} + args); }

// Builds one day stamped in at 8:00 and out at 16:00; the second ParseStamp argument marks the
// exit. Every day of both months starts from this pair, before any justification is added.
model::CDay Day(int year, int month, int d) {
  model::CDay day(year, month, d);
  model::CTimbratura in, out;
  in.ParseStamp(u"8:00", false);
  out.ParseStamp(u"16:00", true);
  day.Add(in);
  day.Add(out);
  return day;
}

// Sets only the kind and the first of the four times of one justification slot; the other three
// times stay as they were. When no time is given, a default CHour() is stored, as on the 12th.
void Justify(model::CDay& day, int slot, std::int32_t kind, CHour time0 = CHour()) {
  day.m_giustKind[slot] = kind;
  day.m_giustTime[slot][0] = time0;
}

// April 2024, 30 days: a trip on the 5th, a laboratory trip on the 9th with
// 00:45 of lunch, "Permessi da recuperare" on three days (two of 2:00), a
// missing stamp that set the lunch mark on the 15th, and five "Diversi".
model::CTempex April() {
  // The days are indexed from zero: m[4] is the 5th, m[8] the 9th, and so on.
  model::CTempex m;
  m.m_strNome = QStringLiteral("ROSSI MARIO");
  for (int d = 1; d <= 30; ++d) m.Add(Day(2024, 4, d));
  // 90 minutes of trip. Both the statement and the sheet later expect it as "+01:30".
  Justify(m[4], 0, model::GIUST_TRASFERTA, CHour(90));
  m[8].m_giustKind[0] = model::GIUST_TRASFERTA_LAB;
  // The four times of the laboratory trip are 7:30 (450 minutes), 19:00 (1140), 45 minutes of
  // lunch and an empty fourth. Page 3 shows them as 07:30, 19:00 and 00:45.
  m[8].m_giustTime[0] = {CHour(7 * 60 + 30), CHour(19 * 60), CHour(45), CHour()};
  // Two permissions of 120 minutes and one with no time add up to 240 minutes. The statement test
  // expects this as "04:00" beside "1gg".
  Justify(m[9], 0, model::GIUST_PERMESSO_RECUPERO, CHour(120));
  Justify(m[10], 0, model::GIUST_PERMESSO_RECUPERO, CHour(120));
  Justify(m[11], 0, model::GIUST_PERMESSO_RECUPERO);
  Justify(m[14], 0, model::GIUST_TIMBRATURA_MANCANTE);
  // The 15th also gets a second time of 12:30 and the lunch-from-justification mark. The statement
  // shows "Cod30" for that day.
  m[14].m_giustTime[0][1] = CHour(12 * 60 + 30);
  m[14].m_bLunchFromGiust = 1;
  int n = 0;
  // The reasons motivo1..motivo5 follow the day order 16, 17, 18, 22, 23, each with 60 minutes in
  // slot 1. Printing keeps the first four and drops the fifth, which is what raises the question
  // before printing.
  for (int d : {16, 17, 18, 22, 23}) {
    Justify(m[d - 1], 1, model::GIUST_DIVERSI, CHour(60));
    m[d - 1].m_strMotivo = QStringLiteral("motivo%1").arg(++n);
  }
  // Compute runs after every edit, so the derived totals are stored in the file that SetUp saves.
  m.Compute();
  return m;
}

// March 2024, 31 plain days: no trip, nothing to ask.
model::CTempex March() {
  model::CTempex m;
  m.m_strNome = QStringLiteral("ROSSI MARIO");
  // With no justification at all, nothing asks a question, so March prints without --yes.
  for (int d = 1; d <= 31; ++d) m.Add(Day(2024, 3, d));
  m.Compute();
  return m;
}

class CliPrintTest : public ::testing::Test {
 protected:
  // Both month files are written again for every test into this test's own temporary folder. An
  // ASSERT here stops the test if a save fails.
  void SetUp() override {
    ASSERT_EQ(model::SaveMonthFile(Path("2024_04.tpx"), April()), model::MonthFileResult::Ok);
    ASSERT_EQ(model::SaveMonthFile(Path("2024_03.tpx"), March()), model::MonthFileResult::Ok);
  }
  // Every path lives in m_dir, so each PDF a test writes goes away with the fixture.
  QString Path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }

  QTemporaryDir m_dir;
};

TEST_F(CliPrintTest, five_diversi_stop_a_script_unless_it_says_yes) {
  // Without --yes, and with stdin not a terminal, the question is written to standard error and
  // taken as a no. The run exits with 1 and writes no PDF.
  const TempexRun refused = Tempex({Path("2024_04.tpx"), "--pdf", Path("april.pdf")});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_TRUE(
      refused.err.contains(QStringLiteral("Troppi giustificativi DIVERSI\nper quelli in eccesso non\n"
                                          "comparirà la motivzione sulla distinta\ncontinuare la stampa?")))
      << refused.err.toStdString();
  EXPECT_FALSE(QFile::exists(Path("april.pdf")));

  // With --yes the print goes on, to three pages: April has a trip, while March, without one, gets
  // two.
  const TempexRun yes = Tempex({Path("2024_04.tpx"), "--pdf", Path("april.pdf"), "--yes"});
  ASSERT_EQ(yes.exitCode, 0) << yes.err.toStdString();
  const PdfContents pdf = ReadPdf(Path("april.pdf"));
  ASSERT_EQ(pdf.pages, 3);
  // Each of the four kept reasons appears exactly once on page 2.
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(pdf.Find(2, QStringLiteral("motivo%1").arg(i)).size(), 1u) << i;
  EXPECT_TRUE(pdf.Find(2, QStringLiteral("motivo5")).empty());
}

TEST_F(CliPrintTest, statement_and_trip_claim_from_the_document) {
  ASSERT_EQ(Tempex({Path("2024_04.tpx"), "--pdf", Path("april.pdf"), "--yes"}).exitCode, 0);
  const PdfContents pdf = ReadPdf(Path("april.pdf"));
  ASSERT_EQ(pdf.pages, 3);
  // The page size is checked in millimetres with half a millimetre of slack: A4, 210 by 297.
  EXPECT_NEAR(pdf.pageSizes[0].width(), 210, 0.5);
  EXPECT_NEAR(pdf.pageSizes[0].height(), 297, 0.5);
  EXPECT_EQ(WordsIn(pdf, 2, StatementCell(4, 2)), QStringList({"X", "+01:30"}));
  // Statement rows start at 57.9 mm and are 4.7 mm high. Row 8, from 95.5 to 100.2, is the 9th,
  // and this column holds the trip's lunch.
  EXPECT_EQ(WordsIn(pdf, 2, Ltrb(154.6, 57.9 + 4.7 * 8, 163.8, 57.9 + 4.7 * 9)), QStringList({"00:45"}));
  EXPECT_EQ(WordsIn(pdf, 2, StatementCell(14, 8)), QStringList({"Cod30"}));
  // The totals band runs from 203.6 to 210.1. Its fifth column spans 82.6 to 97.0 mm (25 + 14.4 ×
  // 4 to 25 + 14.4 × 5).
  EXPECT_EQ(WordsIn(pdf, 2, Ltrb(25 + 14.4 * 4, 203.6, 25 + 14.4 * 5, 210.1)), QStringList({"04:00", "1gg"}));
  // The row for a 31st spans 198.9 to 203.6. April has 30 days, so the whole width of that row
  // holds only the number.
  EXPECT_EQ(WordsIn(pdf, 2, Ltrb(16, 57.9 + 4.7 * 30, 194.6, 57.9 + 4.7 * 31)), QStringList({"31"}));
  EXPECT_EQ(WordsIn(pdf, 1, SheetCell(31, 0)), QStringList({"31"}));
  // April 1 2024 fell on a Monday, so the first sheet cell reads LUN 1.
  EXPECT_EQ(WordsIn(pdf, 1, SheetCell(1, 0)), QStringList({"LUN", "1"}));
  EXPECT_EQ(WordsIn(pdf, 1, SheetCell(5, 16)), QStringList({"T", "+01:30"}));
  // Rows on page 3 start at 91 + 5 × day mm: the 9th spans 136 to 141. Its first three words are
  // the day, the start and the end.
  const double y9 = 91 + 5 * 9;
  EXPECT_EQ(WordsIn(pdf, 3, Ltrb(17, y9, 112, y9 + 5)).mid(0, 3), QStringList({"9", "07:30", "19:00"}));
  EXPECT_EQ(WordsIn(pdf, 3, Ltrb(92, 251, 112, 256)), QStringList({"20"}));
}

TEST_F(CliPrintTest, month_without_trip_has_two_pages_and_pdf_is_kept_unless_forced) {
  ASSERT_EQ(Tempex({Path("2024_03.tpx"), "--pdf", Path("march.pdf")}).exitCode, 0);
  EXPECT_EQ(ReadPdf(Path("march.pdf")).pages, 2);

  // The old PDF is removed first, so the file then holds exactly "mine" and the refusal can be
  // checked byte for byte.
  QFile::remove(Path("march.pdf"));
  QFile keep(Path("march.pdf"));
  ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
  keep.write("mine");
  keep.close();
  // An existing file is refused with exit 1 and a hint at --force, and its bytes are left as they
  // were.
  const TempexRun refused = Tempex({Path("2024_03.tpx"), "--pdf", Path("march.pdf")});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_TRUE(refused.err.contains("--force")) << refused.err.toStdString();
  ASSERT_TRUE(keep.open(QIODevice::ReadOnly));
  EXPECT_EQ(keep.readAll(), QByteArray("mine"));
  keep.close();

  // With --force the same run replaces the file with the two-page PDF.
  EXPECT_EQ(Tempex({Path("2024_03.tpx"), "--pdf", Path("march.pdf"), "--force"}).exitCode, 0);
  EXPECT_EQ(ReadPdf(Path("march.pdf")).pages, 2);
}

TEST_F(CliPrintTest, failures_write_nothing) {
  struct Case {
    QStringList args;
    int exitCode;
    const char* says;
  };
  // An empty "says" makes contains() always true, so the missing-file case checks only the exit
  // code. Usage errors exit with 2, the other failures with 1. No case may leave out.pdf behind.
  const Case cases[] = {
      {{Path("missing.tpx"), "--pdf", Path("out.pdf")}, 1, ""},
      {{Path("2024_03.tpx"), "--printer", "NO_SUCH_PRINTER"}, 1, "no printer named 'NO_SUCH_PRINTER'"},
      {{Path("2024_03.tpx"), "--printer", "P", "--pdf", Path("out.pdf")}, 2, "exclude each other"},
      {{"--pdf", Path("out.pdf")}, 2, "expected one FILE"},
  };
  for (const Case& c : cases) {
    const TempexRun run = Tempex(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.args.join(' ').toStdString();
    EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.says))) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(Path("out.pdf")));
  }
}

}  // namespace
