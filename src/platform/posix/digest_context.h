// An OpenSSL digest context that is freed when it goes.
#pragma once

#include <openssl/evp.h>

#include <memory>

namespace miren::platform {

struct DigestContextDeleter {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using DigestContext = std::unique_ptr<EVP_MD_CTX, DigestContextDeleter>;

}  // namespace miren::platform
