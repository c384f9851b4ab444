// OpenSSL 3 parses a CA bundle of some 150 certificates slowly and under
// locks that every thread contends for; libcurl would parse it for every
// connection (its own cache of the store skips a CA folder, which Debian's
// build always names), so 32 workers spent seconds of processor on it. Here
// the store is built once and handed to every connection's SSL_CTX.
#include "platform/posix/curl_shared.h"

#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include <array>
#include <mutex>
#include <string_view>

namespace miren::platform {
namespace {

std::array<std::mutex, CURL_LOCK_DATA_LAST> g_shareLocks;

void LockShare(CURL*, curl_lock_data data, curl_lock_access, void*) {
  g_shareLocks[static_cast<size_t>(data)].lock();
}

void UnlockShare(CURL*, curl_lock_data data, void*) {
  g_shareLocks[static_cast<size_t>(data)].unlock();
}

CURLSH* MakeShare() {
  CURLSH* share = curl_share_init();
  if (share == nullptr) return nullptr;
  curl_share_setopt(share, CURLSHOPT_LOCKFUNC, &LockShare);
  curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, &UnlockShare);
  curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
  curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
  return share;
}

// Never cleaned up: detached fetch threads may still use it while the
// process ends.
CURLSH* ProcessShare() {
  static CURLSH* const share = MakeShare();
  return share;
}

// The SSL_CTX libcurl hands over is OpenSSL's only when libcurl uses it.
bool CurlUsesOpenSsl() {
  const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
  return info != nullptr && info->ssl_version != nullptr &&
         std::string_view(info->ssl_version).rfind("OpenSSL/", 0) == 0;
}

// The authorities libcurl would load by itself (its built-in bundle and
// folder), with the checks it sets on its own stores. Null when none loads.
X509_STORE* LoadSystemStore() {
  if (!CurlUsesOpenSsl()) return nullptr;
  CURL* probe = curl_easy_init();
  if (probe == nullptr) return nullptr;
  char* file = nullptr;
  char* folder = nullptr;
  curl_easy_getinfo(probe, CURLINFO_CAINFO, &file);
  curl_easy_getinfo(probe, CURLINFO_CAPATH, &folder);
  X509_STORE* store = X509_STORE_new();
  const bool loaded = store != nullptr && (file != nullptr || folder != nullptr) &&
                      X509_STORE_load_locations(store, file, folder) == 1;
  curl_easy_cleanup(probe);
  if (!loaded) {
    X509_STORE_free(store);
    return nullptr;
  }
  X509_STORE_set_flags(store, X509_V_FLAG_TRUSTED_FIRST | X509_V_FLAG_PARTIAL_CHAIN);
  return store;
}

// Never freed: every connection's SSL_CTX holds a reference of its own.
X509_STORE* SystemStore() {
  static X509_STORE* const store = LoadSystemStore();
  return store;
}

CURLcode UseSystemStore(CURL*, void* sslContext, void*) {
  SSL_CTX_set1_cert_store(static_cast<SSL_CTX*>(sslContext), SystemStore());
  return CURLE_OK;
}

}  // namespace

void UseProcessTls(CURL* easy, const std::string& extraCaFile) {
  if (CURLSH* share = ProcessShare()) curl_easy_setopt(easy, CURLOPT_SHARE, share);
  if (!extraCaFile.empty()) {
    curl_easy_setopt(easy, CURLOPT_CAINFO, extraCaFile.c_str());
    curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
    return;
  }
  if (SystemStore() == nullptr) return;  // libcurl loads its defaults itself
  // Nothing for libcurl to load: the callback gives the connection the store.
  curl_easy_setopt(easy, CURLOPT_CAINFO, nullptr);
  curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
  curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, &UseSystemStore);
}

}  // namespace miren::platform
