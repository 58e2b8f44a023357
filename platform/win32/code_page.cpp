// Code-page conversions over iconv, with Windows' substitution and size rules. A single-byte
// code page converts through a table of its 256 bytes, built from iconv once.
#include "platform/win32/code_page.h"

#include <iconv.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <iterator>
#include <mutex>
#include <string_view>
#include <vector>

#include "platform/win32/last_error.h"
#include "platform/win32/wide_string.h"

namespace {

// Chooses the conversion path: a lookup table, iconv character by character, or the UTF-8 code
// below.
enum class Kind { single_byte, double_byte, utf8 };

// One row per supported code page. The UTF-8 row has no iconv name because its conversions never
// go through iconv, so its kind must be checked before the name is used.
struct CodePageInfo {
    UINT code_page;
    const char* iconv_name;
    Kind kind;
    UINT oem_code_page;    // the OEM code page of a system whose ANSI code page this is
    char16_t default_wide;  // what an undecodable byte sequence becomes
};

// The code pages this layer converts.
const CodePageInfo kCodePages[] = {
    {437, "CP437", Kind::single_byte, 437, u'?'},
    {850, "CP850", Kind::single_byte, 850, u'?'},
    {852, "CP852", Kind::single_byte, 852, u'?'},
    {866, "CP866", Kind::single_byte, 866, u'?'},
    {874, "CP874", Kind::single_byte, 874, u'?'},
    {932, "CP932", Kind::double_byte, 932, 0x30FB},
    {936, "CP936", Kind::double_byte, 936, 0x003F},
    {949, "CP949", Kind::double_byte, 949, 0x003F},
    {950, "CP950", Kind::double_byte, 950, 0x003F},
    {1250, "CP1250", Kind::single_byte, 852, u'?'},
    {1251, "CP1251", Kind::single_byte, 866, u'?'},
    {1252, "CP1252", Kind::single_byte, 437, u'?'},
    {1253, "CP1253", Kind::single_byte, 737, u'?'},
    {1254, "CP1254", Kind::single_byte, 857, u'?'},
    {1255, "CP1255", Kind::single_byte, 862, u'?'},
    {1256, "CP1256", Kind::single_byte, 720, u'?'},
    {1257, "CP1257", Kind::single_byte, 775, u'?'},
    {1258, "CP1258", Kind::single_byte, 1258, u'?'},
    {10000, "MACINTOSH", Kind::single_byte, 437, u'?'},
    {20127, "ASCII", Kind::single_byte, 437, u'?'},
    {28591, "ISO-8859-1", Kind::single_byte, 437, u'?'},
    {65001, nullptr, Kind::utf8, 437, 0xFFFD},
};

// Bytes that Windows maps but iconv leaves undefined; they convert both ways.
struct ExtraByte {
    UINT code_page;
    unsigned char byte;
    char16_t wide;
};
// Consulted only after iconv has refused a character, so a row here never overrides a mapping that
// iconv has.
const ExtraByte kExtraBytes[] = {
    {1252, 0x81, 0x0081}, {1252, 0x8D, 0x008D}, {1252, 0x8F, 0x008F},
    {1252, 0x90, 0x0090}, {1252, 0x9D, 0x009D}, {932, 0x80, 0x0080},
    {932, 0xA0, 0xF8F0},  {932, 0xFD, 0xF8F1},  {932, 0xFE, 0xF8F2},
    {932, 0xFF, 0xF8F3},
};

constexpr UINT kDefaultAnsiCodePage = 1252;
// 0 means that nothing is forced and the environment decides.
std::atomic<UINT> g_ansi_override{0};

const CodePageInfo* find_code_page(UINT code_page)
{
    for (const CodePageInfo& info : kCodePages)
        if (info.code_page == code_page)
            return &info;
    return nullptr;
}

UINT ansi_from_environment()
{
    // The variable is read once, on first use, and the initialisation of a local static is
    // thread-safe. Changing the environment afterwards has no effect.
    static const UINT from_env = [] {
        const char* text = std::getenv(win32::kAnsiCodePageVariable);
        if (text == nullptr || *text == 0)
            return kDefaultAnsiCodePage;
        char* end = nullptr;
        const unsigned long value = std::strtoul(text, &end, 10);
        // The whole text must be a number, so "1252x" falls back to the default. Placeholder
        // values up to CP_THREAD_ACP are refused because the answer has to be a real code page:
        // resolve() looks it up in the table directly.
        if (*end != 0 || value <= CP_THREAD_ACP || find_code_page(static_cast<UINT>(value)) == nullptr)
            return kDefaultAnsiCodePage;
        return static_cast<UINT>(value);
    }();
    return from_env;
}

// The code page a call means once CP_ACP and its relatives are resolved; null when unknown.
const CodePageInfo* resolve(UINT code_page)
{
    // The placeholders are replaced in one step, so the rest of the code works with a table row
    // and never sees CP_ACP itself.
    switch (code_page) {
    case CP_ACP:
    case CP_THREAD_ACP:
        return find_code_page(GetACP());
    case CP_OEMCP:
        return find_code_page(GetOEMCP());
    case CP_MACCP:
        return find_code_page(10000);
    default:
        return find_code_page(code_page);
    }
}

bool is_lead_byte(const CodePageInfo& info, unsigned char b)
{
    if (info.kind != Kind::double_byte)
        return false;
    // In 932 the bytes 0xA0 to 0xDF between the two lead ranges stand alone, among them the
    // half-width katakana. The other double-byte pages have one unbroken range.
    if (info.code_page == 932)
        return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    return b >= 0x81 && b <= 0xFE;
}

// One iconv descriptor per thread, direction and code page, kept open for reuse.
class IconvCache {
public:
    // The cache is local to a thread, so its descriptors are closed when that thread ends.
    ~IconvCache()
    {
        for (Entry& e : entries_)
            iconv_close(e.cd);
    }
    iconv_t get(const char* to, const char* from)
    {
        // Names are compared by address, not by content, and the cache keeps the pointers, so
        // callers must pass strings that live as long as the program. Equal names at different
        // addresses cost only a second descriptor.
        for (Entry& e : entries_)
            if (e.to == to && e.from == from) {
                // An earlier conversion may have stopped halfway; this returns the descriptor to
                // its initial state before it is used again.
                iconv(e.cd, nullptr, nullptr, nullptr, nullptr);
                return e.cd;
            }
        iconv_t cd = iconv_open(to, from);
        // A failed open is not remembered, so the next request tries again.
        if (cd == reinterpret_cast<iconv_t>(-1))
            return cd;
        entries_.push_back({to, from, cd});
        return cd;
    }

private:
    struct Entry {
        const char* to;
        const char* from;
        iconv_t cd;
    };
    std::vector<Entry> entries_;
};

iconv_t cached_iconv(const char* to, const char* from)
{
    thread_local IconvCache cache;
    return cache.get(to, from);
}

// --- UTF-8 ---------------------------------------------------------------------------

// Decodes UTF-8; false on an invalid sequence when strict, else each bad piece gives U+FFFD.
bool decode_utf8(const unsigned char* s, std::size_t n, bool strict, std::u16string& out)
{
    std::size_t i = 0;
    while (i < n) {
        const unsigned char b = s[i];
        char32_t cp = 0;
        std::size_t need = 0;
        // The smallest code point that needs this many bytes. It catches overlong forms: E0 80 80
        // decodes to 0, which is below 0x800.
        char32_t min = 0;
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        } else if (b >= 0xC2 && b <= 0xDF) {
            // Lead bytes C0 and C1 are left out of this range because they could only begin
            // overlong forms.
            cp = b & 0x1F, need = 1, min = 0x80;
        } else if (b >= 0xE0 && b <= 0xEF) {
            cp = b & 0x0F, need = 2, min = 0x800;
        } else if (b >= 0xF0 && b <= 0xF4) {
            cp = b & 0x07, need = 3, min = 0x10000;
        } else {
            if (strict)
                return false;
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        std::size_t j = 1;
        // Stops at the first byte that is not a continuation byte, or at the end of the text. Only
        // a complete sequence leaves j at need + 1.
        for (; j <= need && i + j < n && (s[i + j] & 0xC0) == 0x80; ++j)
            cp = (cp << 6) | (s[i + j] & 0x3F);
        // Besides cut and overlong sequences, this refuses values past U+10FFFF and encoded
        // surrogates, which are not characters of their own.
        if (j <= need || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            if (strict)
                return false;
            out.push_back(0xFFFD);
            // Skips the lead byte and the continuation bytes that were taken, but not the byte
            // that broke the sequence. E2 82 41 gives one U+FFFD, and 41 is then read as the
            // letter A.
            i += j;
            continue;
        }
        if (cp >= 0x10000) {
            // The 20 bits left are split into two halves of 10. U+1F600 leaves 0xF600, which gives
            // 0x3D and 0x200, so the pair is D83D DE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += need + 1;
    }
    return true;
}

// Splits UTF-16 into code points; a lone surrogate is reported as 0xFFFFFFFF.
constexpr char32_t kLoneSurrogate = 0xFFFFFFFF;
std::vector<char32_t> code_points(const char16_t* s, std::size_t n)
{
    std::vector<char32_t> cps;
    cps.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t c = s[i];
        // The bound on i + 1 is tested before the next unit is read, so a high surrogate at the
        // end counts as lone.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            cps.push_back(0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (s[i + 1] - 0xDC00));
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            cps.push_back(kLoneSurrogate);
        } else {
            cps.push_back(c);
        }
    }
    return cps;
}

