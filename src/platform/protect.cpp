/*
 * Seals and opens byte blobs with libsodium's XChaCha20-Poly1305, reached through Sodium(), under
 * a per-user key file. ProtectData loads or makes the key and writes the header, a random nonce
 * and the sealed data. UnprotectData checks the blob's shape, loads an existing key only, and
 * opens the data with the header as authenticated data. A new key is made only when no key file
 * exists, and ProtectKeyProblem explains in words why an existing key file is refused.
 */
#include "protect.h"

#include "atomicfile.h"
#include "littleendian.h"
#include "sodiumapi.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

constexpr char kMagic[4] = {'T', 'P', 'X', 'K'};
constexpr unsigned char kVersion = 1;
constexpr std::size_t kKeyBytes = crypto_aead_xchacha20poly1305_ietf_KEYBYTES;
constexpr std::size_t kNonceBytes = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr std::size_t kTagBytes = crypto_aead_xchacha20poly1305_ietf_ABYTES;
// Blob: magic(4) version(1) descriptionLength(4, LE) description(UTF-8) nonce(24)
// ciphertext with tag. Everything before the nonce is the authenticated header.
constexpr std::size_t kFixedHeader = sizeof kMagic + 1 + 4;

// An absolute XDG_DATA_HOME is used as given; otherwise an absolute HOME, or failing that the
// passwd entry's home, gets "/.local/share" appended. With neither, base stays empty and the
// result is "/.local/share".
QString DataHome() {
  // XDG says a relative XDG_DATA_HOME is to be ignored.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') return QString::fromLocal8Bit(xdg);
  const char* home = std::getenv("HOME");
  QString base;
  if (home && home[0] == '/') {
    base = QString::fromLocal8Bit(home);
  } else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) {
    base = QString::fromLocal8Bit(pw->pw_dir);
  }
  return base + QStringLiteral("/.local/share");
}

QString KeyDir() { return DataHome() + QStringLiteral("/Tempex_ZUNK"); }

// Closes its descriptor on leaving scope, so every early return in ReadKey closes it; copying is
// deleted so it is closed once.
class Fd {
 public:
  explicit Fd(int fd) : m_fd(fd) {}
  ~Fd() {
    if (m_fd >= 0) ::close(m_fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return m_fd; }

 private:
  int m_fd;
};

// Reads exactly n bytes, looping over short reads and retrying reads cut short by a signal; an
// error or end of file before n bytes gives false.
bool ReadExact(int fd, unsigned char* out, std::size_t n) {
  std::size_t done = 0;
  while (done < n) {
    const ssize_t r = ::read(fd, out + done, n - done);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    done += std::size_t(r);
  }
  return true;
}

// missing tells a key that does not exist yet from one that cannot be read; only
// the first may be made anew, or blobs sealed under the old key would be lost.
std::optional<SecretBytes> ReadKey(const QByteArray& path, bool* missing = nullptr) {
  Fd fd(::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (missing) *missing = fd.get() < 0 && errno == ENOENT;
  if (fd.get() < 0) return std::nullopt;
  struct stat st {};
  // O_NOFOLLOW above refuses a symbolic link; here a key is taken only from a regular file of
  // exactly kKeyBytes bytes with no group or other permission bits, so a 0644 file fails, and
  // ProtectKeyProblem says why.
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != off_t(kKeyBytes) || (st.st_mode & 077) != 0)
    return std::nullopt;
  SecretBytes key(kKeyBytes);
  if (!ReadExact(fd.get(), key.data(), key.size())) return std::nullopt;
  return key;
}

// Makes the key in a private temporary file and puts it in place only where no
// key is yet, so that two programs starting at once end up with the same key.
std::optional<SecretBytes> MakeKey(const SodiumApi& sodium, const QByteArray& path) {
  SecretBytes key(kKeyBytes);
  sodium.aead_xchacha20poly1305_ietf_keygen(key.data());
  AtomicFile file(QFile::decodeName(path), FileAccess::Private);
  if (file.Open() && file.Write(QByteArrayView(key.data(), qsizetype(key.size()))) && file.Commit(false)) return key;
  // EEXIST means a key got into place first; reading it gives every starter the same key.
  if (file.Errno() == EEXIST) return ReadKey(path);
  return std::nullopt;
}

std::optional<SecretBytes> LoadKey(const SodiumApi& sodium, bool create) {
  const QString dir = KeyDir();
  const QByteArray path = QFile::encodeName(dir + QStringLiteral("/protect.key"));
  bool missing = false;
  if (auto key = ReadKey(path, &missing)) return key;
  // An unreadable key, as opposed to an absent one, is never replaced, and UnprotectData passes
  // create as false, so unprotecting never makes a key.
  if (!create || !missing) return std::nullopt;
  QDir().mkpath(DataHome());
  // The key folder is made with mode 0700; one that already exists is used as it stands.
  if (::mkdir(QFile::encodeName(dir).constData(), 0700) != 0 && errno != EEXIST) return std::nullopt;
  return MakeKey(sodium, path);
}

}  // namespace

