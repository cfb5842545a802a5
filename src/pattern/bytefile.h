#pragma once

#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <vector>

// A file open for reading, searched by CMatch::FindInFile. It reads through a
// window of its own (one pread per window, not one per byte) and keeps it across
// searches, so a reader that runs many searches over one page re-reads nothing.
// Like any buffered reader it sees the file as it was when opened: a change made
// by another writer meanwhile shows after Refresh() (which drops the window when
// the size or modification time changed) or after opening the file again.
class CByteFile {
 public:
  CByteFile() = default;
  ~CByteFile();
  CByteFile(const CByteFile&) = delete;
  CByteFile& operator=(const CByteFile&) = delete;
  CByteFile(CByteFile&& other) noexcept;
  CByteFile& operator=(CByteFile&& other) noexcept;

  // Opens path for reading; false (with errno set) when it cannot be opened.
  bool Open(const QString& path);
  void Close();
  bool IsOpen() const { return m_fd >= 0; }

  // The length at the last Refresh (or Open); searches end there.
  qint64 GetLength() const { return m_length; }

  // Takes the file's current length; drops the window when the file changed.
  void Refresh();

  // The byte at pos, or -1 at or beyond the end (or on a read error).
  int ByteAt(qint64 pos) {
    const quint64 off = static_cast<quint64>(pos - m_winStart);
    if (off < static_cast<quint64>(m_winLen)) return m_buf[off];
    return Fill(pos);
  }

  // Bytes from pos to the end of the window holding pos; avail receives their
  // count. Null at or beyond the end.
  const std::uint8_t* Window(qint64 pos, qint64& avail);

  // The bytes held now: first receives the file position of the first, count
  // their number.
  const std::uint8_t* Held(qint64& first, qint64& count) const {
    first = m_winStart;
    count = m_winLen;
    return m_buf.data();
  }

  // Reads up to n bytes from pos into out; the count read (0 at the end or on error).
  qint64 Read(qint64 pos, void* out, qint64 n) const;

  // Window size; small values let tests cross window borders often.
  void SetWindowSize(qint64 bytes);

  // No window at all: every byte looked at, and every byte read back, costs a
  // seek and a one-byte read. What the window saves is measured against this.
  void SetUnbuffered(bool on);

 private:
  int Fill(qint64 pos);

  int m_fd = -1;
  qint64 m_length = 0;
  qint64 m_mtimeNs = 0;
  std::vector<std::uint8_t> m_buf;
  qint64 m_winSize = 256 * 1024;
  qint64 m_winStart = 0;
  qint64 m_winLen = 0;
  bool m_unbuffered = false;
};
