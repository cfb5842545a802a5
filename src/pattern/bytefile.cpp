/*
 * Reads a file through a POSIX descriptor and serves its bytes from one reusable buffer window.
 * Open and Refresh record the length and modification time. ByteAt and Window use the held bytes
 * until a position falls outside them, and then Fill loads a new window starting a little before
 * that position. Read goes straight to the descriptor with pread. In unbuffered mode every byte
 * costs a seek and a one-byte read, and nothing is kept for reuse. Changing the window size or
 * mode, or a change seen by Refresh, empties the window.
 */
#include "pattern/bytefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

CByteFile::~CByteFile() { Close(); }

// The member initializers run first, so m_fd is -1 and the Close inside the assignment does
// nothing.
CByteFile::CByteFile(CByteFile&& other) noexcept { *this = std::move(other); }

CByteFile& CByteFile::operator=(CByteFile&& other) noexcept {
  if (this != &other) {
    Close();
    // The source is left with fd -1 and an empty window, so its destructor closes nothing.
    m_fd = std::exchange(other.m_fd, -1);
    m_length = std::exchange(other.m_length, 0);
    m_mtimeNs = other.m_mtimeNs;
    m_buf = std::move(other.m_buf);
    m_winSize = other.m_winSize;
    m_winStart = std::exchange(other.m_winStart, 0);
    m_winLen = std::exchange(other.m_winLen, 0);
    m_unbuffered = other.m_unbuffered;
  }
  return *this;
}

bool CByteFile::Open(const QString& path) {
  Close();
  const QByteArray native = path.toLocal8Bit();
  int fd;
  // The open is retried only when a signal interrupts it; any other failure returns false with
  // errno as open set it.
  do {
    fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  m_fd = fd;
  Refresh();
  return true;
}

void CByteFile::Close() {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
  m_length = 0;
  m_winStart = 0;
  m_winLen = 0;
}

void CByteFile::Refresh() {
  struct stat st {};
  if (m_fd < 0 || ::fstat(m_fd, &st) != 0) {
    m_length = 0;
    m_winLen = 0;
    return;
  }
  // Nanoseconds are included so that a same-size rewrite within one second still counts as a
  // change.
  const qint64 mtime = static_cast<qint64>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
  if (st.st_size != m_length || mtime != m_mtimeNs) {
    m_length = st.st_size;
    m_mtimeNs = mtime;
    m_winLen = 0;
  }
}

void CByteFile::SetWindowSize(qint64 bytes) {
  // The size is at least 2; emptying the window makes the next look refill at the new size.
  m_winSize = std::max<qint64>(bytes, 2);
  m_winLen = 0;
}

void CByteFile::SetUnbuffered(bool on) {
  m_unbuffered = on;
  m_winLen = 0;
}

namespace {

// One seek and one read of a single byte; -1 at the end or on an error.
int SeekAndRead(int fd, qint64 pos) {
  std::uint8_t byte = 0;
  if (::lseek(fd, pos, SEEK_SET) != pos) return -1;
  ssize_t got;
  do {
    got = ::read(fd, &byte, 1);
  } while (got < 0 && errno == EINTR);
  return got == 1 ? byte : -1;
}

}  // namespace

qint64 CByteFile::Read(qint64 pos, void* out, qint64 n) const {
  if (m_fd < 0 || pos < 0 || n <= 0) return 0;
  auto* dst = static_cast<char*>(out);
  qint64 done = 0;
  if (m_unbuffered) {
    // This stops at the first byte SeekAndRead cannot give and returns how many came before it.
    for (int c; done < n && (c = SeekAndRead(m_fd, pos + done)) >= 0; ++done) dst[done] = static_cast<char>(c);
    return done;
  }
  while (done < n) {
    // pread leaves the file offset alone; short reads loop, while 0 or an error ends with a
    // partial count.
    const ssize_t got = ::pread(m_fd, dst + done, static_cast<size_t>(n - done), pos + done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += got;
  }
  return done;
}

int CByteFile::Fill(qint64 pos) {
  // The bound is the length from the last Refresh, so bytes appended since then read as -1.
  if (pos < 0 || pos >= m_length) return -1;
  if (m_unbuffered) {
    // The byte is kept where Window can hand it out, but not as a window:
    // m_winLen stays 0, so the next look reads again.
    const int c = SeekAndRead(m_fd, pos);
    if (c >= 0) {
      m_buf.resize(1);
      m_buf[0] = static_cast<std::uint8_t>(c);
    }
    return c;
  }
  // Start a little before pos: a failed attempt restarts one byte after its own
  // start, and the start-of-line test looks one byte back.
  const qint64 back = std::min<qint64>(m_winSize / 8, 4096);
  const qint64 start = std::max<qint64>(0, pos - back);
  const qint64 want = std::min(m_winSize, m_length - start);
  m_buf.resize(static_cast<size_t>(m_winSize));
  m_winStart = start;
  // A short read leaves m_winLen below want, and pos beyond it returns -1.
  m_winLen = Read(start, m_buf.data(), want);
  const quint64 off = static_cast<quint64>(pos - m_winStart);
  return off < static_cast<quint64>(m_winLen) ? m_buf[off] : -1;
}

const std::uint8_t* CByteFile::Window(qint64 pos, qint64& avail) {
  avail = 0;
  if (m_unbuffered) {
    if (Fill(pos) < 0) return nullptr;
    avail = 1;
    return m_buf.data();
  }
  if (ByteAt(pos) < 0) return nullptr;
  const qint64 off = pos - m_winStart;
  // For start 5904, m_winLen 262144 and pos 10000, avail is 258048.
  avail = std::min(m_winLen, m_length - m_winStart) - off;
  return m_buf.data() + off;
}
