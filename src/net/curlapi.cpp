/*
 * Opens libcurl by its soname the first time it is needed, resolves every entry point the program
 * uses into one process-wide CurlApi, and runs the library's global initialisation. Curl() keeps
 * the result of Load() in a function-local static, so loading is attempted once, and a failed load
 * or initialisation answers nullptr to every later call. A missing symbol stops the resolution
 * chain at that symbol, because the && chain short-circuits, and the library's global
 * initialisation is then never run.
 */
#include "curlapi.h"

#include <dlfcn.h>

namespace net {
namespace {

// The soname of the libcurl whose headers we were built with.
constexpr char kLibcurl[] = "libcurl.so.4";

// F is deduced from the field passed in, so dlsym's untyped address is cast to that field's exact
// function-pointer type; false when the symbol is absent.
template <typename F>
bool Resolve(void* library, const char* name, F& entry) {
  entry = reinterpret_cast<F>(dlsym(library, name));
  return entry != nullptr;
}

const CurlApi* Load() {
  static CurlApi api;
  // Kept open for the life of the process: handles of it live anywhere.
  void* library = dlopen(kLibcurl, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return nullptr;
  const bool all = Resolve(library, "curl_global_init", api.global_init) &&
                   Resolve(library, "curl_version_info", api.version_info) &&
                   Resolve(library, "curl_free", api.free) && Resolve(library, "curl_url", api.url) &&
                   Resolve(library, "curl_url_cleanup", api.url_cleanup) &&
                   Resolve(library, "curl_url_get", api.url_get) && Resolve(library, "curl_url_set", api.url_set) &&
                   Resolve(library, "curl_easy_init", api.easy_init) &&
                   Resolve(library, "curl_easy_cleanup", api.easy_cleanup) &&
                   Resolve(library, "curl_easy_setopt", api.easy_setopt) &&
                   Resolve(library, "curl_easy_getinfo", api.easy_getinfo) &&
                   Resolve(library, "curl_easy_pause", api.easy_pause) &&
                   Resolve(library, "curl_multi_init", api.multi_init) &&
                   Resolve(library, "curl_multi_cleanup", api.multi_cleanup) &&
                   Resolve(library, "curl_multi_add_handle", api.multi_add_handle) &&
                   Resolve(library, "curl_multi_remove_handle", api.multi_remove_handle) &&
                   Resolve(library, "curl_multi_perform", api.multi_perform) &&
                   Resolve(library, "curl_multi_poll", api.multi_poll) &&
                   Resolve(library, "curl_multi_info_read", api.multi_info_read) &&
                   Resolve(library, "curl_slist_append", api.slist_append) &&
                   Resolve(library, "curl_slist_free_all", api.slist_free_all);
  // Global initialisation runs only after every symbol resolved, and its failure also yields
  // nullptr.
  if (!all || api.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return nullptr;
  return &api;
}

}  // namespace

const CurlApi* Curl() {
  // A function-local static is initialised once even under concurrent first calls, so Load runs
  // once per process.
  static const CurlApi* const api = Load();
  return api;
}

}  // namespace net
