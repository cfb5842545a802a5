// The update from page to started updater, against the demo server's update
// page over loopback, with the real HTTP client and the demo updater script.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <atomic>

#include "platform/errortext.h"
#include "platform/lasterror.h"
#include "platform/settings.h"
#include "platform/ui.h"
#include "support/tempsettings.h"
#include "support/updatepeer.h"
#include "update/webupdate.h"

using platform::StringSetting;
using update::UpdateOutcome;
using updatetest::WaitForRecord;

namespace {

// The progress window of a test: keeps what it was told and asks to abort once
// the download has moved, when told to.
class RecordingWindow final : public update::IProgressWindow {
 public:
  void SetRange(std::uint32_t upper) override { ranges.push_back(upper); }
  void SetPos(std::uint32_t pos) override {
    positions.push_back(pos);
    // Abort is raised at the first position above zero, so the first piece the download reports
    // ends it.
    if (abortOnProgress && pos > 0) abort = true;
  }
  void SetText(const QString& t) override { texts << t; }
  bool IsAbortSet() const override { return abort; }

  std::vector<std::uint32_t> ranges, positions;
  QStringList texts;
  bool abortOnProgress = false;
  // atomic, so setting the flag and reading it from different threads does not race.
  std::atomic<bool> abort = false;
};

class WebUpdateTest : public ::testing::Test {
 protected:
  // One UpdatePeer, with its key and demo server, serves every test of a suite built on this
  // fixture, so the server starts once per suite and not once per test.
  static void SetUpTestSuite() { s_peer = std::make_unique<updatetest::UpdatePeer>(); }
  static void TearDownTestSuite() { s_peer.reset(); }

  void SetUp() override {
    ASSERT_GT(s_peer->Server().Port(), 0) << "the demo server did not start";
    // The reset clears the server's request log, so Paths lists only the requests of this test.
    ASSERT_TRUE(s_peer->Reset());
    ASSERT_TRUE(platform::WriteSetting(StringSetting::UpdatePublicKey, s_peer->PublicKey()));
    ASSERT_TRUE(platform::WriteSetting(StringSetting::HTML_UpdatePage, Page("plain")));
    ASSERT_TRUE(platform::WriteSetting(StringSetting::InstallDir, Folder()));
    // An empty tempex_zunk file in the folder lets the stored InstallDir be used without asking;
    // the cancelled-choice test removes it to force the folder prompt.
    QFile program(Folder() + "/tempex_zunk");
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
  }

  static QString Page(const QString& variant) { return s_peer->Url("/update/" + variant + "/update.htm"); }
  QString Folder() const { return m_install.path(); }
  QString Updater() const { return Folder() + "/UpdatePgm"; }

  // Each run builds a new UpdateJob on the fixture's UI, window and version, so a test may change
  // m_version or the settings before calling it.
  UpdateOutcome Run() {
    update::UpdateJob job(m_ui);
    job.window = &m_window;
    job.version = m_version;
    return update::WebUpdate(job);
  }

  QStringList Messages() const {
    QStringList out;
    for (const auto& m : m_ui.Messages()) {
      // Every message must be shown with the error icon; only the texts are returned for
      // comparison.
      EXPECT_EQ(m.icon, platform::MsgIcon::Error) << m.text.toStdString();
      out << m.text;
    }
    return out;
  }

