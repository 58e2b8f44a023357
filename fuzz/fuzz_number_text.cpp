// Fuzzes the rules of typed texts and numbers on arbitrary bytes, under the single-byte code
// page 1252 and the double-byte code page 932: the first byte picks the code page, the flags
// and the limits; the rest is the text, as UTF-16 units and as ANSI bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "driver_ui/common/ansi_texts.h"
#include "driver_ui/common/number_rules.h"
#include "driver_ui/sheet/edit_engine.h"
#include "platform/win32/code_page.h"
#include "platform/win32/global_memory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const uint8_t control = data[0];
    win32::set_ansi_code_page((control & 1) != 0 ? 932 : 1252);
    const WORD flags = static_cast<WORD>(((control >> 1) & 0x3) | ((control & 0x8) << 1) | ((control & 0x10) << 1) |
                                         ((control & 0x20) << 1) | ((control & 0x40) << 2) | ((control & 0x80) << 2));
    const int limit = data[1] % 24;
    const uint8_t* text_bytes = data + 2;
    const size_t text_size = size - 2;

    std::u16string wide(text_size / 2, u'\0');
    for (size_t i = 0; i < wide.size(); ++i)
        wide[i] = static_cast<char16_t>(text_bytes[2 * i] | text_bytes[2 * i + 1] << 8);
    wide = wide.c_str();  // up to its first terminator

    char* ansi = nullptr;
    int length = 0;
    if (WideToAnsiExact(wide.c_str(), &ansi, &length)) {
        if (static_cast<int>(std::strlen(ansi)) > length)
            __builtin_trap();
        GlobalFree(ansi);
    }
    AnsiByteCount(wide.c_str());
    std::u16string cut = wide;
    int was_cut = 0;
    if (TruncateToAnsiBytes(limit, cut.data(), &was_cut) && AnsiByteCount(cut.c_str()) > limit)
        __builtin_trap();
    std::u16string removed = wide;
    RemoveCharacters(removed.data(), u"\\/:,;*?\"<>|");
    ValidateTextChars(wide.c_str(), nullptr, nullptr, nullptr, nullptr, flags, limit % 4);

    // The bytes as an ANSI number text, exactly as long as given.
    std::vector<char> bytes(text_bytes, text_bytes + text_size);
    bytes.push_back(0);
    std::vector<char> buffer(bytes.size() + 1, 0);
    int bytes_length = static_cast<int>(text_size);
    PrepareNumberText(flags, limit % 4, bytes.data(), &bytes_length, buffer.data());
    LONG value = 0;
    ParseFixedPointText(bytes.data(), limit % 10, static_cast<WORD>(flags | ((data[1] & 0x80) << 5)), &value);

    NumberListRules rules{nullptr, 0, 0xFFFF, limit % 3};
    WORD slots[kNumberListSlots];
    if (ParseNumberList(wide.c_str(), &rules, slots) == NUMBER_LIST_OK) {
        WCHAR* shown = FormatNumberList(slots);
        GlobalFree(shown);
    }
    return 0;
}
