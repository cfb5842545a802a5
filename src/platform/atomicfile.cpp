/*
 * Writes a file whole or not at all. Open makes a 0600 temporary file with mkostemp, beside the
 * target or under a given prefix. Write loops until every byte is out, and Commit syncs, closes
 * and renames the file onto the target, then syncs the folder. Fail keeps the first errno in
 * m_errno, and once it is set every later Write or Commit fails. Discard, which the destructor
 * also runs, closes the file and unlinks it unless Keep has marked it kept.
 */
#include "platform/atomicfile.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <cerrno>

#include "platform/errortext.h"

namespace platform {
namespace {

// The process's umask, read where setting it (which races other threads) is not needed.
mode_t CurrentUmask() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (status.open(QIODevice::ReadOnly)) {
    for (int i = 0; i < 64 && !status.atEnd(); ++i) {
      const QByteArray line = status.readLine(256);
      if (line.startsWith("Umask:")) return mode_t(line.mid(6).trimmed().toUInt(nullptr, 8));
    }
  }
  // With no readable Umask line in the first 64 lines, 022 is assumed, so a new shared file gets
  // 0644.
  return 022;
}

// Makes the folder entry of a rename durable as well.
void SyncFolder(const QByteArray& file) {
  const QByteArray dir = QFile::encodeName(QFileInfo(QFile::decodeName(file)).absolutePath());
  const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // The rename has already happened, so a folder that cannot be opened is skipped silently.
  if (fd < 0) return;
  ::fsync(fd);  // some file systems cannot sync a folder; the data is safe already
  ::close(fd);
}

}  // namespace

AtomicFile::AtomicFile(QString path, FileAccess access, QString temporaryPrefix)
    : m_path(std::move(path)), m_tempPrefix(std::move(temporaryPrefix)), m_access(access) {}

AtomicFile::~AtomicFile() { Discard(); }

bool AtomicFile::Fail(int error) {
  // Only the first error is kept. An error of 0 becomes EIO, so a failure always leaves m_errno
  // nonzero for later calls to see.
  if (m_errno == 0) m_errno = error ? error : EIO;
  return false;
}

bool AtomicFile::Open() {
  // Opening twice, or after a failure, is refused.
  if (m_fd >= 0 || m_errno) return Fail(EINVAL);
  QByteArray name;
  if (m_tempPrefix.isEmpty()) {
    const QFileInfo target(m_path);
    if (target.isDir()) return Fail(EISDIR);
    // For example "/home/u/a.txt" gives "/home/u/a.txt.tmp-XXXXXX". mkostemp replaces the X's
    // inside name's buffer, so name then holds the real path.
    name = QFile::encodeName(target.absolutePath() + '/' + target.fileName()) + ".tmp-XXXXXX";
  } else {
    name = QFile::encodeName(m_tempPrefix) + "XXXXXX";
  }
  // mkostemp makes the file with mode 0600, so nobody reads it half-written.
  m_fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (m_fd < 0) return Fail(errno);
  m_tempPath = QFile::decodeName(name);
  if (m_access == FileAccess::Shared) {
    struct stat st {};
    const mode_t mode =
        ::stat(QFile::encodeName(m_path).constData(), &st) == 0 ? (st.st_mode & 07777) : (0666 & ~CurrentUmask());
    // On failure the descriptor and m_tempPath stay set, so Discard removes the file.
    if (::fchmod(m_fd, mode) != 0) return Fail(errno);
  }
  return true;
}

bool AtomicFile::Write(QByteArrayView bytes) {
  if (m_fd < 0 || m_errno) return Fail(EBADF);
  const char* data = bytes.data();
  qsizetype left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(m_fd, data, std::size_t(left));
    if (n < 0 && errno == EINTR) continue;
    // A write of zero bytes would loop forever, so it is taken as ENOSPC.
    if (n <= 0) return Fail(n < 0 ? errno : ENOSPC);
    data += n;
    left -= n;
  }
  return true;
}

bool AtomicFile::CloseFd() {
  const int fd = m_fd;
  // m_fd is cleared first, so Discard never closes the descriptor again, even when close fails.
  m_fd = -1;
  // A full disk may only show in the sync or the close (NFS, delayed allocation).
  const bool synced = ::fsync(fd) == 0 || Fail(errno);
  // close runs even after a failed fsync, and Fail keeps the fsync's errno.
  const bool closed = ::close(fd) == 0 || Fail(errno);
  return synced && closed;
}

bool AtomicFile::Commit(bool replace) {
  if (m_fd < 0 || m_errno) {
    Discard();
    return Fail(EBADF);
  }
  if (!CloseFd()) {
    Discard();
    return false;
  }
  if (const int rc = RenameInto(m_tempPath, m_path, replace); rc != 0) {
    Fail(rc);
    Discard();
    return false;
  }
  // Cleared so Discard does not unlink a name that now belongs to the target.
  m_tempPath.clear();
  SyncFolder(QFile::encodeName(m_path));
  return true;
}

void AtomicFile::Discard() {
  if (m_fd >= 0) {
    ::close(m_fd);
    m_fd = -1;
  }
  // A kept file keeps both its disk entry and m_tempPath.
  if (!m_tempPath.isEmpty() && !m_kept) {
    ::unlink(QFile::encodeName(m_tempPath).constData());
    m_tempPath.clear();
  }
}

bool AtomicFile::Keep() {
  if (m_tempPath.isEmpty()) return false;
  m_kept = true;
  // An already closed file counts as kept without another sync.
  return m_fd < 0 || CloseFd();
}

QString AtomicFile::ErrorString() const { return m_errno ? ErrnoWords(m_errno) : QString(); }

std::uint32_t AtomicFile::ErrorCode() const { return ErrorFromErrno(m_errno); }

int RenameInto(const QString& from, const QString& to, bool replace) {
  const QByteArray source = QFile::encodeName(from);
  const QByteArray target = QFile::encodeName(to);
  if (replace) return ::rename(source.constData(), target.constData()) == 0 ? 0 : errno;
  if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0) return 0;
  // EINVAL or ENOSYS means the kernel or file system lacks the flag. Any other errno, such as
  // EEXIST, is final.
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system without the flag: a hard link refuses an existing name as well.
  if (::link(source.constData(), target.constData()) != 0) return errno;
  ::unlink(source.constData());
  // The unlink's result is ignored, since the target already holds the data.
  return 0;
}

bool WriteFileAtomically(const QString& path, QByteArrayView bytes, QString* error, FileAccess access) {
  AtomicFile file(path, access);
  // On any failure the AtomicFile's destructor removes the temporary file.
  if (file.Open() && file.Write(bytes) && file.Commit()) return true;
  if (error) *error = file.ErrorString();
  return false;
}

}  // namespace platform
