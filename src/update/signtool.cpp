// tempex-sign: makes the key pair updates are signed with, signs an updater and
// checks a signature, the way the program checks it before it starts an updater.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sodium.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "signature.h"

namespace {

// Printed to standard error with exit status 2 on wrong usage, and to standard output together
// with kHelp for -h or --help.
constexpr char kUsage[] =
    "Usage: tempex-sign keygen SECRET-KEY-FILE\n"
    "       tempex-sign public SECRET-KEY-FILE\n"
    "       tempex-sign sign SECRET-KEY-FILE FILE [SIGNATURE-FILE]\n"
    "       tempex-sign verify PUBLIC-KEY FILE [SIGNATURE-FILE]\n";

constexpr char kHelp[] =
    "\n"
    "Signs the updater (UpdatePgm) that Tempex_ZUNK downloads from its update page.\n"
    "The program starts it only when UpdatePgm.sig, beside it on the page, is an\n"
    "Ed25519 signature that holds under the UpdatePublicKey setting.\n"
    "\n"
    "  keygen   makes a new key pair: the secret key goes to SECRET-KEY-FILE (mode\n"
    "           0600, never replaced), the public key, for UpdatePublicKey, to\n"
    "           standard output\n"
    "  public   prints the public key of SECRET-KEY-FILE\n"
    "  sign     writes the signature of FILE to SIGNATURE-FILE (default FILE.sig)\n"
    "  verify   checks SIGNATURE-FILE (default FILE.sig) against PUBLIC-KEY, the\n"
    "           base64 text or a file holding it; exit 0 when it holds\n"
    "\n"
    "Exit status: 0 done, 1 failed (the reason on standard error), 2 wrong usage.\n";

// Returns exit status 1, so callers can write return Fail(...).
int Fail(const std::string& what) {
  std::fprintf(stderr, "tempex-sign: %s\n", what.c_str());
  return 1;
}

// Must run before any other call can change errno.
std::string Reason() { return std::strerror(errno); }

bool ReadFile(const std::string& path, std::vector<unsigned char>& bytes, std::string& why) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    why = "cannot read " + path + ": " + Reason();
    return false;
  }
  // Reads up to end of file. bad() then separates a read error from the ordinary end, since
  // reaching the end is not treated as failure.
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) {
    why = "cannot read " + path + ": " + Reason();
    return false;
  }
  return true;
}

// Copies the bytes unchanged, for handing file contents to the base64 parsers.
std::string AsText(const std::vector<unsigned char>& bytes) { return {bytes.begin(), bytes.end()}; }

// Creates path with mode 0600 and the text; an existing file is an error.
bool WriteNew(const std::string& path, const std::string& text, std::string& why) {
  // O_EXCL makes the call fail when the file exists, so an existing key is never overwritten. Mode
  // 0600 applies only to a file created here.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    why = "cannot create " + path + ": " + Reason();
    return false;
  }
  std::size_t done = 0;
  // Repeats partial writes and retries on EINTR; a zero return or another error leaves done short
  // of the size.
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += std::size_t(n);
  }
  // fsync is tried only after every byte was written.
  const bool ok = done == text.size() && ::fsync(fd) == 0;
  // Set in every case; KeyGen reads it only when false comes back.
  why = "cannot write " + path + ": " + Reason();
  ::close(fd);
  // Removes a half-written file, which would otherwise make the next O_EXCL create fail.
  if (!ok) ::unlink(path.c_str());
  return ok;
}

