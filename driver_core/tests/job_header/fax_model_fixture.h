// The fax model of our printer's family (DVC52FAX.DDD, class 2) and a printer of it whose
// printer data holds its fax destinations ("FaxSendList"): the fixture of the fax paths.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "driver_core/printer_data/fax_destinations.h"
#include "driver_core/printer_data/pd_blob.h"
#include "driver_core/tests/settings/dm_test_support.h"
#include "settings_items/fax_block.h"

namespace fax_test {

// Fields of a destination entry that the fixture fills.
constexpr std::size_t kEntryKind = 0;
constexpr std::size_t kEntryNumber = 2;
constexpr std::size_t kEntryName = 262;
constexpr std::size_t kEntryResolution = 510;

struct Destination {
    WORD kind;  // 1: a group, whose number field holds its name
    const char16_t* number;
    const char16_t* name;
    WORD resolution;
};

// The printer's send list, oldest first, as the fax dialogs store it.
inline const Destination kSendList[] = {
    {0, u"0312345678", u"Head office", 0},
    {0, u"0698765432", u"Branch", 1},
    {1, u"Sales", u"", 0},
};
inline constexpr WORD kSendListCount = sizeof kSendList / sizeof kSendList[0];

inline void put_text(BYTE* at, const char16_t* text)
{
    std::memcpy(at, text, std::char_traits<char16_t>::length(text) * 2);
}

// A FaxBlock of the given destinations, claiming `count` of them.
inline std::vector<BYTE> block_of(const std::vector<Destination>& destinations, WORD count)
{
    std::vector<BYTE> block(kFaxBlockHeaderSize + destinations.size() * kFaxEntrySize, 0);
    dma_WriteBlockTag(block.data(), kFaxBlockTag);
    std::memcpy(&block[kFaxCountOffset], &count, 2);
    put_text(&block[kFaxHeaderText1Offset], u"Office Colour fax");
    for (std::size_t i = 0; i < destinations.size(); ++i) {
        BYTE* e = &block[kFaxBlockHeaderSize + i * kFaxEntrySize];
        std::memcpy(e + kEntryKind, &destinations[i].kind, 2);
        put_text(e + kEntryNumber, destinations[i].number);
        put_text(e + kEntryName, destinations[i].name);
        std::memcpy(e + kEntryResolution, &destinations[i].resolution, 2);
    }
    return block;
}

inline std::vector<BYTE> send_list()
{
    return block_of(std::vector<Destination>(std::begin(kSendList), std::end(kSendList)), kSendListCount);
}

// The fax model's context and default settings, and the printer "Office Colour" of the fax
// model with its send list in its printer data; item 380 holds the number of destinations,
// as the document events set it from that list.
class OnFaxPrinter : public dm_test::OnPrinterBase {
protected:
    OnFaxPrinter()
    {
        model_file = "DVC52FAX.DDD";
        driver_name = u"QX-M470F";
    }
    void SetUp() override
    {
        OnPrinterBase::SetUp();
        add_printer();
        build_default();
        const std::vector<BYTE> list = send_list();
        ASSERT_EQ(WritePrinterDataBlob(printer, list.data(), static_cast<DWORD>(list.size()), u"FaxSendList",
                                       u"FaxSendListSize"),
                  1);
        set(380, kSendListCount);
    }
    // The printer's send list as the document events read it; freed with fax_FreeBlock.
    BYTE* printer_send_list()
    {
        WORD count = 0;
        BYTE* block = fax_GetBlock(printer, 0, nullptr, &count);
        EXPECT_EQ(count, kSendListCount);
        return block;
    }
};

}  // namespace fax_test
