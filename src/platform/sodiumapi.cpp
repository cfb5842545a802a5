#include "sodiumapi.h"

#include <dlfcn.h>

namespace platform {
namespace {

// The soname of the libsodium whose headers we were built with.
constexpr char kLibsodium[] = "libsodium.so.23";

template <typename F>
bool Resolve(void* library, const char* name, F& entry) {
  entry = reinterpret_cast<F>(dlsym(library, name));
  return entry != nullptr;
}

const SodiumApi* Load() {
  static SodiumApi api;
  // Kept open for the life of the process: its functions are called from anywhere.
  void* library = dlopen(kLibsodium, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return nullptr;
  decltype(&::sodium_init) init = nullptr;
  const bool all =
      Resolve(library, "sodium_init", init) &&
      Resolve(library, "crypto_aead_xchacha20poly1305_ietf_keygen", api.aead_xchacha20poly1305_ietf_keygen) &&
      Resolve(library, "crypto_aead_xchacha20poly1305_ietf_encrypt", api.aead_xchacha20poly1305_ietf_encrypt) &&
      Resolve(library, "crypto_aead_xchacha20poly1305_ietf_decrypt", api.aead_xchacha20poly1305_ietf_decrypt) &&
      Resolve(library, "randombytes_buf", api.randombytes_buf) &&
      Resolve(library, "crypto_sign_keypair", api.sign_keypair) &&
      Resolve(library, "crypto_sign_seed_keypair", api.sign_seed_keypair) &&
      Resolve(library, "crypto_sign_ed25519_sk_to_seed", api.sign_ed25519_sk_to_seed) &&
      Resolve(library, "crypto_sign_detached", api.sign_detached) &&
      Resolve(library, "crypto_sign_verify_detached", api.sign_verify_detached) &&
      Resolve(library, "sodium_base64_encoded_len", api.base64_encoded_len) &&
      Resolve(library, "sodium_bin2base64", api.bin2base64) && Resolve(library, "sodium_base642bin", api.base642bin) &&
      Resolve(library, "sodium_memcmp", api.memcmp);
  // sodium_init answers 1 when the library was already initialised (the
  // signing tool links it directly), -1 only when it cannot start.
  if (!all || init() < 0) return nullptr;
  return &api;
}

}  // namespace

const SodiumApi* Sodium() {
  static const SodiumApi* const api = Load();
  return api;
}

}  // namespace platform
