// The protected password: blobs, the SETTING layout and the key file.

#include <sys/stat.h>

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <optional>
#include <thread>
#include <vector>

#include "app/bloblist.h"
#include "app/password.h"
#include "platform/protect.h"
#include "platform/settings.h"
#include "support/fakekeyring.h"
#include "support/tempsettings.h"

using testing_support::FakeKeyring;
using testing_support::TempSettings;

namespace {

// Four bytes, least significant first: Le32(2) is 02 00 00 00.
QByteArray Le32(std::uint32_t v) {
  QByteArray b;
  for (int i = 0; i < 4; ++i) b.append(char((v >> (8 * i)) & 0xff));
  return b;
}

// Each test gets its own TempSettings, whose data home it can read or change.
class PasswordTest : public ::testing::Test {
 protected:
  TempSettings m_settings;
};

// FindSecret returns the index of the matching blob, or -1. On -1 it leaves out as it was.
TEST_F(PasswordTest, found_again_only_under_the_same_name) {
  CBlobList list;
  ASSERT_EQ(ProtectSecret(list, "p&ss%w\u00f6rd", "ROSSI MARIO"), 0);
  QString out = "unchanged";
  EXPECT_EQ(FindSecret(list, "BIANCHI LUCA", out), -1);
  EXPECT_EQ(FindSecret(list, "rossi mario", out), -1) << "descriptions compare case-sensitively";
  EXPECT_EQ(out, "unchanged");
  EXPECT_EQ(FindSecret(list, "ROSSI MARIO", out), 0);
  EXPECT_EQ(out, "p&ss%w\u00f6rd");
}

// The secret is sealed as UTF-16LE with its terminating zero: "pw" becomes 6 bytes. The
// description is stored with it.
TEST_F(PasswordTest, protects_utf16le_with_the_terminating_zero_under_the_name) {
  CBlobList list;
  ASSERT_EQ(ProtectSecret(list, "pw", "ROSSI MARIO"), 0);
  auto opened = platform::UnprotectData(list.GetAt(0));
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->description, "ROSSI MARIO");
  const QByteArray data(reinterpret_cast<const char*>(opened->data.data()), qsizetype(opened->data.size()));
  EXPECT_EQ(data, QByteArray("p\0w\0\0\0", 6));
  // The sealed blob must not contain those two characters as plain UTF-16.
  EXPECT_FALSE(list.GetAt(0).contains(QByteArray("p\0w\0", 4))) << "the blob holds the text in the clear";
}

// An empty password is still an entry. It is found, and it reads back as empty.
TEST_F(PasswordTest, empty_password_round_trips) {
  CBlobList list;
  ASSERT_EQ(ProtectSecret(list, "", "N"), 0);
  QString out = "x";
  EXPECT_EQ(FindSecret(list, "N", out), 0);
  EXPECT_TRUE(out.isEmpty());
}

// A new data home gives a different key. The second ProtectSecret appends at index 1 instead of
// replacing the entry with the same name, and FindSecret skips index 0, which no longer opens.
TEST_F(PasswordTest, a_blob_from_another_key_is_skipped) {
  CBlobList list;
  ASSERT_EQ(ProtectSecret(list, "theirs", "ROSSI MARIO"), 0);
  QTemporaryDir otherUser;
  m_settings.UseDataHome(otherUser.path());
  ASSERT_EQ(ProtectSecret(list, "mine", "ROSSI MARIO"), 1);
  QString out;
  EXPECT_EQ(FindSecret(list, "ROSSI MARIO", out), 1);
  EXPECT_EQ(out, "mine");
}

// Five damaged copies: one bit flipped at offset 9, in the middle and at the end, then one byte
// cut off, then an empty blob. None may open.
TEST_F(PasswordTest, a_tampered_blob_is_skipped) {
  CBlobList list;
  ASSERT_EQ(ProtectSecret(list, "secret", "ROSSI MARIO"), 0);
  const QByteArray good = list.GetAt(0);
  CBlobList damaged;
  for (qsizetype at : {qsizetype(9), good.size() / 2, good.size() - 1}) {
    QByteArray bad = good;
    bad[at] = char(bad[at] ^ 0x01);
    damaged.Add(bad);
  }
  damaged.Add(good.left(good.size() - 1));
  damaged.Add(QByteArray());
  QString out = "unchanged";
  EXPECT_EQ(FindSecret(damaged, "ROSSI MARIO", out), -1);
  EXPECT_EQ(out, "unchanged");
}