// Replaces path with the bytes as a whole, or leaves it as it was.
bool WriteReplacing(const std::string& path, const unsigned char* data, std::size_t size, std::string& why) {
  // The temporary lies beside the target, so rename replaces it in one step; an old .tmp left
  // behind is truncated.
  const std::string temp = path + ".tmp";
  std::ofstream out(temp, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
  out.close();
  // The stream state covers both the write and the close; only then is the target replaced.
  if (!out || std::rename(temp.c_str(), path.c_str()) != 0) {
    why = "cannot write " + path + ": " + Reason();
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

// Both copies of the key text are wiped before the parse result is checked, so they are cleared on
// success and on failure.
bool LoadSecretKey(const std::string& path, update::SecretKey& key, std::string& why) {
  std::vector<unsigned char> bytes;
  if (!ReadFile(path, bytes, why)) return false;
  std::string text = AsText(bytes);
  auto parsed = update::ParseSecretKey(text);
  sodium_memzero(text.data(), text.size());
  sodium_memzero(bytes.data(), bytes.size());
  if (!parsed) {
    why = path + " holds no secret key (base64 of 64 bytes)";
    return false;
  }
  // Move assignment copies the bytes into key and wipes the parsed copy.
  key = std::move(*parsed);
  return true;
}

int KeyGen(const std::string& secretPath) {
  update::SecretKey key;
  update::GenerateKeyPair(key);
  // The file holds the secret key's base64 followed by one line end.
  std::string text = update::EncodeBase64(key.bytes()) + "\n";
  std::string why;
  const bool written = WriteNew(secretPath, text, why);
  sodium_memzero(text.data(), text.size());
  if (!written) return Fail(why);
  // The public key is printed only once its secret key has been saved.
  std::printf("%s\n", update::EncodeBase64(key.Public()).c_str());
  return 0;
}

int Public(const std::string& secretPath) {
  update::SecretKey key;
  std::string why;
  if (!LoadSecretKey(secretPath, key, why)) return Fail(why);
  std::printf("%s\n", update::EncodeBase64(key.Public()).c_str());
  return 0;
}

int SignFile(const std::string& secretPath, const std::string& path, const std::string& sigPath) {
  update::SecretKey key;
  std::vector<unsigned char> message;
  std::string why;
  // The key is loaded before the file is read. The whole file is read into memory.
  if (!LoadSecretKey(secretPath, key, why) || !ReadFile(path, message, why)) return Fail(why);
  const update::Signature signature = update::Sign(message, key);
  // The raw 64 signature bytes, with no encoding.
  if (!WriteReplacing(sigPath, signature.data(), signature.size(), why)) return Fail(why);
  // Reported on standard error, so standard output stays empty.
  std::fprintf(stderr, "tempex-sign: signed %s into %s\n", path.c_str(), sigPath.c_str());
  return 0;
}

int VerifyFile(const std::string& keyArg, const std::string& path, const std::string& sigPath) {
  // The argument is first taken as the key text itself, and only if that fails as the path of a
  // file holding it.
  auto key = update::ParsePublicKey(keyArg);
  std::string why;
  if (!key) {
    std::vector<unsigned char> keyFile;
    if (!ReadFile(keyArg, keyFile, why))
      return Fail(keyArg + " is neither a public key (base64 of 32 bytes) nor a readable file");
    key = update::ParsePublicKey(AsText(keyFile));
    if (!key) return Fail(keyArg + " holds no public key (base64 of 32 bytes)");
  }
  std::vector<unsigned char> message, signature;
  if (!ReadFile(path, message, why) || !ReadFile(sigPath, signature, why)) return Fail(why);
  // A signature file that is not exactly 64 bytes also fails here.
  if (!update::Verify(message, signature, *key)) return Fail("the signature of " + path + " does NOT hold");
  std::fprintf(stderr, "tempex-sign: the signature of %s holds\n", path.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  // Checked before libsodium starts, so help works even without it.
  if (!args.empty() && (args[0] == "-h" || args[0] == "--help")) {
    std::printf("%s%s", kUsage, kHelp);
    return 0;
  }
  if (!update::InitSodium()) return Fail("libsodium cannot start");
  // n counts the arguments after the program name, e.g. "sign key UpdatePgm" gives n = 3 and the
  // signature path "UpdatePgm.sig".
  const std::size_t n = args.size();
  if (n == 2 && args[0] == "keygen") return KeyGen(args[1]);
  if (n == 2 && args[0] == "public") return Public(args[1]);
  if ((n == 3 || n == 4) && args[0] == "sign") return SignFile(args[1], args[2], n == 4 ? args[3] : args[2] + ".sig");
  if ((n == 3 || n == 4) && args[0] == "verify")
    return VerifyFile(args[1], args[2], n == 4 ? args[3] : args[2] + ".sig");
  std::fputs(kUsage, stderr);
  return 2;
}
