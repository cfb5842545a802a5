/*
 * Checks ArchiveWriter and ArchiveReader against exact bytes. It covers the length prefix that
 * widens as strings grow, a narrow string form with a one-byte length that is read as code page
 * 1252, and the 64-bit date form next to the older signed 32-bit one. It also checks that damaged
 * input throws ArchiveException instead of reading past the end. Writer and reader are paired, so
 * each written value is read back and the reader must end with nothing remaining.
 */
#include <gtest/gtest.h>

#include "model/archive.h"

using model::ArchiveException;
using model::ArchiveReader;
using model::ArchiveWriter;

namespace {

// Byte expectations are written as hex text so each prefix can be compared byte for byte.
QByteArray Hex(const char* hex) { return QByteArray::fromHex(hex); }

}  // namespace

TEST(archive, string_form_length_escapes) {
  struct Case {
    qsizetype length;
    const char* prefix;  // the bytes before the code units
  };
  // Lengths sit on both sides of each point where the prefix widens: 254 and 255, 0xFFFD and
  // 0xFFFE. 70000 is there because no 16-bit length can hold it.
  const Case cases[] = {
      {0, "fffeff00"},
      {254, "fffefffe"},
      {255, "fffeffffff00"},
      {300, "fffeffff2c01"},
      {0xFFFD, "fffefffffdff"},
      {0xFFFE,
       "fffeffffffff"
       "feff0000"},
      {70000,
       "fffeffffffff"
       "70110100"},
  };
  for (const auto& c : cases) {
    // The character è is one UTF-16 code unit, so the body is exactly two bytes per character, low
    // byte first, as the e800 check shows.
    const QString text(c.length, QChar(u'\u00e8'));
    ArchiveWriter w;
    w.WriteString(text);
    const QByteArray prefix = Hex(c.prefix);
    ASSERT_EQ(w.Bytes().size(), prefix.size() + 2 * c.length) << c.length;
    EXPECT_EQ(w.Bytes().left(prefix.size()), prefix) << c.length;
    if (c.length > 0) {
      EXPECT_EQ(w.Bytes().mid(prefix.size(), 2), Hex("e800"));
    }
    ArchiveReader r(w.Bytes());
    EXPECT_EQ(r.ReadString(), text) << c.length;
    // Nothing remaining shows the reader took the prefix exactly, not a byte more or less.
    EXPECT_EQ(r.Remaining(), 0);
  }
}

TEST(archive, reads_the_narrow_string_form_as_code_page_1252) {
  // Eight narrow bytes are followed at once by another string, so the reader must stop after
  // exactly those eight for the second read to come out as "abc".
  const QByteArray narrow = Hex("08") +
                            QByteArray(
                                "D\x92"
                                "Amico\xE0",
                                8) +
                            Hex("ff0300") + "abc";
  ArchiveReader r(narrow);
  EXPECT_EQ(r.ReadString(), QString::fromUtf8("D\u2019Amico\u00e0"));
  EXPECT_EQ(r.ReadString(), "abc");
}

TEST(archive, date_forms) {
  ArchiveWriter w;
  w.WriteDate(1237460400);  // 2009-03-19 12:00 in Rome
  EXPECT_EQ(w.Bytes(), Hex("0a000080"
                           "b025c24900000000"));
  // After the writer's own form come the older 32-bit form of the same time and a 32-bit value
  // with all bits set, read one after another.
  const QByteArray bytes = w.Bytes() + Hex("b025c249") + Hex("ffffffff");
  ArchiveReader r(bytes);
  EXPECT_EQ(r.ReadDate(), 1237460400);
  EXPECT_EQ(r.ReadDate(), 1237460400) << "older 32-bit form";
  EXPECT_EQ(r.ReadDate(), -1) << "the 32-bit form is signed";
}

TEST(archive, damaged_data_throws_instead_of_reading_past_the_end) {
  const char* damaged[] = {
      "",                // nothing at all
      "fffe",            // tag cut short
      "fffeff05410042",  // 5 code units announced, 2 present
      "fffeffffffff"
      "ffffff7f",    // a 2^31 length with nothing behind it
      "fffefffffe",  // the tag twice
      "0a000080"
      "0102",  // 64-bit date cut short
  };
  // Inputs starting with the date marker are read as a date, all others as a string.
  for (const char* hex : damaged) {
    const QByteArray bytes = Hex(hex);
    ArchiveReader r(bytes);
    EXPECT_THROW(
        {
          if (QByteArray(hex).startsWith("0a"))
            r.ReadDate();
          else
            r.ReadString();
        },
        ArchiveException)
        << hex;
  }
  const QByteArray four = Hex("00000000");
  ArchiveReader counts(four);
  // RequireItems takes a count and a size per item. A count of 1 at 4 bytes fits the four bytes
  // present, 2 would need eight, and a negative count is refused outright.
  EXPECT_NO_THROW(counts.RequireItems(1, 4));
  EXPECT_THROW(counts.RequireItems(2, 4), ArchiveException);
  EXPECT_THROW(counts.RequireItems(-1, 4), ArchiveException);
}