// UTF-8 of a UTF-16 text; a lone surrogate fails when strict and becomes U+FFFD otherwise.
bool encode_utf8(const char16_t* s, std::size_t n, bool strict, std::string& out)
{
    // Works on a copy because lone surrogates are replaced in place before the whole text is
    // converted.
    std::u16string text(s, n);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // Steps over the low half, which would otherwise be taken for a lone surrogate on the
            // next turn.
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            if (strict)
                return false;
            text[i] = 0xFFFD;
        }
    }
    out = win32::wide_to_utf8(text);
    return true;
}

// --- the iconv code pages --------------------------------------------------------------

const ExtraByte* extra_for_byte(UINT code_page, unsigned char b)
{
    for (const ExtraByte& e : kExtraBytes)
        if (e.code_page == code_page && e.byte == b)
            return &e;
    return nullptr;
}

const ExtraByte* extra_for_wide(UINT code_page, char32_t cp)
{
    for (const ExtraByte& e : kExtraBytes)
        if (e.code_page == code_page && e.wide == cp)
            return &e;
    return nullptr;
}

// Decodes a code page's bytes; false on an undecodable sequence when strict.
bool decode_iconv(const CodePageInfo& info, const unsigned char* s, std::size_t n, bool strict,
                  std::u16string& out)
{
    iconv_t cd = cached_iconv("UTF-16LE", info.iconv_name);
    // An encoding that iconv does not know fails here even when the caller is not strict, since no
    // byte could be decoded.
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    std::size_t i = 0;
    while (i < n) {
        // One character at a time, so that a bad byte is replaced without losing its neighbours.
        const std::size_t len = (is_lead_byte(info, s[i]) && i + 1 < n) ? 2 : 1;
        char16_t buf[4];
        char* in = const_cast<char*>(reinterpret_cast<const char*>(s + i));
        std::size_t in_left = len;
        char* outp = reinterpret_cast<char*>(buf);
        std::size_t out_left = sizeof buf;
        // Each character starts from the initial state, so a failed one leaves nothing behind that
        // could change the next.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (is_lead_byte(info, s[i]) && i + 1 >= n) {
            // iconv is not asked about this byte; it goes straight to the extra table and the
            // replacement below.
            in_left = 1;  // a lead byte at the very end has no partner
        } else if (iconv(cd, &in, &in_left, &outp, &out_left) != static_cast<std::size_t>(-1) && in_left == 0) {
            // iconv counts bytes, so the used part of the buffer is halved to get UTF-16 units.
            const std::size_t produced = (sizeof buf - out_left) / 2;
            out.append(buf, produced);
            i += len;
            continue;
        }
        // Only the first byte is looked up, and only that one is consumed: in 932 a 0x80, which
        // iconv refuses, gives U+0080.
        if (const ExtraByte* e = extra_for_byte(info.code_page, s[i])) {
            out.push_back(e->wide);
            ++i;
            continue;
        }
        if (strict)
            return false;
        out.push_back(info.default_wide);
        // A lead byte with a bad trail: the trail is read again on its own, as Windows does
        // for a trail that is a single-byte character.
        ++i;
    }
    return true;
}

