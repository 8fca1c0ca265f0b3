// libcurl, loaded when the first download starts. Linking it would make every start of the
// program load its two dozen libraries (TLS, Kerberos, LDAP, SSH, ...), which costs more
// than converting a page; most runs never download anything.
#pragma once

#define CURL_DISABLE_TYPECHECK  // calls go through the function pointers below
#include <curl/curl.h>

namespace quillet {

struct CurlLibrary {
  CURLcode (*global_init)(long flags);
  CURL* (*easy_init)();
  CURLcode (*easy_setopt)(CURL* curl, CURLoption option, ...);
  CURLcode (*easy_perform)(CURL* curl);
  void (*easy_cleanup)(CURL* curl);
  curl_slist* (*slist_append)(curl_slist* list, const char* text);
  void (*slist_free_all)(curl_slist* list);
};

// The loaded and initialised library, or null when it cannot be loaded or initialised
// (the download then fails as a session that cannot be opened).
const CurlLibrary* LoadCurl();

}  // namespace quillet
