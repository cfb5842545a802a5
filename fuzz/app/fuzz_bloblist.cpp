// Arbitrary bytes as the SETTING value, the protected password list: the list
// must load within its bounds, keep exactly the whole entries before a cut and
// save back to the bytes it read; finding a password in it must leave the answer
// alone unless a blob matched; and a password sealed after whatever it holds
// must be found again, through a save and a load, up to its first NUL.
//
// The data-protection key is a fixed one of this target's, in a private folder
// made for the run (XDG_DATA_HOME), so that corpus entries holding blobs sealed
// under it reach the code behind the authentication check. No corpus blob is
// sealed with the description kFresh.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <QByteArray>
#include <QString>

#include "app/bloblist.h"

namespace {

// 0x00, 0x01, ... 0x1f: the key the corpus blobs were sealed with.
constexpr std::size_t kKeyBytes = 32;
constexpr char16_t kName[] = u"ROSSI MARIO";
constexpr char16_t kFresh[] = u"fuzz \u00e8 \U0001F511";

std::string& DataHome() {
  static std::string path;
  return path;
}

void RemoveDataHome() {
  const std::string& home = DataHome();
  ::unlink((home + "/Tempex_ZUNK/protect.key").c_str());
  ::rmdir((home + "/Tempex_ZUNK").c_str());
  ::rmdir(home.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* tmp = std::getenv("TMPDIR");
  std::string home = std::string(tmp != nullptr && *tmp == '/' ? tmp : "/tmp") + "/fuzz_bloblist_XXXXXX";
  if (::mkdtemp(home.data()) == nullptr) std::abort();
  DataHome() = home;
  std::atexit(RemoveDataHome);
  if (::setenv("XDG_DATA_HOME", home.c_str(), 1) != 0) std::abort();
  if (::mkdir((home + "/Tempex_ZUNK").c_str(), 0700) != 0) std::abort();
  const int fd = ::open((home + "/Tempex_ZUNK/protect.key").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) std::abort();
  unsigned char key[kKeyBytes];
  for (std::size_t i = 0; i < kKeyBytes; ++i) key[i] = static_cast<unsigned char>(i);
  if (::write(fd, key, sizeof key) != static_cast<ssize_t>(sizeof key)) std::abort();
  ::close(fd);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  CBlobList list;
  const bool whole = LoadBlobs(list, bytes);

  // What was kept is the input's own entries from the first on; a whole list
  // saves back to the bytes it was read from, less anything after its last entry.
  QByteArray saved;
  if (!SaveBlobs(list, saved) || saved.size() < 4) __builtin_trap();
  if (bytes.size() < 4) {
    if (whole || list.GetCount() != 0) __builtin_trap();
  } else if (saved.sliced(4) != bytes.mid(4, saved.size() - 4)) {
    __builtin_trap();
  }
  if (whole && saved != bytes.left(saved.size())) __builtin_trap();

  const QString unchanged = QStringLiteral("unchanged");
  QString out = unchanged;
  const qsizetype found = FindSecret(list, QString::fromUtf16(kName), out);
  if (found >= list.GetCount() || (found < 0 && out != unchanged)) __builtin_trap();

  // The password: the input's last bytes as UTF-16LE, NULs and lone surrogates
  // included.
  const std::size_t units = std::min<std::size_t>(size / 2, 16);
  const std::uint8_t* from = data + size - 2 * units;
  QString text(static_cast<qsizetype>(units), Qt::Uninitialized);
  for (std::size_t i = 0; i < units; ++i)
    text[static_cast<qsizetype>(i)] = QChar(char16_t(from[2 * i] | (from[2 * i + 1] << 8)));
  const QString expected = text.left(text.indexOf(QChar(0)));
  const QString fresh = QString::fromUtf16(kFresh);
  const qsizetype at = ProtectSecret(list, text, fresh);
  if (at < 0) std::abort();  // no key: the run's folder is gone
  if (at != list.GetCount() - 1) __builtin_trap();
  QByteArray again;
  CBlobList back;
  if (!SaveBlobs(list, again) || !LoadBlobs(back, again) || back.GetCount() != list.GetCount()) __builtin_trap();
  QString secret;
  if (FindSecret(back, fresh, secret) != at || secret != expected) __builtin_trap();
  return 0;
}
