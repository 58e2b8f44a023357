// Scrambling and base64 of the scrambled text items, and the reverse for our own readers.
#include "settings_items/scramble.h"

#include <cstring>

namespace {

// Turns clear bytes into scrambled base64 text and back. Writing takes two calls,
// dma_ScrambleBytes and then dma_Base64Encode on its output; dma_UnscrambleStoredText undoes both
// steps in reverse order. XOR with the same key is its own inverse, so both directions share
// kScrambleKey.
constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// "=" also gives -1; the decoder deals with padding before it calls this.
int base64_value(char16_t c) {
    if (c >= u'A' && c <= u'Z') return c - u'A';
    if (c >= u'a' && c <= u'z') return c - u'a' + 26;
    if (c >= u'0' && c <= u'9') return c - u'0' + 52;
    if (c == u'+') return 62;
    if (c == u'/') return 63;
    return -1;
}

}  // namespace

int dma_ScrambleBytes(const BYTE* source, int count, BYTE* target, int* written, int capacity) {
    if (source == nullptr || target == nullptr || written == nullptr) return -1;
    *written = 0;
    if (count <= 0 || capacity <= 0) return -2;
    for (int i = 0; i < count; i += 4) {
        int group = count - i < 4 ? count - i : 4;
        // Capacity is tested per group, before writing: 10 bytes into room for 9 store 8, then 8 +
        // 2 > 9 gives -3 with *written at 8.
        if (*written + group > capacity) return -3;
        for (int k = 0; k < group; ++k) target[i + k] = static_cast<BYTE>(source[i + k] ^ kScrambleKey[k]);
        *written += group;
    }
    return 0;
}

int dma_Base64Encode(const BYTE* source, int count, char* target, int* written, int capacity) {
    if (source == nullptr || target == nullptr || written == nullptr) return -1;
    *written = 0;
    if (count <= 0 || capacity <= 0) return -2;
    // Rounds up to whole groups, so 4 bytes need 8 characters. The 64-bit arithmetic keeps a count
    // near the int limit from overflowing.
    long long need = 4LL * ((count + 2LL) / 3);
    if (capacity < need) return -3;
    int out = 0;
    for (int i = 0; i < count; i += 3) {
        DWORD group = DWORD{source[i]} << 16;
        if (i + 1 < count) group |= DWORD{source[i + 1]} << 8;
        if (i + 2 < count) group |= source[i + 2];
        target[out++] = kBase64Alphabet[(group >> 18) & 63];
        target[out++] = kBase64Alphabet[(group >> 12) & 63];
        target[out++] = i + 1 < count ? kBase64Alphabet[(group >> 6) & 63] : '=';
        target[out++] = i + 2 < count ? kBase64Alphabet[group & 63] : '=';
    }
    *written = out;
    return 0;
}

// After a false result the output may hold groups already decoded but still scrambled. Empty text
// gives true and no bytes.
bool dma_UnscrambleStoredText(const std::u16string& stored, std::string* clear) {
    clear->clear();
    if (stored.size() % 4 != 0) return false;
    for (std::size_t i = 0; i < stored.size(); i += 4) {
        int v[4];
        int pad = 0;
        for (int k = 0; k < 4; ++k) {
            char16_t c = stored[i + k];
            bool last_group = i + 4 == stored.size();
            if (c == u'=' && last_group && k >= 2) {
                v[k] = 0;
                ++pad;
                continue;
            }
            // Once a "=" was seen, nothing but "=" may follow, so "AB=C" is refused.
            if (pad > 0) return false;
            v[k] = base64_value(c);
            if (v[k] < 0) return false;
        }
        DWORD group = (DWORD(v[0]) << 18) | (DWORD(v[1]) << 12) | (DWORD(v[2]) << 6) | DWORD(v[3]);
        char bytes[3] = {char(group >> 16), char((group >> 8) & 0xFF), char(group & 0xFF)};
        // Each "=" drops one byte: two of them leave 1 of the 3.
        clear->append(bytes, 3 - static_cast<std::size_t>(pad));
    }
    // The key is applied after all decoding because base64 groups hold 3 bytes and the key 4; byte
    // 3 opens the second group but pairs with key[3].
    for (std::size_t i = 0; i < clear->size(); ++i)
        (*clear)[i] = static_cast<char>(static_cast<BYTE>((*clear)[i]) ^ kScrambleKey[i % 4]);
    return true;
}
