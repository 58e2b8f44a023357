// Building and walking version blocks; every length is checked against its parent's.
#include "platform/setup/version_block.h"
#include "platform/win32/byte_order.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Lays a version declaration out as a tree of nodes in one byte vector, and finds values in such a
// tree by path. Building goes from the inside out: node copies finished children into their
// parent, so a parent's length is known once they are in. Finding goes from the root down:
// read_node checks a node against its parent's end before version_block_find uses any of its
// offsets. Both directions rely on nodes starting at multiples of 4 from the block's start.
constexpr WORD kBinaryNode = 0;
constexpr WORD kTextNode = 1;
constexpr std::size_t kNodeHeader = 6;

// Pads by the vector's own size. That stays right after nesting, because node places each child at
// a multiple of 4 in its parent.
void pad4(std::vector<BYTE>& out)
{
    while (out.size() % 4 != 0)
        out.push_back(0);
}

void put_word(std::vector<BYTE>& out, std::size_t at, WORD value)
{
    out[at] = static_cast<BYTE>(value & 0xFF);
    out[at + 1] = static_cast<BYTE>(value >> 8);
}

// Widens each character to a little-endian 16-bit unit and ends with a zero unit: "ab" becomes 61
// 00 62 00 00 00.
void put_text(std::vector<BYTE>& out, std::string_view ascii)
{
    for (char c : ascii) {
        out.push_back(static_cast<BYTE>(c));
        out.push_back(0);
    }
    out.push_back(0);
    out.push_back(0);
}

// One node: its header, key, value and the children already laid out.
std::vector<BYTE> node(std::string_view key, WORD type, const std::vector<BYTE>& value, WORD value_length,
                       const std::vector<std::vector<BYTE>>& children)
{
    // The header is reserved as zeros and filled in at the end, when the size is known. For
    // "FileVersion" it takes 6 bytes and the key 24, which makes 30, padded to 32 before the
    // value.
    std::vector<BYTE> out(kNodeHeader, 0);
    put_text(out, key);
    pad4(out);
    out.insert(out.end(), value.begin(), value.end());
    for (const std::vector<BYTE>& child : children) {
        // Padding goes in front of a child, so a node's length leaves out the padding between it
        // and its next sibling.
        pad4(out);
        out.insert(out.end(), child.begin(), child.end());
    }
    put_word(out, 0, static_cast<WORD>(out.size()));
    put_word(out, 2, value_length);
    put_word(out, 4, type);
    return out;
}

// The leading numbers of a version text, separated by anything that is no digit.
void version_numbers(const std::string& text, WORD numbers[4])
{
    std::size_t i = 0;
    for (int n = 0; n < 4; ++n) {
        while (i < text.size() && (text[i] < '0' || text[i] > '9'))
            ++i;
        unsigned long value = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            value = value * 10 + static_cast<unsigned long>(text[i] - '0');
            // Capping after each digit keeps the value within a WORD and the multiplication from
            // overflowing however long the run of digits is: 70000 becomes 65535.
            if (value > 0xFFFF)
                value = 0xFFFF;
            ++i;
        }
        numbers[n] = static_cast<WORD>(value);
    }
}

// Folds A to Z alone; other units must match exactly. The cast to unsigned char keeps a negative
// char from turning into a huge number.
bool ascii_equal_nocase(char16_t a, char b)
{
    auto fold = [](unsigned c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
    return fold(a) == fold(static_cast<unsigned char>(b));
}

// Positions are counted from the start of the block, not of the node, so they can be used on the
// block pointer directly.
struct Node {
    std::size_t start = 0;
    std::size_t length = 0;
    WORD value_length = 0;
    WORD type = 0;
    std::size_t key = 0;       // the key's first character
    std::size_t key_chars = 0;
    std::size_t value = 0;     // the value's start
    std::size_t value_bytes = 0;
    std::size_t children = 0;  // the first child's start
};

// Reads the node at `start`, which must end within `limit`.
bool read_node(const BYTE* block, std::size_t start, std::size_t limit, Node& n)
{
    if (start + kNodeHeader > limit)
        return false;
    n.start = start;
    n.length = load16(block + start);
    n.value_length = load16(block + start + 2);
    n.type = load16(block + start + 4);
    // The smallest node is 8 bytes: the header and the terminator of an empty key. This minimum
    // also guarantees that a walk over siblings moves forward.
    if (n.length < kNodeHeader + 2 || start + n.length > limit)
        return false;
    const std::size_t end = start + n.length;
    std::size_t at = start + kNodeHeader;
    n.key = at;
    while (at + 2 <= end && load16(block + at) != 0)
        at += 2;
    if (at + 2 > end)
        return false;  // a key without its terminator
    n.key_chars = (at - n.key) / 2;
    at += 2;
    at = (at + 3) & ~static_cast<std::size_t>(3);
    n.value = at;
    const std::size_t value_bytes = n.type == kTextNode ? std::size_t{n.value_length} * 2 : n.value_length;
    // The first test must come first, or the subtraction could wrap around when the padded key
    // ends past the node.
    if (n.value > end || value_bytes > end - n.value)
        return false;
    n.value_bytes = value_bytes;
    // May lie past the node's end when the node has no children; the caller's loop condition then
    // stops before reading there.
    n.children = (n.value + value_bytes + 3) & ~static_cast<std::size_t>(3);
    return true;
}

bool key_is(const BYTE* block, const Node& n, std::string_view key)
{
    // Comparing the lengths first keeps a key from matching a longer one that starts the same.
    if (n.key_chars != key.size())
        return false;
    for (std::size_t i = 0; i < key.size(); ++i)
        if (!ascii_equal_nocase(static_cast<char16_t>(load16(block + n.key + 2 * i)), key[i]))
            return false;
    return true;
}

}  // namespace

