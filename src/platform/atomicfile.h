#pragma once

#include <QByteArrayView>
#include <QString>
#include <cstdint>

// A file that is written whole or not at all. The bytes go to a temporary file
// beside the target; every write, the sync and the close are checked, and only a
// complete file is renamed over the target. Any failure leaves the old file as it
// was and removes the temporary file (unless the owner asks to keep it).
//
// QSaveFile is not enough here: its commit() renames a file whose buffered
// writes failed at close (a full disk then empties the user's file).
namespace platform {

enum class FileAccess {
  Shared,   // the old file's permissions, or 0666 less the umask for a new file
  Private,  // 0600: the file holds personal data
};

class AtomicFile {
 public:
  // The temporary file is made beside the target as its name, ".tmp-" and six
  // letters; temporaryPrefix names another place and start of name (the six
  // letters still follow), for a file that is kept rather than committed.
  explicit AtomicFile(QString path, FileAccess access = FileAccess::Shared, QString temporaryPrefix = {});
  ~AtomicFile();  // discards what was not committed
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Makes the temporary file; false with the reason kept.
  bool Open();
  // Writes all bytes or fails; after a failure every later call fails too.
  bool Write(QByteArrayView bytes);
  // Syncs, closes and renames the temporary file to the target. replace false
  // refuses to replace an existing target (EEXIST), also against a racing writer.
  bool Commit(bool replace = true);
  // Removes the temporary file now.
  void Discard();
  // Syncs and closes the temporary file and leaves it on disk, for the user to
  // look at or for a later RenameInto; its name is TemporaryPath(). A failed sync
  // or close leaves it there too, with the reason kept.
  bool Keep();

  const QString& Path() const { return m_path; }
  const QString& TemporaryPath() const { return m_tempPath; }
  // errno of the first failure (0: none); ErrorString() in words, ErrorCode() as
  // a last-error code.
  int Errno() const { return m_errno; }
  QString ErrorString() const;
  std::uint32_t ErrorCode() const;

 private:
  bool Fail(int error);
  bool CloseFd();

  QString m_path;
  QString m_tempPath;
  QString m_tempPrefix;
  FileAccess m_access;
  int m_fd = -1;
  int m_errno = 0;
  bool m_kept = false;
};

// Puts a finished temporary file in place: over an existing target when replace
// is set, otherwise only where no file of that name exists. 0, or the errno.
int RenameInto(const QString& from, const QString& to, bool replace);

// Writes bytes to path through an AtomicFile. error (optional) receives the
// reason in words ("No space left on device") when it fails.
bool WriteFileAtomically(const QString& path, QByteArrayView bytes, QString* error = nullptr,
                         FileAccess access = FileAccess::Shared);

}  // namespace platform