  // A signed updater of an earlier update, already in the folder.
  void PlaceOldUpdater(const update::SecretKey& key) {
    // The extra last line makes this updater differ from the published one, so a test can tell
    // which of the two is in the folder.
    m_old = updatetest::DemoUpdater() + "# an earlier update\n";
    ASSERT_TRUE(updatetest::WriteSigned(Updater(), m_old, key));
  }
  QByteArray UpdaterBytes() const {
    QFile f(Updater());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // Nothing but what the update may leave: no half-written download.
  QStringList FolderEntries() const {
    // Hidden files are listed too and sorted by name, so a download left half-written under any
    // name would show up here.
    return QDir(Folder()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
  }

  testing_support::TempSettings m_settings;
  QTemporaryDir m_install;
  platform::ScriptedUi m_ui;
  RecordingWindow m_window;
  update::VersionInfo m_version = update::GetOwnVersion();
  QByteArray m_old;
  static inline std::unique_ptr<updatetest::UpdatePeer> s_peer;
};

TEST_F(WebUpdateTest, downloads_the_signed_updater_and_starts_it_with_four_arguments) {
  m_version = {1, 1, 0, 11};
  ASSERT_EQ(Run(), UpdateOutcome::Started) << Messages().join('|').toStdString();
  EXPECT_EQ(WaitForRecord(Folder()), QStringList({"Tempex_ZUNK", "1.1.0.11", Page("plain"), Folder()}));
  EXPECT_TRUE(Messages().isEmpty());
  EXPECT_EQ(UpdaterBytes(), s_peer->Published());
  EXPECT_TRUE(QFileInfo(Updater()).isExecutable());
  EXPECT_EQ(QFileInfo(Updater() + ".sig").size(), 64);
  // The page is fetched first, then the updater, then its signature, and nothing else.
  EXPECT_EQ(s_peer->Paths(),
            QStringList({"/update/plain/update.htm", "/update/plain/UpdatePgm", "/update/plain/UpdatePgm.sig"}));
  // UpdatePgm.args is written by the demo updater when it runs; no other file is left beside the
  // program.
  EXPECT_EQ(FolderEntries(), QStringList({"UpdatePgm", "UpdatePgm.args", "UpdatePgm.sig", "tempex_zunk"}));
  // The bar ran over the download and named the updater being written.
  ASSERT_FALSE(m_window.positions.empty());
  // Both the last position and the last range equal the published file's byte count, so the bar
  // reached the end of the download.
  EXPECT_EQ(m_window.positions.back(), std::uint32_t(s_peer->Published().size()));
  EXPECT_EQ(m_window.ranges.back(), std::uint32_t(s_peer->Published().size()));
  // The text is set exactly once, naming the updater's path in the folder.
  EXPECT_EQ(m_window.texts, QStringList{"Updating " + Updater()});
}

TEST_F(WebUpdateTest, the_stored_folder_loses_its_trailing_separators) {
  // With "//" appended to the stored folder, the fourth argument must still be the folder without
  // it.
  ASSERT_TRUE(platform::WriteSetting(StringSetting::InstallDir, Folder() + "//"));
  ASSERT_EQ(Run(), UpdateOutcome::Started) << Messages().join('|').toStdString();
  const QStringList args = WaitForRecord(Folder());
  ASSERT_EQ(args.size(), 4);
  EXPECT_EQ(args[3], Folder());
}

TEST_F(WebUpdateTest, without_a_link_the_updater_already_in_the_folder_starts) {
  PlaceOldUpdater(s_peer->Key());
  ASSERT_TRUE(platform::WriteSetting(StringSetting::HTML_UpdatePage, Page("nolink")));
  ASSERT_EQ(Run(), UpdateOutcome::Started) << Messages().join('|').toStdString();
  EXPECT_EQ(WaitForRecord(Folder()).value(0), "Tempex_ZUNK");
  // Only the page is requested; the old updater, signed with the same key, runs unchanged.
  EXPECT_EQ(s_peer->Paths(), QStringList{"/update/nolink/update.htm"});
  EXPECT_EQ(UpdaterBytes(), m_old);
}

// Which link the page's markup leads to, and from where it is fetched.
struct LinkCase {
  const char* variant;
  const char* fetched;  // the updater's path on the server; null: nothing fetched
};

// Runs with the fixture's setup, one case per page variant on the demo server.
class WebUpdateLinkTest : public WebUpdateTest, public ::testing::WithParamInterface<LinkCase> {};

void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.variant; }

TEST_P(WebUpdateLinkTest, fetches_the_link_labelled_UpdatePgm) {
  const LinkCase& c = GetParam();
  ASSERT_TRUE(platform::WriteSetting(StringSetting::HTML_UpdatePage, Page(c.variant)));
  const UpdateOutcome outcome = Run();
  const QStringList paths = s_peer->Paths();
  if (c.fetched) {
    EXPECT_EQ(outcome, UpdateOutcome::Started) << Messages().join('|').toStdString();
    // Three requests, the page, the updater and its signature; the second shows where the link
    // led.
    ASSERT_EQ(paths.size(), 3);
    EXPECT_EQ(paths[1], c.fetched);
    EXPECT_EQ(WaitForRecord(Folder()).size(), 4);
  } else {
    // No link and no updater of an earlier update: nothing to start.
    EXPECT_EQ(outcome, UpdateOutcome::Failed);
    EXPECT_EQ(paths.size(), 1);
    // The message lists the command line: the updater path, the program name, the version, the
    // page unquoted and the folder in double quotes, then the reason on its own line.
    EXPECT_EQ(Messages(), QStringList{"Error to run:\n" + Updater() + " Tempex_ZUNK " +
                                      update::UpdaterArguments(m_version, {}, {})[1] + ' ' + Page(c.variant) + " \"" +
                                      Folder() + "\"\n" +
                                      "The update page links no UpdatePgm, and no earlier update left one in the "
                                      "folder.\n"});
  }
}

// "lower" links only a lower-case text, so nothing is found; "absolute" shows the page's folder
// put before an href that already begins with a slash.
INSTANTIATE_TEST_SUITE_P(Pages, WebUpdateLinkTest,
                         ::testing::Values(LinkCase{"plain", "/update/plain/UpdatePgm"},
                                           // after a lower-case link and one with blanks around the word
                                           LinkCase{"bold", "/update/bold/UpdatePgm"}, LinkCase{"lower", nullptr},
                                           // an absolute href is still appended to the page's folder
                                           LinkCase{"absolute", "/update/absolute//update/absolute/UpdatePgm"}),
                         [](const auto& info) { return std::string(info.param.variant); });

TEST_F(WebUpdateTest, abort_during_the_download_keeps_the_old_updater) {
  PlaceOldUpdater(s_peer->Key());
  // The /fault/... prefix in the path makes the demo server send the files in 4097-byte pieces.
  const QString page = s_peer->Url("/fault/slow=200,piece=4097/update/plain/update.htm");
  ASSERT_TRUE(platform::WriteSetting(StringSetting::HTML_UpdatePage, page));
  // The window asks to abort at the first progress report above zero, during the download.
  m_window.abortOnProgress = true;
  EXPECT_EQ(Run(), UpdateOutcome::Failed);
  const QString address = s_peer->Url("/fault/slow=200,piece=4097/update/plain/UpdatePgm");
  // The message names the download address with the fault prefix still in it, and code 995.
  EXPECT_EQ(Messages(), QStringList{"Copy " + address + "\nERROR  ->995\n" + platform::ErrorWords(995) + "\n"});
  EXPECT_EQ(UpdaterBytes(), m_old);
  // No part of the aborted download is left, and the old updater and its signature stay as they
  // were.
  EXPECT_EQ(FolderEntries(), QStringList({"UpdatePgm", "UpdatePgm.sig", "tempex_zunk"}));
}

TEST_F(WebUpdateTest, a_download_answered_404_starts_nothing) {
  PlaceOldUpdater(s_peer->Key());
  // Only the updater's path is answered 404; the page is still served, so the failure comes from
  // the download.
  ASSERT_TRUE(s_peer->Arm("status=404&path=/update/plain/UpdatePgm"));
  EXPECT_EQ(Run(), UpdateOutcome::Failed);
  EXPECT_EQ(Messages(), QStringList{"Copy " + s_peer->Url("/update/plain/UpdatePgm") + "\nERROR  ->2\n" +
                                    platform::ErrorWords(2) + "\n"});
  EXPECT_EQ(UpdaterBytes(), m_old);
  // 300 ms gives an updater that had been started time to write its record; none may appear.
  EXPECT_TRUE(WaitForRecord(Folder(), std::chrono::milliseconds(300)).isEmpty());
}

TEST_F(WebUpdateTest, an_unread_page_ends_the_update) {
  PlaceOldUpdater(s_peer->Key());
  for (const char* path : {"/status/500", "/update/plain/missing.htm"}) {
    m_ui.Clear();
    const QString page = s_peer->Url(path);
    ASSERT_TRUE(platform::WriteSetting(StringSetting::HTML_UpdatePage, page));
    EXPECT_EQ(Run(), UpdateOutcome::Failed);
    // The "/status/500" page must report code 12152 and the missing page code 2.
    const std::uint32_t code = QString(path).startsWith("/status") ? 12152 : 2;
    const QStringList messages = Messages();
    ASSERT_EQ(messages.size(), 1);
    // Only the start of the message is compared, up to the line with the code.
    EXPECT_TRUE(messages[0].startsWith("Error Connecting " + page + QString("\nError ->%1\n").arg(code)))
        << messages[0].toStdString();
  }
  EXPECT_TRUE(WaitForRecord(Folder(), std::chrono::milliseconds(300)).isEmpty()) << "nothing starts";
}

// Signatures that must not let an updater run: the demo updater's record stays
// absent and the updater in place (if any) is the old one.
struct SignatureCase {
  const char* name;
  const char* variant;
  bool otherKey;    // UpdatePublicKey is another key than the one that signed
  bool oldInPlace;  // a validly signed updater of an earlier update is there
  const char* why;  // the message's last line says so
};

class WebUpdateSignatureTest : public WebUpdateTest, public ::testing::WithParamInterface<SignatureCase> {};

void PrintTo(const SignatureCase& c, std::ostream* os) { *os << c.name; }

TEST_P(WebUpdateSignatureTest, never_starts_an_updater_without_a_valid_signature) {
  const SignatureCase& c = GetParam();
  // The old updater goes in first, so a rejected download must be seen to leave it intact.
  if (c.oldInPlace) PlaceOldUpdater(s_peer->Key());
  ASSERT_TRUE(platform::WriteSetting(StringSetting::HTML_UpdatePage, Page(c.variant)));
  if (c.otherKey) {
    update::SecretKey other;
    update::GenerateKeyPair(other);
    // A fresh, unrelated key replaces the stored public key, so no signature from the server's key
    // can hold.
    ASSERT_TRUE(platform::WriteSetting(StringSetting::UpdatePublicKey, updatetest::Base64(other.Public())));
  }
  EXPECT_EQ(Run(), UpdateOutcome::Failed);
  const QStringList messages = Messages();
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].startsWith("Error to run:\n" + Updater() + " Tempex_ZUNK ")) << messages[0].toStdString();
  // The message ends with a newline, so the last section is empty and section -2 is its last line
  // of text.
  EXPECT_TRUE(messages[0].section('\n', -2, -2).contains(QString::fromUtf8(c.why))) << messages[0].toStdString();
  EXPECT_TRUE(WaitForRecord(Folder(), std::chrono::milliseconds(300)).isEmpty());
  // Without an old updater, m_old is empty and UpdaterBytes returns empty for a missing file, so
  // one check covers both cases.
  EXPECT_EQ(UpdaterBytes(), m_old);
  QStringList expected = {"tempex_zunk"};
  if (c.oldInPlace) expected = {"UpdatePgm", "UpdatePgm.sig", "tempex_zunk"};
  EXPECT_EQ(FolderEntries(), expected);
}

