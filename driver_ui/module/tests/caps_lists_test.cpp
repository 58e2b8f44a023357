// The lists behind the device capabilities and the DEVMODE without a sheet, driven directly:
// answers when the printer's forms cannot be listed, and the colour request carried over.
#include <gtest/gtest.h>

#include <cstring>

#include "driver_core/settings/dm_settings.h"
#include "driver_core/stored_settings/dm_printer_default.h"
#include "driver_core/stored_settings/pd_settings_block.h"
#include "driver_ui/module/device_caps.h"
#include "driver_ui/module/document_properties.h"
#include "driver_ui/module/tests/services_fixture.h"
#include "platform/win32/global_memory.h"
#include "settings_items/item_types.h"

namespace {

using namespace shell_test;

class CapsLists : public ShellServices {
protected:
    void SetUp() override
    {
        ShellServices::SetUp();
        load_settings(printer, context, devmode, settings);
    }
    std::vector<BYTE> devmode, settings;
};

TEST_F(CapsLists, PapersWhoseFormsCannotBeListedAreNoAnswer)
{
    std::vector<PaperListEntry> papers;
    ASSERT_EQ(BuildPaperList(printer, devmode.data(), settings.data(), context, false, papers), 9);
    // A handle the spooler does not know lists no forms: no count of entries left unfilled.
    HANDLE stale = reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(0x7777));
    EXPECT_EQ(BuildPaperList(stale, devmode.data(), settings.data(), context, false, papers), -1);
    EXPECT_TRUE(papers.empty());
    for (WORD index : {DC_PAPERS, DC_PAPERSIZE, DC_PAPERNAMES, DC_MINEXTENT}) {
        CapsQuery query{stale, index, nullptr, CAPS_MODEL | CAPS_DEVMODE | CAPS_SETTINGS, devmode.data(),
                        settings.data(), context};
        EXPECT_EQ(CapsDispatch(query), CAPS_FAILED) << index;
    }
    // The table is searched in its order and ends with a row without handler.
    int rows = 0;
    for (const CapsTableRow* row = DeviceCapsTable(); row->handler != nullptr; ++row)
        ++rows;
    EXPECT_EQ(rows, 25);
    EXPECT_EQ(DeviceCapsTable()[0].index, DC_PAPERNAMES);
    EXPECT_EQ(DeviceCapsTable()[24].index, DC_COLLATE);
}

TEST_F(CapsLists, TheColourRequestIsCarriedFromWindows8On)
{
    std::vector<BYTE> in(kDevmodeBufferSize, 0);
    std::memcpy(in.data(), devmode.data(), 1576);
    auto* request = reinterpret_cast<DEVMODEW*>(in.data());
    request->dmColor = DMCOLOR_MONOCHROME;
    request->dmFields |= DM_COLOR;
    struct Case {
        DWORD major, minor;
        bool asked;
        SHORT expected;
    };
    const Case cases[] = {
        {6, 2, true, DMCOLOR_MONOCHROME},
        {6, 1, true, DMCOLOR_COLOR},   // before Windows 8 the merge alone decides
        {10, 0, false, DMCOLOR_COLOR},  // dmFields does not ask for it
    };
    for (const Case& c : cases) {
        win32::set_version({c.major, c.minor, 9200, VER_PLATFORM_WIN32_NT, 0, true});
        rt_ResetVersionCache();
        request->dmFields = c.asked ? request->dmFields | DM_COLOR : request->dmFields & ~DM_COLOR;
        std::vector<BYTE> out = devmode;
        reinterpret_cast<DEVMODEW*>(out.data())->dmColor = DMCOLOR_COLOR;
        CarryColorRequest(request, out.data());
        EXPECT_EQ(reinterpret_cast<const DEVMODEW*>(out.data())->dmColor, c.expected) << c.major << "." << c.minor;
    }
    // A DEVMODE too short to hold dmColor is not read past its size.
    request->dmSize = 90;
    win32::set_version({6, 2, 9200, VER_PLATFORM_WIN32_NT, 0, true});
    rt_ResetVersionCache();
    std::vector<BYTE> out = devmode;
    reinterpret_cast<DEVMODEW*>(out.data())->dmColor = DMCOLOR_COLOR;
    CarryColorRequest(request, out.data());
    EXPECT_EQ(reinterpret_cast<const DEVMODEW*>(out.data())->dmColor, DMCOLOR_COLOR);
}

}  // namespace