// The key lives in Tempex_ZUNK under the data home. It is 32 bytes, readable and writable by the
// owner only, and the folder is open to the owner only.
TEST_F(PasswordTest, the_key_file_is_private) {
  CBlobList list;
  ASSERT_EQ(ProtectSecret(list, "x", "N"), 0);
  const QString key = platform::ProtectKeyFileName();
  EXPECT_EQ(key, m_settings.DataHome() + "/Tempex_ZUNK/protect.key");
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(key).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, 32);
  ASSERT_EQ(::stat(QFile::encodeName(m_settings.DataHome() + "/Tempex_ZUNK").constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // Exactly one file may remain in the folder once the key is written.
  EXPECT_EQ(QDir(m_settings.DataHome() + "/Tempex_ZUNK").entryList(QDir::Files).size(), 1)
      << "a temporary key file was left behind";
}

TEST_F(PasswordTest, programs_starting_at_once_end_up_with_one_key) {
  // Each thread finds no key and makes one; only the first may be put in place,
  // or the blobs sealed under the others would never open again.
  constexpr int kThreads = 8;
  // A slot stays empty if that thread's ProtectData failed.
  std::vector<std::optional<QByteArray>> blobs(kThreads);
  {
    // The jthreads join when this block ends, so every slot is written before the checks read it.
    std::vector<std::jthread> threads;
    for (int i = 0; i < kThreads; ++i)
      threads.emplace_back([&blobs, i] {
        // Each thread seals its own index, so every blob can be matched to its thread.
        const unsigned char secret[] = {static_cast<unsigned char>(i)};
        blobs[std::size_t(i)] = platform::ProtectData(secret, QStringLiteral("N"));
      });
  }
  for (int i = 0; i < kThreads; ++i) {
    ASSERT_TRUE(blobs[std::size_t(i)]) << i;
    const auto opened = platform::UnprotectData(*blobs[std::size_t(i)]);
    ASSERT_TRUE(opened) << "thread " << i << " sealed under a key that was replaced";
    ASSERT_EQ(opened->data.size(), 1u);
    EXPECT_EQ(opened->data.data()[0], i);
  }
  // Hidden files are listed too, so a temporary key file left behind would also fail this check.
  EXPECT_EQ(QDir(m_settings.DataHome() + "/Tempex_ZUNK").entryList(QDir::Files | QDir::Hidden),
            QStringList{"protect.key"});
}

// After switching to an empty data home, FindSecret finds nothing. Reading must not create a key
// there.
TEST_F(PasswordTest, without_a_key_nothing_unprotects_and_no_key_is_made) {
  CBlobList list;
  ASSERT_EQ(ProtectSecret(list, "x", "N"), 0);
  QTemporaryDir empty;
  m_settings.UseDataHome(empty.path());
  QString out;
  EXPECT_EQ(FindSecret(list, "N", out), -1);
  EXPECT_FALSE(QFile::exists(platform::ProtectKeyFileName()));
}

// Appending one byte makes the key 33 bytes long. ProtectSecret then fails with -1, the list stays
// at one entry, and the file stays at 33 bytes, so the key is not rewritten.
TEST_F(PasswordTest, a_damaged_key_is_neither_used_nor_replaced) {
  CBlobList list;
  ASSERT_EQ(ProtectSecret(list, "x", "N"), 0);
  QFile key(platform::ProtectKeyFileName());
  ASSERT_TRUE(key.open(QIODevice::Append));
  key.write("!");
  key.close();
  EXPECT_EQ(ProtectSecret(list, "y", "N"), -1);
  EXPECT_EQ(list.GetCount(), 1) << "nothing appended after a failure";
  EXPECT_EQ(QFile(platform::ProtectKeyFileName()).size(), 33);
}

// The layout is a 32-bit count, then a 32-bit length and the bytes of each entry. "abc" and an
// empty entry take 4+4+3+4 = 15 bytes.
TEST(blob_list, save_packs_the_setting_layout) {
  CBlobList list;
  list.Add(QByteArray("abc"));
  list.Add(QByteArray());
  QByteArray bytes;
  ASSERT_TRUE(SaveBlobs(list, bytes));
  EXPECT_EQ(bytes, Le32(2) + Le32(3) + "abc" + Le32(0));
  CBlobList back;
  ASSERT_TRUE(LoadBlobs(back, bytes));
  ASSERT_EQ(back.GetCount(), 2);
  EXPECT_EQ(back.GetAt(0), "abc");
  EXPECT_TRUE(back.GetAt(1).isEmpty());
}

struct LoadCase {
  const char* name;
  QByteArray bytes;
  bool ok;
  // The size of the list after LoadBlobs, whether it succeeded or not.
  qsizetype count;
};

class LoadBlobsTest : public ::testing::TestWithParam<LoadCase> {};

void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

// The list starts with "old". count_0 ending at 0 entries shows that LoadBlobs drops what was
// there.
TEST_P(LoadBlobsTest, rebuilds_the_list) {
  CBlobList list;
  list.Add("old");
  EXPECT_EQ(LoadBlobs(list, GetParam().bytes), GetParam().ok);
  EXPECT_EQ(list.GetCount(), GetParam().count);
}

// entry_cut_short reads "xy", then finds 3 bytes where 5 were promised, and keeps 1 entry.
// count_beyond_the_data reads one entry before running out. length_beyond_the_data keeps none.
INSTANTIATE_TEST_SUITE_P(
    blob_list, LoadBlobsTest,
    ::testing::Values(LoadCase{"count_0", Le32(0), true, 0}, LoadCase{"one_entry", Le32(1) + Le32(2) + "xy", true, 1},
                      LoadCase{"empty_value", QByteArray(), false, 0},
                      LoadCase{"entry_cut_short", Le32(2) + Le32(2) + "xy" + Le32(5) + "abc", false, 1},
                      LoadCase{"count_beyond_the_data", Le32(0xffffffff) + Le32(1) + "z", false, 1},
                      LoadCase{"length_beyond_the_data", Le32(1) + Le32(0xfffffff0) + "z", false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// With no keyring answering, the password goes into SETTING. It is found only under the exact name
// it was stored under.
TEST_F(PasswordTest, stored_password_follows_the_name_and_stays_out_of_the_files) {
  const QString password = "Zq7&%unique-pw";
  FakeKeyring none(false);
  ASSERT_EQ(StorePassword(password, "ROSSI MARIO", none), PasswordPlace::ProtectedFile);
  EXPECT_EQ(LoadPassword("ROSSI MARIO", none).text, password);
  EXPECT_EQ(LoadPassword("ROSSI MARIO", none).place, PasswordPlace::ProtectedFile);
  EXPECT_TRUE(LoadPassword("ROSSI MARIA", none).text.isEmpty()) << "a changed NOME reaches no password";

  CBlobList list;
  ASSERT_TRUE(LoadBlobs(list, platform::GetSetting(platform::BinarySetting::SETTING)));
  EXPECT_EQ(list.GetCount(), 1) << "the program writes exactly one entry";

  // Neither the settings file nor the key file may hold the password as UTF-8 or as UTF-16.
  for (const QString& file : {platform::SettingsFileName(), platform::ProtectKeyFileName()}) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
    const QByteArray content = f.readAll();
    EXPECT_FALSE(content.contains(password.toUtf8())) << file.toStdString();
    EXPECT_FALSE(content.contains(QByteArray(reinterpret_cast<const char*>(password.utf16()), password.size() * 2)))
        << file.toStdString();
  }
  // Storing again under the same name must read back the new value.
  ASSERT_EQ(StorePassword("second", "ROSSI MARIO", none), PasswordPlace::ProtectedFile);
  EXPECT_EQ(LoadPassword("ROSSI MARIO", none).text, "second");
}

// Whether the keyring does not answer or answers with nothing, the result is an empty password in
// no place.
TEST_F(PasswordTest, no_setting_gives_an_empty_password) {
  FakeKeyring none(false), empty(true);
  for (FakeKeyring* keyring : {&none, &empty}) {
    const StoredPassword found = LoadPassword("ROSSI MARIO", *keyring);
    EXPECT_TRUE(found.text.isEmpty());
    EXPECT_EQ(found.place, PasswordPlace::None);
  }
}

// A keyring that answers takes the password, and SETTING keeps nothing: one
// password is stored, in one place.
TEST_F(PasswordTest, a_keyring_that_answers_takes_the_password_and_setting_keeps_none) {
  // Storing to a keyring that answers also empties SETTING, which still held "old".
  FakeKeyring none(false);
  ASSERT_EQ(StorePassword("old", "ROSSI MARIO", none), PasswordPlace::ProtectedFile);
  FakeKeyring keyring;
  ASSERT_EQ(StorePassword("new", "ROSSI MARIO", keyring), PasswordPlace::Keyring);
  EXPECT_EQ(keyring.m_entries, (QMap<QString, QString>{{"ROSSI MARIO", "new"}}));
  EXPECT_TRUE(platform::GetSetting(platform::BinarySetting::SETTING).isEmpty());
  const StoredPassword found = LoadPassword("ROSSI MARIO", keyring);
  EXPECT_EQ(found.text, "new");
  EXPECT_EQ(found.place, PasswordPlace::Keyring);
  EXPECT_EQ(LoadPassword("ROSSI MARIA", keyring).place, PasswordPlace::None) << "the keyring's entry follows NOME";
}

// Stored while the keyring was away (a login without a desktop), the password
// in SETTING is the newer one: it is taken before the keyring's.
TEST_F(PasswordTest, the_protected_file_is_taken_before_an_older_keyring_entry) {
  // The second store falls back to SETTING, and the keyring keeps "older". Loading then returns
  // the SETTING value even though the keyring answers again.
  FakeKeyring keyring;
  ASSERT_EQ(StorePassword("older", "ROSSI MARIO", keyring), PasswordPlace::Keyring);
  keyring.m_answers = false;
  ASSERT_EQ(StorePassword("newer", "ROSSI MARIO", keyring), PasswordPlace::ProtectedFile);
  keyring.m_answers = true;
  const StoredPassword found = LoadPassword("ROSSI MARIO", keyring);
  EXPECT_EQ(found.text, "newer");
  EXPECT_EQ(found.place, PasswordPlace::ProtectedFile);
}

// A password left in SETTING moves to the keyring once the server accepted it,
// and only then; one from the keyring, or without a keyring, stays where it is.
TEST_F(PasswordTest, an_accepted_password_moves_from_the_protected_file_to_the_keyring) {
  // PasswordAccepted returns true only when it moved the password. It returns false without a
  // keyring, and false for a password that already came from the keyring.
  FakeKeyring keyring(false);
  ASSERT_EQ(StorePassword("pw", "ROSSI MARIO", keyring), PasswordPlace::ProtectedFile);
  StoredPassword found = LoadPassword("ROSSI MARIO", keyring);
  EXPECT_FALSE(PasswordAccepted(found, "ROSSI MARIO", keyring)) << "no keyring answers";
  EXPECT_FALSE(platform::GetSetting(platform::BinarySetting::SETTING).isEmpty());

  keyring.m_answers = true;
  found = LoadPassword("ROSSI MARIO", keyring);
  ASSERT_EQ(found.place, PasswordPlace::ProtectedFile);
  EXPECT_TRUE(keyring.m_entries.isEmpty()) << "reading moves nothing";
  EXPECT_TRUE(PasswordAccepted(found, "ROSSI MARIO", keyring));
  EXPECT_EQ(keyring.m_entries, (QMap<QString, QString>{{"ROSSI MARIO", "pw"}}));
  EXPECT_TRUE(platform::GetSetting(platform::BinarySetting::SETTING).isEmpty());

  found = LoadPassword("ROSSI MARIO", keyring);
  EXPECT_EQ(found.place, PasswordPlace::Keyring);
  EXPECT_FALSE(PasswordAccepted(found, "ROSSI MARIO", keyring)) << "already there";
}

}  // namespace