// The bytes of one code point in the code page, appended to `out`; false when it has none.
bool encode_one_iconv(const CodePageInfo& info, iconv_t cd, char32_t cp, std::string& out)
{
    if (cp != kLoneSurrogate) {
        // The value is handed over as its four bytes in memory, which match UTF-32LE on a
        // little-endian machine. Naming the byte order also spares a byte order mark.
        char32_t one = cp;
        char* in = reinterpret_cast<char*>(&one);
        std::size_t in_left = sizeof one;
        char buf[8];
        char* outp = buf;
        std::size_t out_left = sizeof buf;
        // The descriptor is shared by all characters of a text, and a refused one must not affect
        // the next.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &in, &in_left, &outp, &out_left) != static_cast<std::size_t>(-1) && in_left == 0) {
            out.append(buf, sizeof buf - out_left);
            return true;
        }
        if (const ExtraByte* e = extra_for_wide(info.code_page, cp)) {
            out.push_back(static_cast<char>(e->byte));
            return true;
        }
    }
    return false;
}

bool encode_iconv(const CodePageInfo& info, const std::vector<char32_t>& cps, std::string_view default_bytes,
                  bool& used_default, std::string& out)
{
    iconv_t cd = cached_iconv(info.iconv_name, "UTF-32LE");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    for (char32_t cp : cps) {
        if (encode_one_iconv(info, cd, cp, out))
            continue;
        // The default is written once per code point, so a surrogate pair without a mapping gives
        // one default and not two. A lone surrogate always ends up here.
        out += default_bytes;
        used_default = true;
    }
    return true;
}

