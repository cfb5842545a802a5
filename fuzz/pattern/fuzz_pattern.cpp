// Compiles a random pattern and searches a random subject with it, as a text and
// as a file: attempting every position, and skipping with the portable and with
// the quickest scanner. Besides crashes and hangs it traps on any disagreement
// between searches that must agree.
//
// Input: one flag byte (bit 0 no-case, bits 1-3 the start, bits 4-7 the file's
// window), the pattern (Latin-1) up to the first 0x01 byte, then the subject
// bytes.

#include "pattern/match.h"
#include "platform/exceptions.h"

#include <fcntl.h>
#include <unistd.h>

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

const std::string& SubjectPath() {
  static const std::string path = [] {
    char name[] = "/tmp/fuzz_pattern_XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) std::abort();
    close(fd);
    return std::string(name);
  }();
  static const bool cleanup = [] {
    std::atexit([] { unlink(SubjectPath().c_str()); });
    return true;
  }();
  (void)cleanup;
  return path;
}

void WriteSubject(const std::uint8_t* data, std::size_t size) {
  // A new file each time: ext4 flushes a file that is truncated and rewritten.
  unlink(SubjectPath().c_str());
  const int fd = open(SubjectPath().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) std::abort();
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = write(fd, data + done, size - done);
    if (n <= 0) std::abort();
    done += static_cast<std::size_t>(n);
  }
  close(fd);
}

struct Outcome {
  int found;
  qint64 end;
  qint64 marks[4];
  int alt;
  bool operator==(const Outcome&) const = default;
};

Outcome Take(const CMatch& m, int found, qint64 end) {
  Outcome o{found, found ? end : -1, {-1, -1, -1, -1}, -1};
  if (found) {
    for (int i = 0; i < 4; ++i) o.marks[i] = m.GetMarkPos(i + 1);
    o.alt = m.GetAlt(1);
  }
  return o;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t flags = data[0];
  ++data;
  --size;
  const auto* sep = static_cast<const std::uint8_t*>(std::memchr(data, 0x01, size));
  const std::size_t patLen = sep ? static_cast<std::size_t>(sep - data) : size;
  const std::uint8_t* subj = sep ? sep + 1 : data + size;
  const std::size_t subjLen = sep ? size - patLen - 1 : 0;

  const QString pattern = QString::fromLatin1(reinterpret_cast<const char*>(data), patLen);
  const QString text = QString::fromLatin1(reinterpret_cast<const char*>(subj), subjLen);
  const int noCase = flags & 1;
  const qsizetype start = (flags >> 1) & 7;

  std::shared_ptr<const pattern::CompiledPattern> compiled;
  try {
    compiled = pattern::Compile(pattern, noCase);
  } catch (const platform::InvalidArgumentException&) {
    return 0;
  }
  if (compiled->GetList().IsEmpty()) return 0;
  CMatch fast(compiled);
  CMatch portable(compiled);
  portable.SetScanner(pattern::scan::Portable());
  CMatch plain(compiled);
  plain.SetSkipping(false);

  auto inText = [&](CMatch& m) {
    qsizetype end = 0;
    const int found = m.Find(text, start, &end);
    return Take(m, found, end);
  };
  const Outcome textOutcome = inText(fast);
  if (!(textOutcome == inText(portable)) || !(textOutcome == inText(plain))) __builtin_trap();
  if (textOutcome.found) {
    (void)fast.GetText(1, text, 2);
    (void)fast.GetGroupText(text);
  }

  WriteSubject(subj, subjLen);
  CByteFile file;
  if (!file.Open(QString::fromLocal8Bit(SubjectPath().c_str()))) std::abort();
  // Small windows put window borders everywhere; the largest keeps the reader's
  // own window, where the vector scans run.
  if ((flags >> 4) != 15) file.SetWindowSize(2 + (flags >> 4));
  auto inFile = [&](CMatch& m) {
    qint64 end = 0;
    const int found = m.FindInFile(file, start, &end);
    return Take(m, found, end);
  };
  const Outcome fileOutcome = inFile(fast);
  if (fileOutcome.found) (void)fast.GetFileText(file, 1, 2);
  if (!(fileOutcome == inFile(portable)) || !(fileOutcome == inFile(plain))) __builtin_trap();
  // Without a NUL the text and the file hold the same characters, and an
  // unanchored search must agree on both.
  const bool anchored = compiled->GetList()[0].m_nType == EXP_CHAR && compiled->GetList()[0].m_bBol;
  if (!anchored && !std::memchr(subj, 0, subjLen) && !(fileOutcome == textOutcome)) __builtin_trap();
  return 0;
}
