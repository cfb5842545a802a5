#pragma once

#include <sodium.h>

namespace platform {

// libsodium, opened the first time the program protects a password or checks a
// signature rather than when it starts: the window's first paint needs neither.
// The entries are libsodium's own functions under their names without the
// "crypto_" or "sodium_" prefix.
struct SodiumApi {
  decltype(&::crypto_aead_xchacha20poly1305_ietf_keygen) aead_xchacha20poly1305_ietf_keygen;
  decltype(&::crypto_aead_xchacha20poly1305_ietf_encrypt) aead_xchacha20poly1305_ietf_encrypt;
  decltype(&::crypto_aead_xchacha20poly1305_ietf_decrypt) aead_xchacha20poly1305_ietf_decrypt;
  decltype(&::randombytes_buf) randombytes_buf;
  decltype(&::crypto_sign_keypair) sign_keypair;
  decltype(&::crypto_sign_seed_keypair) sign_seed_keypair;
  decltype(&::crypto_sign_ed25519_sk_to_seed) sign_ed25519_sk_to_seed;
  decltype(&::crypto_sign_detached) sign_detached;
  decltype(&::crypto_sign_verify_detached) sign_verify_detached;
  decltype(&::sodium_base64_encoded_len) base64_encoded_len;
  decltype(&::sodium_bin2base64) bin2base64;
  decltype(&::sodium_base642bin) base642bin;
  decltype(&::sodium_memcmp) memcmp;
};

// The library, loaded and initialised (sodium_init) on the first call, from any
// thread; nullptr when it cannot be loaded or has no source of randomness, for
// good.
const SodiumApi* Sodium();

}  // namespace platform