// "nosig" serves no signature and "badsig" a wrong one; the last case has no link, so the old
// updater is checked under the other key and fails.
INSTANTIATE_TEST_SUITE_P(
    Signatures, WebUpdateSignatureTest,
    ::testing::Values(SignatureCase{"unsigned", "nosig", false, false, "UpdatePgm.sig could not be fetched: "},
                      SignatureCase{"badly_signed", "badsig", false, false,
                                    "UpdatePgm.sig does not hold for the updater under the "
                                    "UpdatePublicKey setting."},
                      SignatureCase{"badly_signed_over_an_old_one", "badsig", false, true,
                                    "UpdatePgm.sig does not hold"},
                      SignatureCase{"another_key", "plain", true, false, "UpdatePgm.sig does not hold"},
                      SignatureCase{"old_one_under_another_key", "nolink", true, true, "UpdatePgm.sig does not hold"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WebUpdateTest, an_updater_in_the_folder_without_its_signature_does_not_start) {
  PlaceOldUpdater(s_peer->Key());
  // The updater stays in place, and only its signature is removed.
  ASSERT_TRUE(QFile::remove(Updater() + ".sig"));
  ASSERT_TRUE(platform::WriteSetting(StringSetting::HTML_UpdatePage, Page("nolink")));
  EXPECT_EQ(Run(), UpdateOutcome::Failed);
  ASSERT_EQ(Messages().size(), 1);
  EXPECT_TRUE(Messages()[0].endsWith("\nThe updater's signature " + Updater() + ".sig is missing.\n"))
      << Messages()[0].toStdString();
  EXPECT_TRUE(WaitForRecord(Folder(), std::chrono::milliseconds(300)).isEmpty());
}

TEST_F(WebUpdateTest, asks_for_the_folder_when_the_stored_one_lacks_the_program) {
  // The stored folder is emptied, and QueuePath gives the scripted answer to the folder prompt.
  ASSERT_TRUE(platform::WriteSetting(StringSetting::InstallDir, ""));
  m_ui.QueuePath(Folder());
  ASSERT_EQ(Run(), UpdateOutcome::Started) << Messages().join('|').toStdString();
  const auto asked = m_ui.Requests();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].kind, platform::ScriptedUi::Request::Folder);
  EXPECT_EQ(asked[0].title, "Tempex_ZUNK Application folder not found\nPlease Select");
  // The prompt starts in the folder of the running binary, taken from /proc/self/exe with its file
  // name cut off.
  EXPECT_EQ(asked[0].initial, QFileInfo("/proc/self/exe").canonicalFilePath().section('/', 0, -2))
      << "starts in the running program's folder";
  EXPECT_EQ(asked[0].extra, "tempex_zunk");
  // The chosen folder is saved back into InstallDir.
  EXPECT_EQ(platform::GetSetting(StringSetting::InstallDir), Folder());
  EXPECT_EQ(WaitForRecord(Folder()).value(3), Folder());
}

