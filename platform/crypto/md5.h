// MD5 digests (RFC 1321) over OpenSSL's libcrypto, in a context owned by the caller.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr std::size_t kMd5DigestBytes = 16;

struct Md5Context {
    void* state;  // the library's digest state; null after md5_Final or a failed md5_Init
};

// 1 ready, 0 when the library refuses (no memory).
int md5_Init(Md5Context* context);
int md5_Update(Md5Context* context, const void* bytes, std::size_t count);
// Writes the 16-byte digest and releases the state; 0 when the context never started.
int md5_Final(Md5Context* context, std::uint8_t digest[kMd5DigestBytes]);
// One call for a whole buffer.
int md5_Digest(const void* bytes, std::size_t count, std::uint8_t digest[kMd5DigestBytes]);
