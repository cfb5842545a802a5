/*
 * Wraps libsodium's Ed25519 signing and base64 coding in fixed-size key and signature types. Every
 * function first fetches the loaded API through platform::Sodium() and, when it is null, returns a
 * zeroed array, an empty string, nullopt or false instead. SecretKey keeps its 64 bytes in one
 * array that is wiped on destruction and on being moved from. Text is parsed through DecodeBase64,
 * which insists on an exact byte count, and ParseSecretKey also checks the key's stored public
 * half against the one derived from its seed.
 */
#include "signature.h"

#include <cstring>

#include "platform/sodiumapi.h"
#include "platform/wipe.h"

namespace update {

// These tie the header's sizes to libsodium's, so the arrays and memcpy calls below always match
// what the library reads and writes.
static_assert(kPublicKeyBytes == crypto_sign_PUBLICKEYBYTES);
static_assert(kSecretKeyBytes == crypto_sign_SECRETKEYBYTES);
static_assert(kSignatureBytes == crypto_sign_BYTES);

SecretKey::~SecretKey() { platform::WipeBytes(m_bytes.data(), m_bytes.size()); }

// The array is copied and the source wiped, so a moved-from key holds only zeros.
SecretKey::SecretKey(SecretKey&& other) noexcept : m_bytes(other.m_bytes) {
  platform::WipeBytes(other.m_bytes.data(), other.m_bytes.size());
}

SecretKey& SecretKey::operator=(SecretKey&& other) noexcept {
  // Without this guard a self-move would wipe the key it just kept.
  if (this != &other) {
    m_bytes = other.m_bytes;
    platform::WipeBytes(other.m_bytes.data(), other.m_bytes.size());
  }
  return *this;
}

// Worked out from the seed (the first half), not copied from the second half, so
// a key file whose halves disagree is caught.
PublicKey SecretKey::Public() const {
  PublicKey key{};
  const platform::SodiumApi* sodium = platform::Sodium();
  // Without libsodium the value-initialised array is returned.
  if (sodium == nullptr) return key;
  std::array<unsigned char, crypto_sign_SEEDBYTES> seed{};
  // Only needed because sign_seed_keypair writes a secret key as well; it is wiped below.
  std::array<unsigned char, kSecretKeyBytes> again{};
  sodium->sign_ed25519_sk_to_seed(seed.data(), m_bytes.data());
  sodium->sign_seed_keypair(key.data(), again.data(), seed.data());
  platform::WipeBytes(seed.data(), seed.size());
  platform::WipeBytes(again.data(), again.size());
  return key;
}

bool InitSodium() { return platform::Sodium() != nullptr; }

void GenerateKeyPair(SecretKey& secret) {
  const platform::SodiumApi* sodium = platform::Sodium();
  if (sodium == nullptr) return;
  PublicKey unused{};
  // The public half is dropped because it is also the last 32 bytes of the secret key, which
  // Public() derives again.
  sodium->sign_keypair(unused.data(), secret.bytes().data());
}

std::string EncodeBase64(std::span<const unsigned char> bytes) {
  const platform::SodiumApi* sodium = platform::Sodium();
  if (sodium == nullptr) return {};
  const int variant = sodium_base64_VARIANT_ORIGINAL;
  // The encoded length includes the terminating NUL, e.g. 32 bytes give 44 characters plus 1, a
  // 45-byte buffer.
  std::string out(sodium->base64_encoded_len(bytes.size(), variant), '\0');
  sodium->bin2base64(out.data(), out.size(), bytes.data(), bytes.size(), variant);
  // Cuts the string back to the characters before that NUL, 44 in the example.
  out.resize(std::strlen(out.c_str()));
  return out;
}

std::optional<std::string> DecodeBase64(std::string_view text, std::size_t size) {
  const platform::SodiumApi* sodium = platform::Sodium();
  if (sodium == nullptr) return std::nullopt;
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  // One byte more than wanted, so a longer text shows itself instead of being cut.
  std::string out(size + 1, '\0');
  std::size_t length = 0;
  const char* end = nullptr;
  // The ignore set is null, so blanks inside the text are rejected. The text must be used up to
  // its end and give exactly size bytes: a text for 33 bytes decodes into the spare byte and fails
  // on length.
  if (sodium->base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), nullptr,
                         &length, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size() || length != size) {
    // The buffer may already hold part of a secret key.
    platform::WipeBytes(out.data(), out.size());
    return std::nullopt;
  }
  out.resize(size);
  return out;
}

std::optional<PublicKey> ParsePublicKey(std::string_view base64) {
  const auto bytes = DecodeBase64(base64, kPublicKeyBytes);
  if (!bytes) return std::nullopt;
  PublicKey key{};
  std::memcpy(key.data(), bytes->data(), key.size());
  return key;
}

std::optional<SecretKey> ParseSecretKey(std::string_view base64) {
  // Not const, so the decoded copy can be wiped once it has been copied into the key.
  auto bytes = DecodeBase64(base64, kSecretKeyBytes);
  if (!bytes) return std::nullopt;
  SecretKey key;
  std::memcpy(key.bytes().data(), bytes->data(), kSecretKeyBytes);
  platform::WipeBytes(bytes->data(), bytes->size());
  // The second half must be the public key of the first, or signatures made with
  // it would never verify. (Decoded, so libsodium is there.)
  if (platform::Sodium()->memcmp(key.Public().data(), key.bytes().data() + 32, kPublicKeyBytes) != 0)
    return std::nullopt;
  return key;
}

Signature Sign(std::span<const unsigned char> message, const SecretKey& secret) {
  Signature signature{};
  const platform::SodiumApi* sodium = platform::Sodium();
  if (sodium == nullptr) return signature;
  // Without libsodium the signature stays value-initialised.
  sodium->sign_detached(signature.data(), nullptr, message.data(), message.size(), secret.bytes().data());
  return signature;
}

bool Verify(std::span<const unsigned char> message, std::span<const unsigned char> signature, const PublicKey& key) {
  const platform::SodiumApi* sodium = platform::Sodium();
  // The size is checked first because sign_verify_detached reads exactly 64 bytes from the
  // pointer.
  if (sodium == nullptr || signature.size() != kSignatureBytes) return false;
  return sodium->sign_verify_detached(signature.data(), message.data(), message.size(), key.data()) == 0;
}

}  // namespace update
