/*
 * Loads libcurl at run time, fills a table of its functions and initialises it once, giving every
 * caller of LoadCurl the same table or null.
 */
#include "load/curl_library.h"

#include <dlfcn.h>

namespace quillet {
namespace {

template <class Function>
bool Resolve(void* library, const char* name, Function& target) {
  target = reinterpret_cast<Function>(dlsym(library, name));
  return target != nullptr;
}

const CurlLibrary* Load() {
  static CurlLibrary curl;
  // The OpenSSL build first, the GnuTLS build when only that one is installed.
  void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
  if (!library) library = dlopen("libcurl-gnutls.so.4", RTLD_NOW | RTLD_LOCAL);
  if (!library) return nullptr;
  bool complete = Resolve(library, "curl_global_init", curl.global_init) &&
                  Resolve(library, "curl_easy_init", curl.easy_init) &&
                  Resolve(library, "curl_easy_setopt", curl.easy_setopt) &&
                  Resolve(library, "curl_easy_perform", curl.easy_perform) &&
                  Resolve(library, "curl_easy_cleanup", curl.easy_cleanup) &&
                  Resolve(library, "curl_slist_append", curl.slist_append) &&
                  Resolve(library, "curl_slist_free_all", curl.slist_free_all);
  // Initialisation goes through the table itself, so it is tried only when every symbol was found;
  // a missing one ends the test before the call.
  if (!complete || curl.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return nullptr;
  return &curl;  // kept loaded for the rest of the run
}

}  // namespace

const CurlLibrary* LoadCurl() {
  // The static makes concurrent first calls wait for a single Load. A null result is kept too, so
  // a failed load is not tried again.
  static const CurlLibrary* const loaded = Load();
  return loaded;
}

}  // namespace quillet
