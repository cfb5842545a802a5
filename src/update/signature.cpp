#include "signature.h"

#include <sodium.h>

#include <cstring>

namespace update {

static_assert(kPublicKeyBytes == crypto_sign_PUBLICKEYBYTES);
static_assert(kSecretKeyBytes == crypto_sign_SECRETKEYBYTES);
static_assert(kSignatureBytes == crypto_sign_BYTES);

SecretKey::~SecretKey() { sodium_memzero(m_bytes.data(), m_bytes.size()); }

SecretKey::SecretKey(SecretKey&& other) noexcept : m_bytes(other.m_bytes) {
  sodium_memzero(other.m_bytes.data(), other.m_bytes.size());
}

SecretKey& SecretKey::operator=(SecretKey&& other) noexcept {
  if (this != &other) {
    m_bytes = other.m_bytes;
    sodium_memzero(other.m_bytes.data(), other.m_bytes.size());
  }
  return *this;
}

// Worked out from the seed (the first half), not copied from the second half, so
// a key file whose halves disagree is caught.
PublicKey SecretKey::Public() const {
  PublicKey key{};
  std::array<unsigned char, crypto_sign_SEEDBYTES> seed{};
  std::array<unsigned char, kSecretKeyBytes> again{};
  crypto_sign_ed25519_sk_to_seed(seed.data(), m_bytes.data());
  crypto_sign_seed_keypair(key.data(), again.data(), seed.data());
  sodium_memzero(seed.data(), seed.size());
  sodium_memzero(again.data(), again.size());
  return key;
}

bool InitSodium() { return sodium_init() >= 0; }

void GenerateKeyPair(SecretKey& secret) {
  InitSodium();
  PublicKey unused{};
  crypto_sign_keypair(unused.data(), secret.bytes().data());
}

std::string EncodeBase64(std::span<const unsigned char> bytes) {
  const int variant = sodium_base64_VARIANT_ORIGINAL;
  std::string out(sodium_base64_encoded_len(bytes.size(), variant), '\0');
  sodium_bin2base64(out.data(), out.size(), bytes.data(), bytes.size(), variant);
  out.resize(std::strlen(out.c_str()));
  return out;
}

std::optional<std::string> DecodeBase64(std::string_view text, std::size_t size) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  // One byte more than wanted, so a longer text shows itself instead of being cut.
  std::string out(size + 1, '\0');
  std::size_t length = 0;
  const char* end = nullptr;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), nullptr,
                        &length, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size() || length != size) {
    sodium_memzero(out.data(), out.size());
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
  auto bytes = DecodeBase64(base64, kSecretKeyBytes);
  if (!bytes) return std::nullopt;
  SecretKey key;
  std::memcpy(key.bytes().data(), bytes->data(), kSecretKeyBytes);
  sodium_memzero(bytes->data(), bytes->size());
  // The second half must be the public key of the first, or signatures made with
  // it would never verify.
  if (sodium_memcmp(key.Public().data(), key.bytes().data() + 32, kPublicKeyBytes) != 0) return std::nullopt;
  return key;
}

Signature Sign(std::span<const unsigned char> message, const SecretKey& secret) {
  InitSodium();
  Signature signature{};
  crypto_sign_detached(signature.data(), nullptr, message.data(), message.size(), secret.bytes().data());
  return signature;
}

bool Verify(std::span<const unsigned char> message, std::span<const unsigned char> signature, const PublicKey& key) {
  if (!InitSodium() || signature.size() != kSignatureBytes) return false;
  return crypto_sign_verify_detached(signature.data(), message.data(), message.size(), key.data()) == 0;
}

}  // namespace update
