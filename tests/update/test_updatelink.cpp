// The pieces of the update that need no server: the link search on the page,
// the download address, the addresses an executable may come from, the error
// text and the progress routine.

#include <gtest/gtest.h>

#include "pattern/match.h"
#include "platform/errortext.h"
#include "platform/lasterror.h"
#include "platform/progress.h"
#include "update/webupdate.h"

namespace {

// One page and what FindUpdateLink must report for it; text is checked even when no link was
// found, so a miss shows which link text was compared.
struct LinkCase {
  const char* name;
  const char16_t* page;
  int found;
  const char16_t* href;  // when found
  const char16_t* text;  // the last link text looked at
};

class FindUpdateLinkTest : public ::testing::TestWithParam<LinkCase> {};

// Lets gtest print the case name instead of a dump of the struct's bytes.
void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

TEST_P(FindUpdateLinkTest, takes_the_first_link_whose_text_is_exactly_UpdatePgm) {
  const LinkCase& c = GetParam();
  CMatch match;
  QString href, text;
  // The count returned is compared as an int with found, which is 0 or 1 in every case.
  EXPECT_EQ(update::FindUpdateLink(match, QString::fromUtf16(c.page), href, text), c.found);
  if (c.found) {
    EXPECT_EQ(href, QString::fromUtf16(c.href));
  }
  EXPECT_EQ(text, QString::fromUtf16(c.text));
}

// Together the cases show the rules: tag and attribute names match in any case, with blanks or
// tabs around the equals sign; tags inside the link text are dropped along with CR and LF; the
// text must equal "UpdatePgm" exactly in case and blanks; &nbsp; becomes a blank; the href comes
// back undecoded, as in b&amp;c; only a double-quoted href as the first attribute counts; and an
// unclosed link leaves the text empty.
INSTANTIATE_TEST_SUITE_P(
    Pages, FindUpdateLinkTest,
    ::testing::Values(
        LinkCase{"plain", u"<a href=\"UpdatePgm\">UpdatePgm</a>", 1, u"UpdatePgm", u"UpdatePgm"},
        LinkCase{"upper_case_tags_and_blanks", u"< A\tHREF = \"dl/UpdatePgm\" >UpdatePgm</A>", 1, u"dl/UpdatePgm",
                 u"UpdatePgm"},
        LinkCase{"bold_across_lines", u"<a href=\"x\">\r\n<b>Update</b>Pgm\n</a>", 1, u"x", u"UpdatePgm"},
        LinkCase{"lower_case_text", u"<a href=\"x\">updatepgm</a>", 0, nullptr, u"updatepgm"},
        LinkCase{"blanks_around_the_word", u"<a href=\"x\"> UpdatePgm</a>", 0, nullptr, u" UpdatePgm"},
        LinkCase{"entity_makes_it_another_word", u"<a href=\"x\">Update&nbsp;Pgm</a>", 0, nullptr, u"Update Pgm"},
        // &amp; goes last, so "&amp;lt;" is "&lt;", not "<"
        LinkCase{"entities_in_order", u"<a href=\"x\">&amp;lt;&quot;&gt;</a>", 0, nullptr, u"&lt;\">"},
        LinkCase{"second_link", u"<a href=\"a\">Notes</a> <a href=\"b&amp;c\">UpdatePgm</a>", 1, u"b&amp;c",
                 u"UpdatePgm"},
        LinkCase{"unclosed_link", u"<a href=\"x\">UpdatePgm", 0, nullptr, u""},
        LinkCase{"single_quotes_are_no_link", u"<a href='x'>UpdatePgm</a>", 0, nullptr, u""},
        LinkCase{"attribute_before_href_is_no_link", u"<a class=\"k\" href=\"x\">UpdatePgm</a>", 0, nullptr, u""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DownloadAddress, replaces_the_last_part_of_the_page_address_by_the_href) {
  EXPECT_EQ(update::DownloadAddress("https://h/a/update.htm", "UpdatePgm"), "https://h/a/UpdatePgm");
  // An href beginning with a slash is still appended after the page's last slash, which gives the
  // double slash.
  EXPECT_EQ(update::DownloadAddress("https://h/a/update.htm", "/b/UpdatePgm"), "https://h/a//b/UpdatePgm");
  EXPECT_EQ(update::DownloadAddress("https://h/a/", "UpdatePgm"), "https://h/a/UpdatePgm");
  // With no slash in the page address, the href alone is the result.
  EXPECT_EQ(update::DownloadAddress("update.htm", "UpdatePgm"), "UpdatePgm");
}

// Accepted here are https in any letter case, plain http to any 127.x.y.z address, localhost and
// [::1], with or without a port.
TEST(TrustedDownloadAddress, only_https_or_loopback) {
  // No traffic: the address is only read.
  for (const char* yes :
       {"https://example.invalid/UpdatePgm", "HTTPS://example.invalid:8443/x", "http://127.0.0.1:8080/UpdatePgm",
        "http://127.1.2.3/x", "http://localhost/x", "http://[::1]:99/x"})
    EXPECT_TRUE(update::IsTrustedDownloadAddress(yes)) << yes;
  for (const char* no : {"http://example.invalid/UpdatePgm", "http://128.0.0.1/x", "http://127.0.0.1.example.invalid/x",
                         "http://10.0.0.1/x", "http://[::2]/x", "ftp://127.0.0.1/x", "UpdatePgm",
                         "http://127.0.0.256/x", "http://user@example.invalid/127.0.0.1"})
    EXPECT_FALSE(update::IsTrustedDownloadAddress(no)) << no;
}

TEST(UpdaterArguments, name_version_page_and_folder) {
  // The four arguments are the program name, the dotted version, the page address and the folder,
  // in that order.
  EXPECT_EQ(update::UpdaterArguments({1, 1, 0, 11}, "https://h/update.htm", "/opt/tempex"),
            QStringList({"Tempex_ZUNK", "1.1.0.11", "https://h/update.htm", "/opt/tempex"}));
  EXPECT_EQ(update::RemoveTrailingSeparators("/opt/tempex///"), "/opt/tempex");
  // A lone "/" is kept, so the root folder never becomes an empty string.
  EXPECT_EQ(update::RemoveTrailingSeparators("/"), "/");
}

TEST(FormatLastError, code_and_words) {
  platform::SetLastError(995);
  // " ->" and the code are appended to the prefix, which gives two blanks after "ERROR "; for 995
  // the words from ErrorWords follow on their own line, while 4242 gets the code line alone.
  EXPECT_EQ(update::FormatLastError("Copy x\nERROR "), "Copy x\nERROR  ->995\n" + platform::ErrorWords(995) + "\n");
  platform::SetLastError(4242);
  EXPECT_EQ(update::FormatLastError("P"), "P ->4242\n");
}

// Each call is recorded as text, so the order of range, position and text calls can be compared in
// one list.
class FakeWindow final : public update::IProgressWindow {
 public:
  void SetRange(std::uint32_t upper) override { calls << QStringLiteral("range %1").arg(upper); }
  void SetPos(std::uint32_t pos) override { calls << QStringLiteral("pos %1").arg(pos); }
  void SetText(const QString& text) override { calls << text; }
  bool IsAbortSet() const override { return abort; }
  QStringList calls;
  bool abort = false;
};

TEST(ProgressRoutine, drives_the_window_and_answers_its_abort) {
  FakeWindow window;
  update::DownloadProgress data{&window, "/opt/tempex/UpdatePgm"};
  int file = 0;
  // 40970 is ten pieces of 4097 bytes; the stream switch reports the range and position 0 and,
  // because a destination is given, the text.
  EXPECT_EQ(update::ProgressRoutine(40970, 0, 40970, 0, 1, platform::CALLBACK_STREAM_SWITCH, nullptr, &file, &data),
            0u);
  EXPECT_EQ(
      update::ProgressRoutine(40970, 4097, 40970, 4097, 1, platform::CALLBACK_CHUNK_FINISHED, nullptr, &file, &data),
      0u);
  window.abort = true;
  // With abort set, the position 8194 is still reported before the routine answers
  // PROGRESS_CANCEL.
  EXPECT_EQ(
      update::ProgressRoutine(40970, 8194, 40970, 8194, 1, platform::CALLBACK_CHUNK_FINISHED, nullptr, &file, &data),
      std::uint32_t(platform::PROGRESS_CANCEL));
  EXPECT_EQ(window.calls,
            QStringList({"range 40970", "pos 0", "Updating /opt/tempex/UpdatePgm", "pos 4097", "pos 8194"}));
  // Without a destination the text stays as it was.
  window.calls.clear();
  // The destination argument is null here, so only the range and position calls appear.
  update::ProgressRoutine(10, 0, 10, 0, 1, platform::CALLBACK_STREAM_SWITCH, nullptr, nullptr, &data);
  EXPECT_EQ(window.calls, QStringList({"range 10", "pos 0"}));
}

}  // namespace
