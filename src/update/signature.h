#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// Detached Ed25519 signatures (libsodium) for the updater the program downloads
// and starts, and for the signing tool that makes them.
//
// The formats are deliberately plain, so a publisher can also use other tools:
//   public key   base64 (standard alphabet, padded) of the 32-byte key, one line;
//                the "UpdatePublicKey" setting holds the same text
//   secret key   base64 of libsodium's 64-byte secret key (seed, then public key)
//   signature    the raw 64 bytes, in a file named after the signed one plus ".sig"
//                (what `openssl pkeyutl -sign -rawin` writes for an Ed25519 key)
namespace update {

inline constexpr std::size_t kPublicKeyBytes = 32;
inline constexpr std::size_t kSecretKeyBytes = 64;
inline constexpr std::size_t kSignatureBytes = 64;

using PublicKey = std::array<unsigned char, kPublicKeyBytes>;
using Signature = std::array<unsigned char, kSignatureBytes>;

// Holds a secret key and wipes it when it goes.
class SecretKey {
 public:
  SecretKey() = default;
  ~SecretKey();
  SecretKey(const SecretKey&) = delete;
  SecretKey& operator=(const SecretKey&) = delete;
  SecretKey(SecretKey&& other) noexcept;
  SecretKey& operator=(SecretKey&& other) noexcept;

  std::array<unsigned char, kSecretKeyBytes>& bytes() { return m_bytes; }
  const std::array<unsigned char, kSecretKeyBytes>& bytes() const { return m_bytes; }
  PublicKey Public() const;

 private:
  std::array<unsigned char, kSecretKeyBytes> m_bytes{};
};

// False only when libsodium cannot be loaded or cannot start (no entropy
// source), and then every function below fails: no key, no text, no signature,
// no signature that verifies. It is loaded on the first call of any of them.
bool InitSodium();

void GenerateKeyPair(SecretKey& secret);

std::string EncodeBase64(std::span<const unsigned char> bytes);
// The text, surrounding blanks and line ends ignored, as exactly size bytes;
// nullopt for anything else.
std::optional<std::string> DecodeBase64(std::string_view text, std::size_t size);

std::optional<PublicKey> ParsePublicKey(std::string_view base64);
std::optional<SecretKey> ParseSecretKey(std::string_view base64);

Signature Sign(std::span<const unsigned char> message, const SecretKey& secret);
bool Verify(std::span<const unsigned char> message, std::span<const unsigned char> signature, const PublicKey& key);

}  // namespace update
