#pragma once

#include <memory>
#include <openssl/evp.h>

// OpenSSL keys and digest contexts that free themselves, for the signing code.
namespace SslHandles {

struct PkeyFree
{
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct MdFree
{
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;
using MdCtx = std::unique_ptr<EVP_MD_CTX, MdFree>;

} // namespace SslHandles