// --- the single-byte code pages ------------------------------------------------------------

// A single-byte code page's characters: the one each byte decodes to (or none), and the byte
// each of those characters encodes to, by the character's high and low byte. Characters
// outside it are asked of iconv, which may still encode some (1258 writes a composed letter
// as letter and accent).
struct SingleByteTable {
    bool available = false;  // iconv knows the code page
    char16_t wide[256] = {};
    bool defined[256] = {};
    // Per high byte of a character, 256 entries of 0x100 | its byte; 0 for none.
    std::uint16_t* encoded[256] = {};
};
// Byte by byte, each decoded on its own and flushed, so that a code page whose decoder waits
// for a combining accent still gives every byte its own character.
void build_single_byte_table(const CodePageInfo& info, SingleByteTable& table)
{
    // The table opens its own descriptors instead of using the thread's cache, as they are needed
    // for this one build and closed at its end.
    iconv_t decoder = iconv_open("UTF-16LE", info.iconv_name);
    iconv_t encoder = iconv_open(info.iconv_name, "UTF-32LE");
    table.available = decoder != reinterpret_cast<iconv_t>(-1) && encoder != reinterpret_cast<iconv_t>(-1);
    for (int b = 0; table.available && b < 256; ++b) {
        char byte = static_cast<char>(b);
        char* in = &byte;
        std::size_t in_left = 1;
        char16_t buf[4];
        char* outp = reinterpret_cast<char*>(buf);
        std::size_t out_left = sizeof buf;
        iconv(decoder, nullptr, nullptr, nullptr, nullptr);
        // The second call, without input, makes iconv give out a character it holds back while
        // waiting for an accent. A byte counts as decoded only if exactly one UTF-16 unit came out
        // in total.
        const bool decoded = iconv(decoder, &in, &in_left, &outp, &out_left) != static_cast<std::size_t>(-1) &&
                             in_left == 0 && iconv(decoder, nullptr, nullptr, &outp, &out_left) != static_cast<std::size_t>(-1) &&
                             sizeof buf - out_left == sizeof(char16_t);
        if (decoded) {
            table.wide[b] = buf[0];
            table.defined[b] = true;
        } else if (const ExtraByte* e = extra_for_byte(info.code_page, static_cast<unsigned char>(b))) {
            table.wide[b] = e->wide;
            table.defined[b] = true;
        }
    }
    // A separate pass, as it turns the finished decoding side around. A character that does not
    // encode to a single byte stays out of the table and is left to iconv at conversion time.
    for (int b = 0; table.available && b < 256; ++b) {
        std::string bytes;
        if (!table.defined[b] || !encode_one_iconv(info, encoder, table.wide[b], bytes) || bytes.size() != 1)
            continue;
        // Rows are allocated only for high bytes that occur. In 1252 the byte 0x80 is U+20AC, so
        // row 0x20 holds 0x180 at index 0xAC.
        std::uint16_t*& row = table.encoded[table.wide[b] >> 8];
        if (row == nullptr)
            row = new std::uint16_t[256]();
        // The 0x100 bit marks a filled entry; without it the byte 0 could not be told from an
        // empty one.
        row[table.wide[b] & 0xFF] = static_cast<std::uint16_t>(0x100 | static_cast<unsigned char>(bytes[0]));
    }
    if (decoder != reinterpret_cast<iconv_t>(-1))
        iconv_close(decoder);
    if (encoder != reinterpret_cast<iconv_t>(-1))
        iconv_close(encoder);
}