std::vector<BYTE> version_block_build(const VersionDeclaration& declaration)
{
    WORD numbers[4];
    version_numbers(declaration.file_version, numbers);
    VS_FIXEDFILEINFO fixed{};
    fixed.dwSignature = VS_FFI_SIGNATURE;
    fixed.dwStrucVersion = 0x00010000;
    fixed.dwFileVersionMS = (DWORD{numbers[0]} << 16) | numbers[1];
    fixed.dwFileVersionLS = (DWORD{numbers[2]} << 16) | numbers[3];
    fixed.dwProductVersionMS = fixed.dwFileVersionMS;
    fixed.dwProductVersionLS = fixed.dwFileVersionLS;
    fixed.dwFileFlagsMask = 0x3F;
    fixed.dwFileOS = 0x00040004;  // VOS_NT_WINDOWS32
    fixed.dwFileType = 2;         // VFT_DLL
    std::vector<BYTE> fixed_bytes(sizeof fixed);
    std::memcpy(fixed_bytes.data(), &fixed, sizeof fixed);

    std::vector<BYTE> text;
    put_text(text, declaration.file_version);
    const std::vector<BYTE> file_version =
        node("FileVersion", kTextNode, text, static_cast<WORD>(declaration.file_version.size() + 1), {});
    // Eight hex digits and the terminator. Language 0x0409 and code page 1200, which is 0x04B0,
    // give "040904B0".
    char table_key[9];
    std::snprintf(table_key, sizeof table_key, "%04X%04X", declaration.language, declaration.code_page);
    const std::vector<BYTE> table = node(table_key, kTextNode, {}, 0, {file_version});
    const std::vector<BYTE> strings = node("StringFileInfo", kTextNode, {}, 0, {table});
    // The language word comes first, so the default declaration gives the bytes 09 04 B0 04.
    const std::vector<BYTE> translation_value = {
        static_cast<BYTE>(declaration.language & 0xFF), static_cast<BYTE>(declaration.language >> 8),
        static_cast<BYTE>(declaration.code_page & 0xFF), static_cast<BYTE>(declaration.code_page >> 8)};
    const std::vector<BYTE> translation = node("Translation", kBinaryNode, translation_value, 4, {});
    const std::vector<BYTE> vars = node("VarFileInfo", kTextNode, {}, 0, {translation});
    return node("VS_VERSION_INFO", kBinaryNode, fixed_bytes, sizeof fixed, {strings, vars});
}

bool version_block_find(const BYTE* block, std::size_t size, std::string_view path, VersionValue& found)
{
    Node current;
    if (block == nullptr || !read_node(block, 0, size, current))
        return false;
    std::size_t at = 0;
    for (;;) {
        // Leading, doubled and trailing backslashes are skipped, so the path "\" names no child
        // and ends at the root.
        while (at < path.size() && path[at] == '\\')
            ++at;
        if (at >= path.size())
            break;
        const std::size_t end = path.find('\\', at);
        const std::string_view key = path.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        at = end == std::string_view::npos ? path.size() : end;
        // The child of that key, among the children that lie whole within the current node.
        const std::size_t limit = current.start + current.length;
        std::size_t child = current.children;
        bool matched = false;
        Node next;
        while (child + kNodeHeader <= limit) {
            // A damaged sibling in front of the wanted child ends the search, since its length
            // cannot be trusted to reach the next one.
            if (!read_node(block, child, limit, next))
                return false;
            if (key_is(block, next, key)) {
                matched = true;
                break;
            }
            // Rounds up over the padding that the child's length leaves out: a child at 92 with
            // length 42 ends at 134, and the next starts at 136.
            child = (child + next.length + 3) & ~static_cast<std::size_t>(3);
        }
        if (!matched)
            return false;
        current = next;
    }
    // The result is written only on success. It holds an offset into the caller's block, so it is
    // of use only as long as that block is kept.
    found.offset = current.value;
    found.bytes = current.value_bytes;
    found.value_length = current.value_length;
    found.text = current.type == kTextNode;
    return true;
}
