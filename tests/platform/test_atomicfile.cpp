// Files written whole or not at all, and error codes in words.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/atomicfile.h"
#include "platform/errortext.h"
#include "platform/lasterror.h"

namespace {

using platform::AtomicFile;

// A file that cannot be opened reads as empty, so it never equals any non-empty expected content.
QByteArray Read(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs body in a child whose files may not grow past limit bytes; its exit status.
template <typename Body>
int InChildWithFileLimit(rlim_t limit, Body body) {
  // The child ignores SIGXFSZ, so a write past the limit fails with an error instead of killing
  // the process. setrlimit sets both the soft and the hard limit. _exit skips the exit handlers
  // the child inherited from the test process. The parent returns the exit status, or -1 if the
  // child died from a signal.
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit r{limit, limit};
    ::setrlimit(RLIMIT_FSIZE, &r);
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// All three sizes exceed the 50-byte limit, and the old 13-byte content fits under it. The child
// exits with 0 if the write succeeded, 1 if it failed with the EFBIG text, and 2 for any other
// reason, so only 1 passes.
TEST(atomic_file, a_failed_write_leaves_the_old_file_and_no_temporary) {
  QTemporaryDir dir;
  const QString path = dir.filePath("2024_03.tpx");
  ASSERT_TRUE(platform::WriteFileAtomically(path, "the old month"));
  // Small writes are exactly the ones a buffered writer only fails at close.
  for (const qsizetype size : {qsizetype(100), qsizetype(5000), qsizetype(200000)}) {
    const int status = InChildWithFileLimit(50, [&] {
      QString why;
      const bool ok = platform::WriteFileAtomically(path, QByteArray(size, 'x'), &why);
      return ok ? 0 : why == "File too large" ? 1 : 2;
    });
    EXPECT_EQ(status, 1) << size << " bytes";
    EXPECT_EQ(Read(path), "the old month") << size << " bytes";
    // A single entry proves that the failed attempt left no temporary file behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"2024_03.tpx"}) << size << " bytes";
  }
}

// The 0640 that chmod applies must survive the rewrite, while a new file made with
// FileAccess::Private gets 0600.
TEST(atomic_file, commits_whole_files_with_the_permissions_asked) {
  QTemporaryDir dir;
  const QString shared = dir.filePath("month.tpx");
  ASSERT_TRUE(platform::WriteFileAtomically(shared, "one"));
  ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0640), 0);
  ASSERT_TRUE(platform::WriteFileAtomically(shared, "two"));
  EXPECT_EQ(Read(shared), "two");
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(shared).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u) << "the old file's permissions stay";

  const QString page = dir.filePath("page.htm");
  AtomicFile file(page, platform::FileAccess::Private);
  ASSERT_TRUE(file.Open());
  ASSERT_TRUE(file.Write("page"));
  // Commit(false) succeeds here only because page.htm does not exist yet.
  ASSERT_TRUE(file.Commit(false));
  ASSERT_EQ(::stat(QFile::encodeName(page).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // Without replace an existing file is refused and kept.
  AtomicFile again(page);
  ASSERT_TRUE(again.Open());
  ASSERT_TRUE(again.Write("other"));
  EXPECT_FALSE(again.Commit(false));
  EXPECT_EQ(again.Errno(), EEXIST);
  EXPECT_EQ(Read(page), "page");
  // The refused commit left only the two committed files behind, with no temporary.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"month.tpx", "page.htm"}));
}

TEST(atomic_file, keep_leaves_the_temporary_file_and_discard_removes_it) {
  QTemporaryDir dir;
  const QString path = dir.filePath("p.htm");
  QString kept;
  {
    // Keep leaves the written temporary file at TemporaryPath() after the destructor runs, and the
    // target is never created.
    AtomicFile file(path);
    ASSERT_TRUE(file.Open());
    ASSERT_TRUE(file.Write("half"));
    ASSERT_TRUE(file.Keep());
    kept = file.TemporaryPath();
  }
  EXPECT_EQ(Read(kept), "half");
  EXPECT_FALSE(QFile::exists(path));
  {
    // Destroyed without Commit or Keep, so its temporary file is removed, and the kept file is the
    // only file left in the folder.
    AtomicFile file(dir.filePath("q.htm"));
    ASSERT_TRUE(file.Open());
    ASSERT_TRUE(file.Write("gone"));
  }
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);

  // Opening a directory path as the target fails, and ErrorString gives the words without a
  // number.
  AtomicFile folder(dir.path());
  EXPECT_FALSE(folder.Open());
  EXPECT_EQ(folder.ErrorString(), "is a directory");
}

// Known codes read as words followed by "(error N)", and different codes can share the same words.
// An unknown code reads as just "error N", as 4711 shows.
TEST(error_words, codes_read_as_words_with_the_number_kept) {
  struct Case {
    std::uint32_t code;
    const char* text;
  } const cases[] = {
      {12002, "the server did not answer in time (error 12002)"},
      {platform::ERROR_TIMEOUT, "the server did not answer in time (error 1460)"},
      {12029, "connection refused (error 12029)"},
      {platform::WSAECONNREFUSED, "connection refused (error 10061)"},
      {12007, "no such host (error 12007)"},
      {platform::WSAHOST_NOT_FOUND, "no such host (error 11001)"},
      {platform::ERROR_DISK_FULL, "No space left on device (error 112)"},
      {platform::ERROR_ACCESS_DENIED, "Permission denied (error 5)"},
      {platform::ERROR_DIRECTORY, "is a directory (error 267)"},
      {platform::ERROR_BAD_FORMAT, "not a month file (error 11)"},
      {platform::ERROR_NO_UNICODE_TRANSLATION, "the page is not in the server's encoding (Windows-1252) (error 1113)"},
      {12152, "invalid server response (error 12152)"},
      {platform::ERROR_OPERATION_ABORTED, "cancelled (error 995)"},
      {platform::WSAENOTCONN, "the server closed the connection (error 10057)"},
      {4711, "error 4711"},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::DescribeError(c.code), c.text) << c.code;
  EXPECT_EQ(platform::ErrnoWords(ENOSPC), "No space left on device");
  EXPECT_EQ(platform::ErrnoWords(EROFS), "Read-only file system");
  // EDQUOT maps to the same code as a full disk, so a quota failure reads as no space left.
  EXPECT_EQ(platform::ErrorFromErrno(EDQUOT), platform::ERROR_DISK_FULL);
}

}  // namespace
