// MD5 digests over OpenSSL's libcrypto: each context holds its own digest state.
#include "platform/crypto/md5.h"

#include <openssl/evp.h>

// Computes MD5 through a libcrypto state that hangs off the caller's context: init allocates it,
// updates feed it, and final writes the digest and frees it. A started context must reach
// md5_Final, even after a failed update, or the state leaks. Final clears the pointer, so later
// updates or a second final return 0.
int md5_Init(Md5Context* context)
{
    if (!context)
        return 0;
    EVP_MD_CTX* state = EVP_MD_CTX_new();
    if (state && EVP_DigestInit_ex(state, EVP_md5(), nullptr) != 1) {
        EVP_MD_CTX_free(state);
        state = nullptr;
    }
    context->state = state;
    return state ? 1 : 0;
}

int md5_Update(Md5Context* context, const void* bytes, std::size_t count)
{
    if (!context || !context->state || (!bytes && count))
        return 0;
    return EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(context->state), bytes, count) == 1 ? 1 : 0;
}

int md5_Final(Md5Context* context, std::uint8_t digest[kMd5DigestBytes])
{
    if (!context || !context->state)
        return 0;
    auto* state = static_cast<EVP_MD_CTX*>(context->state);
    unsigned int length = 0;
    int ok = digest && EVP_DigestFinal_ex(state, digest, &length) == 1 && length == kMd5DigestBytes;
    EVP_MD_CTX_free(state);
    context->state = nullptr;
    return ok ? 1 : 0;
}

int md5_Digest(const void* bytes, std::size_t count, std::uint8_t digest[kMd5DigestBytes])
{
    Md5Context context{};
    if (!md5_Init(&context))
        return 0;
    if (!md5_Update(&context, bytes, count)) {
        // Called only to free the state; the failed update has already decided the result.
        md5_Final(&context, digest);
        return 0;
    }
    return md5_Final(&context, digest);
}