// The table of a single-byte code page, built on first use; never freed.
const SingleByteTable& single_byte_table(const CodePageInfo& info)
{
    constexpr std::size_t kCount = std::size(kCodePages);
    static std::once_flag built[kCount];
    static SingleByteTable* tables = new SingleByteTable[kCount];
    // The index is the row's position, so info must refer to an element of kCodePages and not to a
    // copy.
    const std::size_t index = static_cast<std::size_t>(&info - kCodePages);
    // Threads that ask for the same code page at once wait for a single build. Each page has its
    // own flag, so different pages do not hold each other up.
    std::call_once(built[index], [&] { build_single_byte_table(info, tables[index]); });
    return tables[index];
}

// Decodes into `out`, which has room for `n` characters; false on an undefined byte when strict.
bool decode_single_byte(const CodePageInfo& info, const SingleByteTable& table, const unsigned char* s,
                        std::size_t n, bool strict, char16_t* out)
{
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char b = s[i];
        if (!table.defined[b] && strict)
            return false;
        // Without an output buffer the loop only checks the bytes, which lets a caller look for
        // undefined ones without writing.
        if (out != nullptr)
            out[i] = table.defined[b] ? table.wide[b] : info.default_wide;
    }
    return true;
}

void encode_single_byte(const CodePageInfo& info, const SingleByteTable& table, const char16_t* s, std::size_t n,
                        std::string_view default_bytes, bool& used_default, std::string& out)
{
    // Sized for one byte per unit so that table hits are stored directly; `at` is the true length
    // until the final resize.
    out.resize(n);
    std::size_t at = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t c = s[i];
        if (const std::uint16_t* row = table.encoded[c >> 8]; row != nullptr && row[c & 0xFF] != 0) {
            if (at == out.size())
                out.resize(out.size() + n - i);
            out[at++] = static_cast<char>(row[c & 0xFF] & 0xFF);
            continue;
        }
        // Outside the table: a surrogate pair is one character, and iconv has the last word.
        char32_t cp = c;
        // The pair is taken as one character, so it costs one lookup and at most one default.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            cp = kLoneSurrogate;
        }
        // The spare room is cut off first because the encoder appends at the end of the string.
        out.resize(at);
        iconv_t cd = cached_iconv(info.iconv_name, "UTF-32LE");
        if (cd == reinterpret_cast<iconv_t>(-1) || !encode_one_iconv(info, cd, cp, out)) {
            out += default_bytes;
            used_default = true;
        }
        at = out.size();
        // Room is restored for one byte per unit still to come. With 5 units, a pair at 1 and 2
        // and `at` now 2, the size becomes 4, enough for units 3 and 4.
        out.resize(at + n - i - 1);
    }
    out.resize(at);
}

int fail(DWORD error)
{
    // 0 is the failure answer of both conversion functions, so they can return this call directly.
    SetLastError(error);
    return 0;
}

}  // namespace

extern "C" UINT GetACP(void)
{
    // Relaxed order is enough because the number stands alone; no other data is published with it.
    const UINT forced = g_ansi_override.load(std::memory_order_relaxed);
    return forced != 0 ? forced : ansi_from_environment();
}

