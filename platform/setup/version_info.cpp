// Reading version information out of a file: an ELF module's own section, found through its
// section headers, or a resource container's version resource. Every offset and size read
// from the file is checked before it is used.
#include "platform/setup/version_info.h"

#include <elf.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/win32/ansi_text.h"
#include "platform/win32/byte_order.h"
#include "platform/win32/file_io.h"
#include "platform/win32/last_error.h"
#include "platform/win32/resource_table.h"

namespace {

constexpr std::size_t kMaxBlock = 0xFFFF;              // a block's length is one WORD
constexpr std::size_t kMaxContainer = 64u << 20;       // resource containers read whole
constexpr DWORD kAnsiAreaMarker = 0x41534E41;          // "ANSA": the ANSI copies follow

// Keeps reading until the buffer is full, because pread may return fewer bytes than asked. End of
// file counts as failure just like an error, so true means that all `size` bytes arrived.
bool read_at(int fd, std::uint64_t offset, void* buffer, std::size_t size)
{
    auto* out = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = pread(fd, out + done, size - done, static_cast<off_t>(offset + done));
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The 32-bit and 64-bit headers share field names but not layouts, so one body serves both. The
// path goes from the header to the section table, then to the section name table, then to the
// first section with the wanted name.
template <typename Ehdr, typename Shdr>
bool elf_section(int fd, std::uint64_t file_size, std::vector<BYTE>& block)
{
    Ehdr header;
    // The table is read as an array of Shdr, so the entry size must match exactly. The offset is
    // compared with the file size before the subtraction, which therefore cannot wrap. In a
    // 1000-byte file with e_shoff 900, two 64-byte entries need 128 bytes, more than the 100 left,
    // and are refused.
    if (!read_at(fd, 0, &header, sizeof header) || header.e_shentsize != sizeof(Shdr) || header.e_shnum == 0 ||
        header.e_shstrndx >= header.e_shnum || header.e_shoff > file_size ||
        std::uint64_t{header.e_shnum} * sizeof(Shdr) > file_size - header.e_shoff)
        return false;
    std::vector<Shdr> sections(header.e_shnum);
    if (!read_at(fd, header.e_shoff, sections.data(), sections.size() * sizeof(Shdr)))
        return false;
    const Shdr& names = sections[header.e_shstrndx];
    if (names.sh_offset > file_size || names.sh_size > file_size - names.sh_offset || names.sh_size > (1u << 20))
        return false;
    // The extra zero byte ends the last name even when the table itself does not, so strcmp stays
    // inside the buffer.
    std::vector<char> strings(names.sh_size + 1, 0);
    if (!read_at(fd, names.sh_offset, strings.data(), names.sh_size))
        return false;
    for (const Shdr& section : sections) {
        // A section whose name offset lies outside the table is passed over; it does not fail the
        // whole file.
        if (section.sh_name >= names.sh_size || std::strcmp(strings.data() + section.sh_name, kVersionSectionName) != 0)
            continue;
        // A NOBITS section has no bytes in the file to read. Six bytes is the least length
        // read_block accepts, and the extra three leave room for padding behind a block of the
        // greatest length. The first section of this name decides: when it is unfit, no later one
        // is tried.
        if (section.sh_type == SHT_NOBITS || section.sh_offset > file_size ||
            section.sh_size > file_size - section.sh_offset || section.sh_size < 6 || section.sh_size > kMaxBlock + 3)
            return false;
        block.resize(section.sh_size);
        return read_at(fd, section.sh_offset, block.data(), block.size());
    }
    return false;
}

bool container_version(int fd, std::uint64_t file_size, std::vector<BYTE>& block)
{
    // The limit comes before the allocation, since the whole file goes into memory.
    if (file_size > kMaxContainer)
        return false;
    std::vector<BYTE> bytes(file_size);
    if (!read_at(fd, 0, bytes.data(), bytes.size()))
        return false;
    win32::ResourceTable table;
    if (!win32::resource_table_parse(bytes.data(), bytes.size(), table))
        return false;
    const ResourceTableEntry* entry = win32::resource_table_find(table, kResourceTypeVersion, kVersionResourceName);
    if (entry == nullptr || entry->size > kMaxBlock)
        return false;
    // The block is copied out because `bytes` is gone when the function returns.
    block.assign(bytes.begin() + entry->offset, bytes.begin() + entry->offset + entry->size);
    return true;
}

// The block of the file, its length as the block's own first WORD says; false with the last
// error set.
bool read_block(LPCSTR file_name, std::vector<BYTE>& block)
{
    HANDLE file = CreateFileA(file_name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_REGULAR_FILE_ONLY, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    const int fd = win32::file_descriptor(file);
    LARGE_INTEGER size{};
    GetFileSizeEx(file, &size);
    const auto file_size = static_cast<std::uint64_t>(size.QuadPart);
    unsigned char ident[EI_NIDENT] = {};
    bool found = false;
    // Headers are read straight into structures, so only little-endian modules are taken. For a
    // file shorter than the identification read_at fails, but the bytes it did get stay in
    // `ident`, and the container test below can still match them.
    if (read_at(fd, 0, ident, sizeof ident) && std::memcmp(ident, ELFMAG, SELFMAG) == 0 &&
        ident[EI_DATA] == ELFDATA2LSB) {
        found = ident[EI_CLASS] == ELFCLASS64 ? elf_section<Elf64_Ehdr, Elf64_Shdr>(fd, file_size, block)
                : ident[EI_CLASS] == ELFCLASS32 ? elf_section<Elf32_Ehdr, Elf32_Shdr>(fd, file_size, block)
                                                : false;
    } else if (file_size >= 4 && std::memcmp(ident, "XRS1", 4) == 0) {
        found = container_version(fd, file_size, block);
    }
    CloseHandle(file);
    if (found && block.size() >= 2) {
        // The section or resource may be longer than the block in it. With 0x128 bytes read and a
        // first WORD of 0x125, the block is cut to 0x125; a first WORD above 0x128 is refused.
        const std::size_t length = load16(block.data());
        VersionValue root;
        found = length >= 6 && length <= block.size() && version_block_find(block.data(), length, "", root);
        block.resize(found ? length : 0);
    } else {
        found = false;
    }
    // Set after CloseHandle, so that closing the file cannot replace this error.
    if (!found)
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return found;
}

// Rounds up to a multiple of four: 101 becomes 104, and 104 stays 104.
std::size_t aligned4(std::size_t n)
{
    return (n + 3) & ~std::size_t{3};
}

// [block][marker, area size][ANSI area]: a text at offset v of the block is copied to 2v of the
// area, which fits any conversion of UTF-16 text into the ANSI code page.
std::size_t info_size(std::size_t block_length)
{
    // A block of 102 bytes takes 104 aligned, 8 for the two marker DWORDs and 2 * 102 + 4 = 208
    // for the area, 320 in all. GetFileVersionInfoA writes the same 208 into the marker, so the
    // two formulas must change together.
    return aligned4(block_length) + 8 + 2 * block_length + 4;
}

}  // namespace

extern "C" {

DWORD GetFileVersionInfoSizeA(LPCSTR file_name, LPDWORD handle)
{
    if (handle != nullptr)
        *handle = 0;
    std::vector<BYTE> block;
    if (file_name == nullptr || !read_block(file_name, block))
        return 0;
    return static_cast<DWORD>(info_size(block.size()));
}

BOOL GetFileVersionInfoA(LPCSTR file_name, DWORD, DWORD size, LPVOID data)
{
    std::vector<BYTE> block;
    if (file_name == nullptr || data == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!read_block(file_name, block))
        return FALSE;
    // The file is read again here, so the size is worked out afresh and does not rest on an
    // earlier GetFileVersionInfoSizeA call.
    const std::size_t needed = info_size(block.size());
    if (size < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    auto* out = static_cast<BYTE*>(data);
    // Clears the alignment gap and the ANSI area; bytes of the caller's buffer beyond `needed` are
    // left alone.
    std::memset(out, 0, needed);
    std::memcpy(out, block.data(), block.size());
    const DWORD marker[2] = {kAnsiAreaMarker, static_cast<DWORD>(2 * block.size() + 4)};
    // read_block made the block exactly as long as its first WORD says, so VerQueryValueA can find
    // the marker again from that WORD alone.
    std::memcpy(out + aligned4(block.size()), marker, sizeof marker);
    return TRUE;
}

// No buffer size is passed, so `block` must be what GetFileVersionInfoA filled. It must also be
// writable despite its const type, because a text query writes its ANSI copy into it.
BOOL VerQueryValueA(LPCVOID block, LPCSTR sub_block, LPVOID* buffer, UINT* length)
{
    if (block == nullptr || sub_block == nullptr || buffer == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const auto* bytes = static_cast<const BYTE*>(block);
    const std::size_t block_length = load16(bytes);
    VersionValue value;
    // A binary value without bytes counts as missing, while an empty text is a value and comes
    // back as a lone terminator.
    if (!version_block_find(bytes, block_length, sub_block, value) || (value.bytes == 0 && !value.text)) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return FALSE;
    }
    // Binary values are not copied: the pointer leads into the caller's buffer and lasts as long
    // as that does.
    if (!value.text) {
        *buffer = const_cast<BYTE*>(bytes + value.offset);
        if (length != nullptr)
            *length = static_cast<UINT>(value.bytes);
        return TRUE;
    }
    // A text: its ANSI copy in the area after the block.
    DWORD marker[2];
    std::memcpy(marker, bytes + aligned4(block_length), sizeof marker);
    if (marker[0] != kAnsiAreaMarker || marker[1] < 2 * block_length + 4) {
        SetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }
    std::u16string text;
    // Stops at the first zero character or at the value's end; an odd last byte is ignored.
    for (std::size_t i = 0; i + 2 <= value.bytes; i += 2) {
        const char16_t c = static_cast<char16_t>(load16(bytes + value.offset + i));
        if (c == 0)
            break;
        text.push_back(c);
    }
    const std::string ansi = win32::wide_to_ansi(text);
    auto* area = const_cast<BYTE*>(bytes) + aligned4(block_length) + 8;
    // Doubling the offset gives each text its own place. Six characters at offset 100 fill bytes
    // 100 to 111 of the block and own bytes 200 to 223 of the area, so other texts' copies are not
    // overwritten and a repeated query lands on the same spot.
    const std::size_t at = 2 * value.offset;
    if (at + ansi.size() + 1 > marker[1]) {
        SetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }
    std::memcpy(area + at, ansi.c_str(), ansi.size() + 1);
    *buffer = area + at;
    // The length is in bytes of the ANSI copy, not in characters of the wide text.
    if (length != nullptr)
        *length = static_cast<UINT>(ansi.size() + 1);
    return TRUE;
}

}  // extern "C"