TEST_F(WebUpdateTest, a_cancelled_folder_choice_ends_quietly) {
  // With no path queued, the folder prompt gets no answer, and the update must end before any
  // request reaches the server.
  ASSERT_TRUE(QFile::remove(Folder() + "/tempex_zunk"));
  EXPECT_EQ(Run(), UpdateOutcome::Cancelled);
  EXPECT_EQ(m_ui.Requests().size(), 1u);
  EXPECT_TRUE(Messages().isEmpty());
  EXPECT_TRUE(s_peer->Paths().isEmpty());
}

TEST_F(WebUpdateTest, a_folder_the_user_cannot_write_gets_the_copy_message) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes anywhere; the command-line test covers this as another user";
  // The folder becomes read and execute only for its owner, so writing the download into it fails.
  ASSERT_TRUE(QFile::setPermissions(Folder(), QFile::ReadOwner | QFile::ExeOwner));
  const UpdateOutcome outcome = Run();
  // Write permission is restored before any check, so the QTemporaryDir can still remove the
  // folder even when an expectation fails.
  QFile::setPermissions(Folder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  EXPECT_EQ(outcome, UpdateOutcome::Failed);
  // The failed write reports the download address and code 5.
  EXPECT_EQ(Messages(), QStringList{"Copy " + s_peer->Url("/update/plain/UpdatePgm") + "\nERROR  ->5\n" +
                                    platform::ErrorWords(5) + "\n"});
}

}  // namespace
