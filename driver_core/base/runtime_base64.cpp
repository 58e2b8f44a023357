// Base64 decoding that skips white space, and the obscured string transcoder.
#include "driver_core/base/runtime_base64.h"

#include "driver_core/base/runtime_codepage.h"
#include "driver_core/base/runtime_utils.h"
#include "platform/win32/code_page.h"
#include "platform/win32/global_memory.h"
#include "settings_items/scramble.h"

namespace {

// Padding and white space also give -1, so callers must sort those out before taking -1 as a bad
// character.
int sextet(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

bool is_space(char c)
{
    return c == ' ' || (c >= 9 && c <= 13);
}

}  // namespace

int Base64EncodedSize(int count)
{
    if (count < 0)
        return -10;
    // Each started group of three bytes takes four characters, plus one for the terminator: 5
    // bytes give 2 groups, so 9.
    return (count + 2) / 3 * 4 + 1;
}

int Base64Decode(const char* text, int length, BYTE* out, int* written, int capacity)
{
    if (text == nullptr || out == nullptr || written == nullptr)
        return -1;
    if (length <= 0 || capacity <= 0)
        return -2;
    const long long groups = (static_cast<long long>(length) + 3) / 4;
    // Room is demanded for whole groups, counted from the raw length with white space and padding
    // included. A length of 5 needs 6 bytes even if fewer come out. The loop below relies on this
    // and writes without further bounds checks.
    if (capacity < groups * 3)
        return -3;
    const long long limit = groups * 4;
    // The whole text is checked before anything is written, so a bad character leaves `out` and
    // `written` untouched. It also guarantees that sextet succeeds below on anything but padding.
    for (int i = 0; i < length && text[i] != 0; ++i)
        if (!is_space(text[i]) && text[i] != '=' && sextet(text[i]) < 0)
            return -4;

    *written = 0;
    int at = 0;
    auto ended = [&] { return at >= length || text[at] == 0; };
    // The next character of the group, white space skipped; 0 at the end of the text.
    auto next = [&]() -> char {
        while (!ended() && is_space(text[at]))
            ++at;
        return ended() ? 0 : text[at++];
    };
    while (!ended() && is_space(text[at]))
        ++at;
    while (!ended() && at < limit) {
        const char ca = next();
        const char cb = next();
        const char cc = next();
        if (ca == 0 || cb == 0 || cc == 0)
            break;  // a group of one or two characters gives nothing
        const int a = sextet(ca), b = sextet(cb);
        if (a < 0 || b < 0)
            break;  // padding where data must stand
        // For "TWFu" the sextets are 19, 22, 5 and 46. The three writes give 77, 97 and 110, or
        // "Man"; the casts to BYTE drop the bits that belong to the previous byte.
        out[(*written)++] = static_cast<BYTE>((b >> 4) | (a << 2));
        // The third character exists; a fourth that is missing or a third that is padding ends it.
        const char cd = next();
        if (cd == 0 || cc == '=')
            break;
        const int c = sextet(cc);
        out[(*written)++] = static_cast<BYTE>((c >> 2) | (b << 4));
        // Padding in fourth place ends the text after two bytes: "TWE=" gives "Ma", while "TQ=="
        // already stopped after "M".
        if (cd == '=')
            break;
        out[(*written)++] = static_cast<BYTE>((c << 6) | sextet(cd));
        while (!ended() && is_space(text[at]))
            ++at;
    }
    return 0;
}

int ScrambleAndEncode(const BYTE* bytes, int count, char* out, int* written, int capacity)
{
    if (count < 0)
        return -2;
    // The spare byte keeps the request above zero when count is 0.
    auto* scrambled = static_cast<BYTE*>(GlobalAlloc(GPTR, static_cast<SIZE_T>(count) + 1));
    if (scrambled == nullptr)
        return -10;
    int scrambled_count = 0;
    int result = dma_ScrambleBytes(bytes, count, scrambled, &scrambled_count, count + 1);
    // Encoding runs only after scrambling succeeded, so the first failing step's code is returned,
    // and the temporary buffer is freed either way.
    if (result == 0)
        result = dma_Base64Encode(scrambled, scrambled_count, out, written, capacity);
    GlobalFree(scrambled);
    return result;
}

int DecodeAndUnscramble(const char* text, int length, BYTE* out, int* written, int capacity)
{
    if (length < 0)
        return -2;
    auto* decoded = static_cast<BYTE*>(GlobalAlloc(GPTR, static_cast<SIZE_T>(length) + 1));
    if (decoded == nullptr)
        return -10;
    // The caller's capacity bounds the decoding too, so a text of a length that is not a
    // multiple of four does not fit the room its caller made for it.
    int decoded_count = 0;
    // The smaller bound protects both sides: `decoded` holds only length + 1 bytes, and the result
    // must still fit the caller's buffer. DecodeAndUnscramble undoes the steps of
    // ScrambleAndEncode in reverse order, using the same dma_ScrambleBytes.
    int result = Base64Decode(text, length, decoded, &decoded_count, capacity < length + 1 ? capacity : length + 1);
    if (result == 0)
        result = dma_ScrambleBytes(decoded, decoded_count, out, written, capacity);
    GlobalFree(decoded);
    return result;
}

// Direction 1 scrambles and encodes; every other value decodes. A null or empty text gives 0 with
// `*out` null.
int TranscodeObscuredString(int direction, LPCWSTR text, WCHAR** out)
{
    if (out == nullptr)
        return 0;
    *out = nullptr;
    if (text == nullptr || text[0] == 0)
        return 0;
    char* bytes = nullptr;
    int n = 0;
    if (!AnsiToCodePage(text, &bytes, &n, CP_ACP))
        return 0;
    int ok = 0;
    if (direction == 1) {
        const int size = Base64EncodedSize(n);
        auto* encoded = static_cast<char*>(GlobalAlloc(GPTR, static_cast<SIZE_T>(size)));
        int written = 0;
        if (encoded != nullptr && ScrambleAndEncode(reinterpret_cast<BYTE*>(bytes), n, encoded, &written, size) == 0) {
            int chars = 0;
            ok = CodePageToWide(encoded, out, &chars, CP_ACP);
        }
        FreeIfSet(encoded);
    } else {
        // Eight characters decode to at most 6 bytes, and the capacity is 7. The buffer starts
        // zeroed and the extra byte leaves room for a terminator, which matters because
        // CodePageToWide is given no length.
        const int capacity = n / 4 * 3 + 1;
        auto* plain = static_cast<char*>(GlobalAlloc(GPTR, static_cast<SIZE_T>(capacity)));
        int written = 0;
        if (plain != nullptr &&
            DecodeAndUnscramble(bytes, n, reinterpret_cast<BYTE*>(plain), &written, capacity) == 0) {
            int chars = 0;
            ok = CodePageToWide(plain, out, &chars, CP_ACP);
        }
        FreeIfSet(plain);
    }
    // Success and failure in both branches meet here, so the converted bytes are released once on
    // each path.
    FreeIfSet(bytes);
    return ok;
}
