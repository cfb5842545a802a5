/*
 * Tests the month file format: SerializeMonth and DeserializeMonth round trips, the exact byte
 * layout, reading older narrow-string and 32-bit-date forms, refusal of damaged input without
 * touching the target month, file naming, ReadPreviousBalance and whole-file saves under SIGKILL.
 * RichMonth builds one month that sets every stored field, and several tests reuse its bytes.
 * Offsets are derived from the layout the exact-bytes test pins down: an 8-byte header with a type
 * word and a version word, 36 bytes of nine 4-byte values, the name, then the day count.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

#include "model/ctempex.h"
#include "model/monthfile.h"
#include "platform/ui.h"
#include "support/daybuilder.h"

using namespace daytest;
using namespace model;

namespace {

// Lets expected bytes be written as hex text next to the layout they stand for.
QByteArray Hex(const char* hex) { return QByteArray::fromHex(hex); }

// A month that uses every stored field: unset values, every justification kind,
// lunch and trip flags, a typed flexible time, a reason.
CTempex RichMonth() {
  CTempex m;
  // The name mixes a character outside Latin-1 with one inside it, so both must survive the round
  // trip.
  m.m_strNome = QString::fromUtf8("D\u2019AMICO NICCOL\u00d2");
  m.Add(DayBuilder(kMon).Stamps({In(u"8:00"), Out(u"P12:30"), In(u"13:00"), Out(u"17:00")}).LunchDeclared().Build());
  m.Add(DayBuilder(kTue).Trip(T(u"7:00"), T(u"15:00"), T(u"0:30")).Build());
  m.Add(DayBuilder(kWed).Stamps({In(u"9:00")}).Giust(1, GIUST_DIVERSI, {T(u"1:00")}).Build());
  CDay fri = DayBuilder(kFri).Giust(2, GIUST_FESTIVO).Holiday().Build();
  fri.m_strMotivo = "visita medica";
  // The chained assignment sets all three flags to 1 in one statement.
  fri.m_bServerError = fri.m_bServerJustified = fri.m_bLunchFromGiust = 1;
  fri.m_srvAssenze = CHour(240);
  // A negative server time, so a signed value must round trip.
  fri.m_srvPresenza = CHour(-15);
  fri.m_elast = CHour(75);
  fri.m_bElastManual = 1;
  fri.Add(CTimbratura());  // an invalid stamp: no time, flags 0
  m.Add(fri);
  // GIUST_KINDS extra days, one per kind, each on 2026-11-(k+1); the modulo spreads the kinds over
  // every slot and time position, so each index is written with a value.
  for (int k = 0; k < GIUST_KINDS; ++k) {
    CDay d(2026, 11, k + 1);
    d.m_giustKind[k % GIUST_SLOTS] = k;
    d.m_giustTime[k % GIUST_SLOTS][k % GIUST_TIMES] = CHour(k * 7);
    m.Add(d);
  }
  m.m_saldoPrec = CHour(-30);
  m.m_straordinario = CHour(120);
  // Compute fills the derived fields before the month is returned; previous_balance later reads
  // m_saldoSucc back from the saved file.
  m.Compute();
  return m;
}

}  // namespace

TEST(month_file, round_trip_is_bit_for_bit) {
  // The empty month is checked too, so a file with no name and no days must also round trip.
  const CTempex months[] = {RichMonth(), CTempex()};
  for (const CTempex& original : months) {
    const QByteArray bytes = SerializeMonth(original);
    platform::ScriptedUi ui;
    CTempex loaded;
    ASSERT_EQ(DeserializeMonth(bytes, loaded, ui), MonthFileResult::Ok);
    // Writing the loaded month again must give the same bytes, so nothing is lost or normalised on
    // load.
    EXPECT_EQ(SerializeMonth(loaded), bytes);
    // A good file must load without showing any message.
    EXPECT_TRUE(ui.Messages().empty());
    ASSERT_EQ(loaded.GetSize(), original.GetSize());
    for (qsizetype i = 0; i < loaded.GetSize(); ++i) {
      ASSERT_EQ(loaded[i].GetSize(), original[i].GetSize());
      for (qsizetype s = 0; s < loaded[i].GetSize(); ++s) {
        // Stamps are compared field by field as well, so a mismatch points at the stamp rather
        // than only at the bytes.
        EXPECT_EQ(loaded[i][s].GetFlags(), original[i][s].GetFlags());
        EXPECT_EQ(loaded[i][s].GetMinutes(), original[i][s].GetMinutes());
      }
    }
  }
}

TEST(month_file, exact_bytes_of_a_small_month) {
  CTempex m;
  m.m_saldoPrec = CHour(90);
  CDay day;
  day.m_date = 1237460400;
  day.m_giustKind = {GIUST_TRASFERTA_LAB, GIUST_NONE, GIUST_FESTIVO};
  day.m_giustTime[0][0] = CHour(420);
  day.m_bValid = 1;
  day.m_bElastManual = 0;
  CTimbratura lunchExit;
  lunchExit.SetMinutes(750);
  lunchExit.SetFlags(0x80000003);
  day.Add(lunchExit);
  m.Add(day);
  // The marker written for an unset value.
  const QByteArray none = Hex("00000080");
  QByteArray want =
      Hex("73364667"
          "00000001");
  // Nine 4-byte header values; only the seventh (i == 6) is set, m_saldoPrec = 90 = 0x5a, written
  // low byte first.
  for (int i = 0; i < 9; ++i) want += i == 6 ? Hex("5a000000") : none;
  // An empty name is the marker with length 0, followed by the day count 1.
  want += Hex("fffeff00") + Hex("01000000");
  want += Hex("a4010000");  // slot 0 time 0 = 7:00
  // The other 11 of the 12 justification times are unset.
  for (int i = 1; i < 12; ++i) want += none;
  for (int i = 0; i < 12; ++i) want += none;  // server times, computed values
  want += Hex("fffeff00") + Hex("00000000");  // reason, server error
  // The date is written after its own marker word; 1237460400 is 0x49C225B0, stored low byte first
  // in 8 bytes.
  want +=
      Hex("0a000080"
          "b025c24900000000");  // date
  want +=
      Hex("00000000"
          "00000000"
          "00000000"
          "00000000"
          "01000000"
          "00000000");  // ... m_bValid, m_bElastManual
  // The three kinds as stored: GIUST_TRASFERTA_LAB is 4, GIUST_NONE 0 and GIUST_FESTIVO 12.
  want +=
      Hex("04000000"
          "00000000"
          "0c000000");  // kinds
  // Stamp count 1, then flags 0x80000003 and only then minutes 750 = 0x2ee; the file order is the
  // reverse of the setter calls above.
  want +=
      Hex("01000000"
          "03000080"
          "ee020000");  // one stamp: flags, then time
  EXPECT_EQ(SerializeMonth(m), want);

  // A 300-character name is too long for the one-byte length, so the byte ff is followed by a
  // 2-byte length, 0x012c = 300.
  CTempex named;
  named.m_strNome = QString(300, QChar('A'));
  const QByteArray bytes = SerializeMonth(named);
  EXPECT_EQ(bytes.mid(8 + 36, 6), Hex("fffeffff2c01"));
  // 654 bytes: header 8, values 36, marker and length 6, 300 UTF-16 characters 600, day count 4.
  EXPECT_EQ(bytes.size(), 8 + 36 + 6 + 600 + 4);
}

TEST(month_file, reads_the_older_forms) {
  // The same one-day month written with a narrow name and reason and a 32-bit date.
  CTempex m;
  m.m_strNome = QString::fromUtf8("NICCOL\u00d2");
  CDay day;
  day.m_date = 1237460400;
  day.m_strMotivo = "ok";
  m.Add(day);
  QByteArray modern = SerializeMonth(m);
  QByteArray old = modern;
  // In the old form the name is one length byte and then one byte per character; Ò fits in one
  // byte as 0xd2.
  old.replace(Hex("fffeff07") + QByteArray("N\0I\0C\0C\0O\0L\0\xd2\0", 14), Hex("07") + "NICCOL\xd2");
  old.replace(Hex("fffeff02") + QByteArray("o\0k\0", 4), Hex("02") + "ok");
  old.replace(Hex("0a000080"
                  "b025c24900000000"),
              Hex("b025c249"));
  // The old form is shorter by 10 for the name (18 - 8), 5 for the reason (8 - 3) and 8 for the
  // date (12 - 4).
  ASSERT_EQ(old.size(), modern.size() - 10 - 5 - 8);  // name, reason, date
  platform::ScriptedUi ui;
  CTempex loaded;
  ASSERT_EQ(DeserializeMonth(old, loaded, ui), MonthFileResult::Ok);
  // A month read from the old form is written back in the modern form.
  EXPECT_EQ(SerializeMonth(loaded), modern);
}

TEST(month_file, damaged_files_leave_the_month_unchanged) {
  const QByteArray good = SerializeMonth(RichMonth());
  CTempex current;
  current.m_strNome = "CURRENT";
  current.Add(CDay(2026, 12, 1));
  const QByteArray before = SerializeMonth(current);

  // Each attempt loads into a fresh copy of current, so a half-read month from one case cannot
  // carry into the next.
  auto expectRejected = [&](const QByteArray& bytes, MonthFileResult want, const std::string& what) {
    platform::ScriptedUi ui;
    CTempex month = current;
    EXPECT_EQ(DeserializeMonth(bytes, month, ui), want) << what;
    // A refused file must leave the month byte for byte as it was before the call.
    EXPECT_EQ(SerializeMonth(month), before) << what;
    const auto asked = ui.Messages();
    // Only WrongType shows a message, exactly one Error box with this text; Damaged reports
    // silently.
    if (want == MonthFileResult::WrongType) {
      ASSERT_EQ(asked.size(), 1u) << what;
      EXPECT_EQ(asked[0].text, "Invalid File type or Invalid File version");
      EXPECT_EQ(asked[0].icon, platform::MsgIcon::Error);
    } else {
      EXPECT_TRUE(asked.empty()) << what;
    }
  };

  // Cut at every byte: each field of the record, and inside each.
  for (qsizetype cut = 8; cut < good.size(); ++cut)
    expectRejected(good.left(cut), MonthFileResult::Damaged, "cut at " + std::to_string(cut));
  // A header cut short is Damaged, not WrongType, even though the type word is incomplete.
  for (qsizetype cut = 0; cut < 8; ++cut)
    expectRejected(good.left(cut), MonthFileResult::Damaged, "cut in the words at " + std::to_string(cut));

  QByteArray wrongVersion = good;
  // Byte 7 sits in the version word; byte 0 below sits in the type word.
  wrongVersion[7] = 2;
  expectRejected(wrongVersion, MonthFileResult::WrongType, "version");
  QByteArray wrongType = good;
  wrongType[0] = 'x';
  expectRejected(wrongType, MonthFileResult::WrongType, "type");

  // Counts no data can hold: they must be refused before anything is reserved.
  const qsizetype dayCountAt = 8 + 36 + 4 + 2 * RichMonth().m_strNome.size();
  QByteArray manyDays = good;
  // 32 is more days than any month has; the next two values are the largest positive count and,
  // read as signed, -1.
  manyDays.replace(dayCountAt, 4, Hex("20000000"));  // 32 days
  expectRejected(manyDays, MonthFileResult::Damaged, "32 days");
  manyDays.replace(dayCountAt, 4, Hex("ffffff7f"));
  expectRejected(manyDays, MonthFileResult::Damaged, "2^31 days");
  manyDays.replace(dayCountAt, 4, Hex("ffffffff"));
  expectRejected(manyDays, MonthFileResult::Damaged, "-1 days");

  CTempex oneDay;
  oneDay.Add(CDay(2026, 12, 1));
  QByteArray manyStamps = SerializeMonth(oneDay);
  // A one-day month without stamps ends with that day's stamp count.
  manyStamps.replace(manyStamps.size() - 4, 4, Hex("ffffff1f"));
  expectRejected(manyStamps, MonthFileResult::Damaged, "stamp count");
  QByteArray longName = SerializeMonth(CTempex());
  // A 2-byte length of ffff leads on to a 4-byte length, here 0x7fffffff characters, far beyond
  // the bytes present.
  longName.replace(8 + 36, 4,
                   Hex("fffeffff"
                       "ffff"
                       "ffffff7f"));
  expectRejected(longName, MonthFileResult::Damaged, "name length");
}

TEST(month_file, file_name_in_the_save_folder) {
  // The month is zero-padded to two digits, a trailing slash is not doubled, and an empty folder
  // gives the bare name.
  EXPECT_EQ(MonthFileName("/home/u/tempex", 2009, 3), "/home/u/tempex/2009_03.tpx");
  EXPECT_EQ(MonthFileName("/home/u/tempex/", 2009, 12), "/home/u/tempex/2009_12.tpx");
  EXPECT_EQ(MonthFileName("", 2024, 1), "2024_01.tpx");
}

TEST(month_file, previous_balance) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  CTempex previous = RichMonth();
  const QString path = MonthFileName(dir.path(), 2026, 11);
  // RichMonth stands as the saved previous month, November 2026.
  ASSERT_EQ(SaveMonthFile(path, previous), MonthFileResult::Ok);

  platform::ScriptedUi ui;
  // Seeded with 777 so the test can see that a successful read overwrites it.
  CHour balance(777);
  EXPECT_TRUE(ReadPreviousBalance(path, balance, ui));
  EXPECT_EQ(balance, previous.m_saldoSucc);
  EXPECT_TRUE(ui.Messages().empty());

  struct Bad {
    const char* name;
    QByteArray bytes;  // empty: no file at all
  };
  const Bad bad[] = {
      {"missing", {}},
      {"foreign", QByteArray("MZ\x90\0\3\0\0\0\4\0\0\0", 12)},
      {"cut", SerializeMonth(previous).left(100)},
  };
  for (const auto& b : bad) {
    const QString other = dir.filePath(QString("bad_%1.tpx").arg(b.name));
    // An empty byte array means no file is written, which gives the missing case.
    if (!b.bytes.isEmpty()) {
      QFile f(other);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(b.bytes);
    }
    // Messages are cleared so each bad file must raise its own single Error.
    ui.Clear();
    CHour kept(777);
    EXPECT_FALSE(ReadPreviousBalance(other, kept, ui)) << b.name;
    // A failed read must leave the caller's balance untouched.
    EXPECT_EQ(kept.GetMinutes(), 777) << b.name;
    ASSERT_EQ(ui.Messages().size(), 1u) << b.name;
    EXPECT_EQ(ui.Messages()[0].icon, platform::MsgIcon::Error);
  }
}

// A save killed at any moment leaves either the old file or the new one, whole.
TEST(month_file, save_killed_midway_leaves_a_whole_file) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("2026_12.tpx");
  CTempex oldMonth = RichMonth();
  // 1 << 20 characters at 2 bytes each gives a 2 MB name.
  oldMonth.m_strNome = QString(1 << 20, QChar('O'));  // 2 MB: long enough to be caught midway
  CTempex newMonth = RichMonth();
  newMonth.m_strNome = QString(1 << 20, QChar('N'));
  const QByteArray oldBytes = SerializeMonth(oldMonth);
  const QByteArray newBytes = SerializeMonth(newMonth);
  ASSERT_EQ(SaveMonthFile(path, oldMonth), MonthFileResult::Ok);

  for (int round = 0; round < 12; ++round) {
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
      // The child saves new, old, new, ... until it is killed, so the kill lands in the middle of
      // some save.
      for (int i = 0; i < 1000; ++i) SaveMonthFile(path, i % 2 ? oldMonth : newMonth);
      // _exit leaves the child without running gtest or Qt teardown meant for the parent.
      _exit(0);
    }
    // The delay grows from 2 ms to 35 ms across the rounds, so the kills land at different points
    // of a save.
    usleep(static_cast<useconds_t>(2000 + 3000 * round));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray now = f.readAll();
    // The file must be exactly one whole serialized month, never a mix or a truncated one.
    EXPECT_TRUE(now == oldBytes || now == newBytes) << "round " << round << ": " << now.size() << " bytes";
  }
}