QString ProtectKeyFileName() { return KeyDir() + QStringLiteral("/protect.key"); }

QString ProtectKeyProblem() {
  const QString path = ProtectKeyFileName();
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return {};
  if (!S_ISREG(st.st_mode)) return QStringLiteral("the key file %1 is not a plain file").arg(path);
  if ((st.st_mode & 077) == 0) return {};
  return QStringLiteral("the key file %1 is open to other users (mode %2); make it private with: chmod 600 %1")
      .arg(path)
      .arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'));
}

std::optional<QByteArray> ProtectData(std::span<const unsigned char> data, const QString& description) {
  const SodiumApi* sodium = Sodium();
  if (sodium == nullptr) return std::nullopt;
  const auto key = LoadKey(*sodium, true);
  if (!key) return std::nullopt;
  const QByteArray desc = description.toUtf8();
  QByteArray blob(kMagic, sizeof kMagic);
  blob.append(char(kVersion));
  platform::AppendLe32(blob, std::uint32_t(desc.size()));
  blob.append(desc);
  const qsizetype headerSize = blob.size();
  // Makes room for nonce, ciphertext and tag in one step: a 2-byte description and 3 data bytes
  // give a header of 4+1+4+2 = 11 bytes and a blob of 11+24+3+16 = 54 bytes.
  blob.resize(headerSize + qsizetype(kNonceBytes + data.size() + kTagBytes));
  auto* nonce = reinterpret_cast<unsigned char*>(blob.data()) + headerSize;
  sodium->randombytes_buf(nonce, kNonceBytes);
  unsigned long long sealedSize = 0;
  // The whole header, description included, is the additional data, so a change to any header byte
  // makes decryption fail.
  sodium->aead_xchacha20poly1305_ietf_encrypt(nonce + kNonceBytes, &sealedSize, data.data(), data.size(),
                                              reinterpret_cast<const unsigned char*>(blob.constData()),
                                              std::size_t(headerSize), nullptr, nonce, key->data());
  return blob;
}

std::optional<Unprotected> UnprotectData(const QByteArray& blob) {
  const std::size_t size = std::size_t(blob.size());
  if (size < kFixedHeader || std::memcmp(blob.constData(), kMagic, sizeof kMagic) != 0 ||
      static_cast<unsigned char>(blob[4]) != kVersion)
    return std::nullopt;
  const std::size_t descSize = platform::ReadLe32(blob.constData() + 5);
  // The checks run in this order so neither subtraction can wrap: first the description must fit
  // after the fixed header, then what is left must hold at least a nonce and a tag.
  if (descSize > size - kFixedHeader || size - kFixedHeader - descSize < kNonceBytes + kTagBytes) return std::nullopt;
  const SodiumApi* sodium = Sodium();
  if (sodium == nullptr) return std::nullopt;
  const auto key = LoadKey(*sodium, false);
  if (!key) return std::nullopt;
  const std::size_t headerSize = kFixedHeader + descSize;
  const auto* bytes = reinterpret_cast<const unsigned char*>(blob.constData());
  const unsigned char* nonce = bytes + headerSize;
  const std::size_t sealedSize = size - headerSize - kNonceBytes;
  // sealedSize counts ciphertext and tag, so the plaintext buffer is the tag shorter; a blob with
  // only a nonce and a tag after the header opens to empty data.
  Unprotected out{QString(), SecretBytes(sealedSize - kTagBytes)};
  unsigned long long openedSize = 0;
  if (sodium->aead_xchacha20poly1305_ietf_decrypt(out.data.data(), &openedSize, nullptr, nonce + kNonceBytes,
                                                  sealedSize, bytes, headerSize, nonce, key->data()) != 0)
    return std::nullopt;
  out.description = QString::fromUtf8(blob.constData() + kFixedHeader, qsizetype(descSize));
  return out;
}

}  // namespace platform
