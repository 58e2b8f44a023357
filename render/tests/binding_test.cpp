// The binding of the settings item library: references, refused libraries, the two constant
// items, texts and records turned into pointers, the exception guard and the writes.
#include <cstring>
#include <vector>

#include "platform/win32/module.h"
#include "render/base/settings_binding.h"
#include "render/tests/render_core_fixture.h"
#include "settings_items/item_types.h"

namespace {

using render_test::DriverDirectory;
using render_test::Library;

// Every bind a test makes is balanced here, so one that stops at a failed ASSERT does not leave
// the library loaded for the next test.
class Binding : public DriverDirectory {
protected:
    void TearDown() override
    {
        // The bound of 8 ends the loop even if something other than these binds keeps the library
        // loaded.
        for (int i = 0; i < 8 && library_loaded(); ++i)
            dmb_Unbind();
        DriverDirectory::TearDown();
    }
    int library_calls()
    {
        // GetModuleHandleW adds no reference, so asking for the count does not disturb the load
        // state that the tests check. The answer is -1 when the export cannot be found.
        auto calls = win32::proc_as<int (*)()>(GetProcAddress(GetModuleHandleW(u"dorvkkdm.dll"), "item_double_calls"));
        return calls ? calls() : -1;
    }
    // Both areas start zeroed and are addressed by fixed byte offsets, so a test can plant a value
    // or look for one without going through the binding.
    std::vector<BYTE> devmode = std::vector<BYTE>(kDevmodeBufferSize, 0);
    std::vector<BYTE> block = std::vector<BYTE>(kSettingsBlockSize, 0);
};

TEST_F(Binding, EveryBindNeedsItsOwnUnbind)
{
    use_library(Library::double_);
    ASSERT_TRUE(dmb_Bind(module_));
    ASSERT_TRUE(dmb_Bind(module_));
    dmb_Unbind();
    EXPECT_TRUE(library_loaded()) << "one reference is still held";
    dmb_Unbind();
    EXPECT_FALSE(library_loaded());
    WORD type = 0;
    LONG length = 0;
    ULONG_PTR value = 0;
    // The buffers and out pointers are all valid here, so the failure comes from the missing
    // library alone. The same holds for the write below.
    EXPECT_EQ(dmb_GetValue(12, devmode.data(), block.data(), &type, &length, &value), ITEM_FAILURE);
    const SHORT copies = 3;
    EXPECT_EQ(dmb_SetValue(12, devmode.data(), block.data(), VALUE_INT16, 2, &copies), ITEM_FAILURE);
}

TEST_F(Binding, LibrariesThatCannotServeAreRefusedWithoutAReference)
{
    const struct {
        const char* what;
        Library library;
    } cases[] = {{"no library", Library::none}, {"a library without dma_SetValue", Library::get_only}};
    for (const auto& c : cases) {
        use_library(c.library);
        EXPECT_FALSE(dmb_Bind(module_)) << c.what;
        EXPECT_FALSE(library_loaded()) << c.what;
    }
    EXPECT_FALSE(dmb_Bind(nullptr));
    // A failed bind left nothing to release: the next good one is the only reference.
    use_library(Library::double_);
    ASSERT_TRUE(dmb_Bind(module_));
    dmb_Unbind();
    EXPECT_FALSE(library_loaded());
}

// Both data areas are passed as null, which works only because these items read neither of them.
// The out pointers are still required: a null length fails even for a constant item.
TEST_F(Binding, ConstantItemsAreAnsweredWithoutTheLibrary)
{
    ASSERT_FALSE(library_loaded());
    WORD type = 0;
    LONG length = 0;
    ULONG_PTR value = 0;
    EXPECT_EQ(dmb_GetValue(0x9029, nullptr, nullptr, &type, &length, &value), ITEM_DONE);
    EXPECT_EQ(type, VALUE_BOOL);
    EXPECT_EQ(length, 4);
    EXPECT_EQ(value, 1u);
    value = 0;
    EXPECT_EQ(dmb_GetValue(0x9031, nullptr, nullptr, &type, &length, &value), ITEM_DONE);
    EXPECT_EQ(type, VALUE_UINT16);
    EXPECT_EQ(length, 2);
    EXPECT_EQ(value, 4u);
    EXPECT_EQ(dmb_GetValue(0x9029, nullptr, nullptr, &type, nullptr, &value), ITEM_FAILURE);
}

TEST_F(Binding, TextsAndFontRecordsComeBackAsPointersIntoTheirArea)
{
    use_library(Library::double_);
    ASSERT_TRUE(dmb_Bind(module_));
    WORD type = 0;
    LONG length = 0;
    // For texts and font records the last argument receives an address inside the caller's
    // devmode, so the result is usable only as long as that buffer lives.
    const BYTE* where = nullptr;
    ASSERT_EQ(dmb_GetValue(1816, devmode.data(), block.data(), &type, &length, &where), ITEM_DONE);
    EXPECT_EQ(type, VALUE_WTEXT);
    // The expected place is 1576 + 1138 = byte 2714 of the devmode.
    EXPECT_EQ(where, devmode.data() + 1576 + 1138) << "an extension item lies 1576 bytes past its offset";
    ASSERT_EQ(dmb_GetValue(357, devmode.data(), block.data(), &type, &length, &where), ITEM_DONE);
    EXPECT_EQ(type, VALUE_LOGFONT);
    // 92 bytes is a whole LOGFONTW: 28 bytes of fields and 32 UTF-16 units of face name.
    EXPECT_EQ(length, 92);
    EXPECT_EQ(where, devmode.data() + 816);
    ULONG_PTR number = 0;
    // The 7 is planted at byte 40 of the settings block, low byte first, so item 4103 must be read
    // from the block and not from the devmode.
    std::memcpy(block.data() + 40, "\x07\0\0\0", 4);
    ASSERT_EQ(dmb_GetValue(4103, devmode.data(), block.data(), &type, &length, &number), ITEM_DONE);
    EXPECT_EQ(number, 7u) << "numbers stay values";
}

TEST_F(Binding, AnExceptionInTheLibraryIsCaughtAndTraced)
{
    trace("0x1");
    use_library(Library::double_);
    ASSERT_TRUE(dmb_Bind(module_));
    WORD type = 6;
    LONG length = 0;
    ULONG_PTR value = 0;
    EXPECT_EQ(dmb_GetValue(0x7777, devmode.data(), block.data(), &type, &length, &value), ITEM_FAILURE);
    // A caught exception still sets the type: the 6 passed in is replaced by VALUE_BOOL.
    EXPECT_EQ(type, VALUE_BOOL);
    EXPECT_NE(trace_text().find("An exception occurred in dma_GetValue. wFuncID[0x7777]"), std::string::npos)
        << trace_text();
    // The library keeps serving after the exception.
    EXPECT_EQ(dmb_GetValue(12, devmode.data(), block.data(), &type, &length, &value), ITEM_DONE);
}

TEST_F(Binding, AValueWrittenByItselfTravelsInAnEightByteCell)
{
    use_library(Library::double_);
    ASSERT_TRUE(dmb_Bind(module_));
    // Here the areas come before the item number, and the last argument is the value itself
    // instead of a pointer to it.
    EXPECT_EQ(dmb_SetValueV(devmode.data(), block.data(), 12, VALUE_INT16, 2, 5), ITEM_DONE);
    SHORT copies = 0;
    std::memcpy(&copies, devmode.data() + 86, 2);
    EXPECT_EQ(copies, 5);
    EXPECT_EQ(dmb_SetValueV(devmode.data(), block.data(), 4103, VALUE_UINT32, 4, 0xABCDu), ITEM_DONE);
    DWORD stored = 0;
    std::memcpy(&stored, block.data() + 40, 4);
    EXPECT_EQ(stored, 0xABCDu);

    // The count taken before the refused write shows whether the call got as far as the library.
    const int before = library_calls();
    EXPECT_EQ(dmb_SetValueV(devmode.data(), block.data(), 12, VALUE_INT16, 12, 5), ITEM_SIZE_MISMATCH)
        << "a number longer than the cell is refused";
    EXPECT_EQ(library_calls(), before) << "and never reaches the library";
    EXPECT_EQ(dmb_SetValueV(devmode.data(), block.data(), 12, VALUE_UINT32, 4, 5), ITEM_TYPE_MISMATCH)
        << "the library's refusal is answered, not hidden";
    EXPECT_EQ(dmb_SetValueV(nullptr, block.data(), 12, VALUE_INT16, 2, 5), -1);

    const std::u16string text = u"extension text";
    // A text is passed by its pointer, so the eight-byte limit does not apply to it. Its length is
    // in bytes with the terminator: (14 + 1) * 2 = 30.
    EXPECT_EQ(dmb_SetValueV(devmode.data(), block.data(), 1816, VALUE_WTEXT,
                            static_cast<LONG>((text.size() + 1) * 2), text.c_str()),
              ITEM_DONE);
    EXPECT_EQ(std::memcmp(devmode.data() + 1576 + 1138, text.c_str(), (text.size() + 1) * 2), 0);
}

}  // namespace