extern "C" UINT GetOEMCP(void)
{
    const CodePageInfo* info = find_code_page(GetACP());
    return info != nullptr ? info->oem_code_page : 437;
}

extern "C" BOOL IsValidCodePage(UINT code_page)
{
    // CP_ACP and its relatives are accepted by the conversions but are not code pages themselves,
    // so they answer FALSE here.
    if (code_page <= CP_THREAD_ACP)
        return FALSE;
    return find_code_page(code_page) != nullptr ? TRUE : FALSE;
}

extern "C" BOOL IsDBCSLeadByteEx(UINT code_page, BYTE test_char)
{
    const CodePageInfo* info = resolve(code_page);
    if (info == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return is_lead_byte(*info, test_char) ? TRUE : FALSE;
}

extern "C" BOOL IsDBCSLeadByte(BYTE test_char)
{
    return IsDBCSLeadByteEx(CP_ACP, test_char);
}

extern "C" int MultiByteToWideChar(UINT code_page, DWORD flags, LPCSTR multi_byte, int multi_byte_len,
                                   LPWSTR wide, int wide_len)
{
    // An empty input is an error rather than an empty result, so callers must handle it
    // themselves. A null output is allowed only when wide_len is 0, which asks for the size. The
    // same pointer may not serve as input and output.
    if (multi_byte == nullptr || multi_byte_len == 0 || multi_byte_len < -1 || wide_len < 0 ||
        (wide_len > 0 && wide == nullptr) ||
        (wide_len > 0 && static_cast<const void*>(wide) == static_cast<const void*>(multi_byte)))
        return fail(ERROR_INVALID_PARAMETER);
    const CodePageInfo* info = resolve(code_page);
    if (info == nullptr)
        return fail(ERROR_INVALID_PARAMETER);
    // Unknown flags are refused for UTF-8 only; for the other code pages they are ignored.
    if (info->kind == Kind::utf8 && (flags & ~MB_ERR_INVALID_CHARS) != 0)
        return fail(ERROR_INVALID_FLAGS);

    // With -1 the terminator is part of the input, so it is converted and counted: "ab" answers 3.
    // An explicit length adds no terminator to the output.
    const std::size_t n = multi_byte_len == -1 ? std::strlen(multi_byte) + 1 : static_cast<std::size_t>(multi_byte_len);
    const auto* bytes = reinterpret_cast<const unsigned char*>(multi_byte);
    const bool strict = (flags & MB_ERR_INVALID_CHARS) != 0;
    // A single-byte code page gives one character per byte, straight into the caller's buffer.
    if (info->kind == Kind::single_byte) {
        const SingleByteTable& table = single_byte_table(*info);
        if (!table.available)
            return fail(ERROR_NO_UNICODE_TRANSLATION);
        if (n > 0x7FFFFFFF)
            return fail(ERROR_INVALID_PARAMETER);
        // A strict call checks the bytes before it reports a short buffer, so an undecodable text
        // gives the translation error whatever the buffer size.
        if (wide_len > 0 && n > static_cast<std::size_t>(wide_len)) {
            if (!decode_single_byte(*info, table, bytes, n, strict, nullptr))
                return fail(ERROR_NO_UNICODE_TRANSLATION);
            return fail(ERROR_INSUFFICIENT_BUFFER);
        }
        // When a strict decode fails here, the characters before the bad byte are already in the
        // caller's buffer.
        if (!decode_single_byte(*info, table, bytes, n, strict, wide_len == 0 ? nullptr : wide))
            return fail(ERROR_NO_UNICODE_TRANSLATION);
        return static_cast<int>(n);
    }
    std::u16string text;
    // One unit per byte is enough for UTF-8, where even a four-byte sequence gives just two units.
    text.reserve(n);
    const bool ok = info->kind == Kind::utf8 ? decode_utf8(bytes, n, strict, text)
                                             : decode_iconv(*info, bytes, n, strict, text);
    if (!ok)
        return fail(ERROR_NO_UNICODE_TRANSLATION);
    if (text.size() > 0x7FFFFFFF)
        return fail(ERROR_INVALID_PARAMETER);
    const int needed = static_cast<int>(text.size());
    if (wide_len == 0)
        return needed;
    // On this path the text is complete before the size is compared, so a buffer that is too small
    // is left untouched.
    if (needed > wide_len)
        return fail(ERROR_INSUFFICIENT_BUFFER);
    std::memcpy(wide, text.data(), text.size() * sizeof(WCHAR));
    return needed;
}

extern "C" int WideCharToMultiByte(UINT code_page, DWORD flags, LPCWSTR wide, int wide_len, LPSTR multi_byte,
                                   int multi_byte_len, LPCSTR default_char, LPBOOL used_default_char)
{
    if (wide == nullptr || wide_len == 0 || wide_len < -1 || multi_byte_len < 0 ||
        (multi_byte_len > 0 && multi_byte == nullptr) ||
        (multi_byte_len > 0 && static_cast<const void*>(wide) == static_cast<const void*>(multi_byte)))
        return fail(ERROR_INVALID_PARAMETER);
    const CodePageInfo* info = resolve(code_page);
    if (info == nullptr)
        return fail(ERROR_INVALID_PARAMETER);
    if (info->kind == Kind::utf8) {
        // UTF-8 can encode every character, so a default has no meaning, and merely passing one of
        // these pointers is an error.
        if (default_char != nullptr || used_default_char != nullptr)
            return fail(ERROR_INVALID_PARAMETER);
        if ((flags & ~WC_ERR_INVALID_CHARS) != 0)
            return fail(ERROR_INVALID_FLAGS);
    }
    // Cleared before the conversion, so a call that fails later leaves FALSE here.
    if (used_default_char != nullptr)
        *used_default_char = FALSE;

    std::size_t n = 0;
    if (wide_len == -1) {
        while (wide[n] != 0)
            ++n;
        // The terminator counts as input, so it appears in the output and in the answer.
        ++n;
    } else {
        n = static_cast<std::size_t>(wide_len);
    }
    std::string bytes;
    bytes.reserve(n);
    if (info->kind == Kind::utf8) {
        if (!encode_utf8(wide, n, (flags & WC_ERR_INVALID_CHARS) != 0, bytes))
            return fail(ERROR_NO_UNICODE_TRANSLATION);
    } else {
        // A double-byte code page may take a two-byte default; a single-byte one takes one.
        std::string_view default_bytes = "?";
        // A default that starts with a zero byte is treated as absent and "?" stays in use. Beyond
        // the first character the default is ignored.
        if (default_char != nullptr && default_char[0] != 0) {
            const bool pair = info->kind == Kind::double_byte &&
                              is_lead_byte(*info, static_cast<unsigned char>(default_char[0])) && default_char[1] != 0;
            default_bytes = std::string_view(default_char, pair ? 2 : 1);
        }
        bool used = false;
        if (info->kind == Kind::single_byte) {
            const SingleByteTable& table = single_byte_table(*info);
            if (!table.available)
                return fail(ERROR_INVALID_PARAMETER);
            // Takes the UTF-16 units as they are and joins surrogate pairs itself, while the
            // double-byte path below needs them split into code points first.
            encode_single_byte(*info, table, wide, n, default_bytes, used, bytes);
        } else if (!encode_iconv(*info, code_points(wide, n), default_bytes, used, bytes)) {
            return fail(ERROR_INVALID_PARAMETER);
        }
        if (used_default_char != nullptr)
            *used_default_char = used ? TRUE : FALSE;
    }
    if (bytes.size() > 0x7FFFFFFF)
        return fail(ERROR_INVALID_PARAMETER);
    const int needed = static_cast<int>(bytes.size());
    if (multi_byte_len == 0)
        return needed;
    // The needed size is not part of this failure; a caller learns it by calling with a length of
    // 0.
    if (needed > multi_byte_len)
        return fail(ERROR_INSUFFICIENT_BUFFER);
    std::memcpy(multi_byte, bytes.data(), bytes.size());
    return needed;
}

namespace win32 {

bool set_ansi_code_page(UINT code_page)
{
    // 0 is accepted and removes the override, which gives the choice back to the environment. A
    // refused value leaves the current setting as it was.
    if (code_page != 0 && (code_page <= CP_THREAD_ACP || find_code_page(code_page) == nullptr))
        return false;
    g_ansi_override.store(code_page, std::memory_order_relaxed);
    return true;
}

}  // namespace win32
