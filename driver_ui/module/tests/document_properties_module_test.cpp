// dorvkziu's DEVMODE without a sheet, as applications ask for it through DocumentPropertiesW.
#include <gtest/gtest.h>

#include <cstring>

#include "driver_core/settings/dm_settings.h"
#include "driver_ui/module/tests/spooler_calls_fixture.h"
#include "platform/ui/ui_script.h"
#include "platform/win32/devmode.h"
#include "platform/win32/global_memory.h"

namespace {

using namespace shell_test;

// Asks for the driver's DEVMODE through DocumentPropertiesW, and once through the driver's own
// advanced entry, and checks both the answer and how many bytes were written. Output buffers are
// filled with a marker byte first, and the extent of a write is found by looking for where the
// marker starts again. Inputs are derived from the printer's own validated DEVMODE, with the
// orientation changed to show whether the input was used. The printer handle is opened once per
// test and shared by the calls.
constexpr LONG kIdOk = 1;
// The public part of 220 bytes and the driver part of 1356 bytes make 1576.
constexpr std::size_t kFull = 1576;
constexpr std::size_t kPublic = 220;
constexpr BYTE kCanary = 0xA5;
constexpr WORD kColorMode = 270;
constexpr LONG kColorModeColour = 2;

class DocumentProperties : public SpoolerCalls {
protected:
    void SetUp() override
    {
        SpoolerCalls::SetUp();
        // Use access is enough for all the calls here; no administrator's right is involved.
        printer_ = open(kAddedPrinter, PRINTER_ACCESS_USE);
        ASSERT_NE(printer_, nullptr);
    }
    void TearDown() override
    {
        ClosePrinter(printer_);
        SpoolerCalls::TearDown();
    }
    // Passes the mode through unchanged. The name is copied because the API takes a writable
    // string, and the const of the input is cast away for the same reason.
    LONG properties(void* out, const void* in, DWORD mode)
    {
        std::u16string name = kAddedPrinter;
        return DocumentPropertiesW(nullptr, printer_, name.data(), static_cast<DEVMODEW*>(out),
                                   static_cast<DEVMODEW*>(const_cast<void*>(in)), mode);
    }
    // The printer's validated DEVMODE, as DM_OUT_BUFFER without an input gives it.
    std::vector<BYTE> printer_devmode()
    {
        std::vector<BYTE> out(kFull, 0);
        EXPECT_EQ(properties(out.data(), nullptr, DM_OUT_BUFFER), kIdOk);
        return out;
    }
    // Returns the offset just past the last byte that differs from the marker, or 0 for a buffer
    // left alone. It scans from the end, so marker values inside the written part do no harm; a
    // written part that itself ended in the marker value would be measured too short.
    static std::size_t untouched_from(const std::vector<BYTE>& buffer)
    {
        std::size_t n = buffer.size();
        while (n > 0 && buffer[n - 1] == kCanary)
            --n;
        return n;
    }
    HANDLE printer_ = nullptr;
};

TEST_F(DocumentProperties, SizeQueriesAnswerTheDriversDevmodeSize)
{
    std::vector<BYTE> out(kFull, kCanary);
    // A missing output buffer and a mode of 0 each turn the call into a size query, even when the
    // other of the two is given.
    EXPECT_EQ(properties(nullptr, nullptr, DM_OUT_BUFFER), 1576);
    EXPECT_EQ(properties(out.data(), nullptr, 0), 1576);
    EXPECT_EQ(properties(out.data(), nullptr, DM_IN_BUFFER), kIdOk) << "nothing asked to be written";
    EXPECT_EQ(untouched_from(out), 0u);
    // The sheet is shown; nobody answers it, so it is cancelled and nothing is written.
    EXPECT_EQ(properties(out.data(), nullptr, DM_IN_PROMPT | DM_OUT_BUFFER), 2);
    EXPECT_EQ(untouched_from(out), 0u);
    EXPECT_EQ(ui::unexpected_windows_take().size(), 1u);
}

TEST_F(DocumentProperties, AnOutputBufferGetsTheWholeValidatedDevmode)
{
    // The 64 spare bytes keep their marker if the write stops at 1576.
    std::vector<BYTE> out(kFull + 64, kCanary);
    ASSERT_EQ(properties(out.data(), nullptr, DM_OUT_BUFFER), kIdOk);
    EXPECT_EQ(untouched_from(out), kFull);
    const auto* dm = reinterpret_cast<const DEVMODEW*>(out.data());
    EXPECT_EQ(dm->dmSize, 220);
    EXPECT_EQ(dm->dmDriverExtra, 1356);
    EXPECT_EQ(std::u16string(dm->dmDeviceName), kAddedPrinter);

    // The same printer's DEVMODE as the spooler keeps it.
    const std::vector<BYTE> kept = kept_devmode();
    ASSERT_EQ(kept.size(), kFull);
    EXPECT_EQ(std::memcmp(kept.data(), out.data(), kFull), 0);
}

// An application printing with the default DEVMODE must get a colour mode the rendering module
// prints: the model's default option (colour), not automatic colour.
TEST_F(DocumentProperties, AFreshPrintersDevmodeTakesTheModelsColourDefault)
{
    // The default must be the same whether or not the user default is asked for explicitly.
    for (DWORD mode : {DWORD{DM_OUT_BUFFER}, DWORD{DM_OUT_BUFFER | DM_USER_DEFAULT}}) {
        std::vector<BYTE> out(kFull, 0);
        ASSERT_EQ(properties(out.data(), nullptr, mode), kIdOk) << mode;
        LONG color_mode = -1;
        ASSERT_TRUE(dm_ReadNumber(kColorMode, out.data(), nullptr, &color_mode)) << mode;
        EXPECT_EQ(color_mode, kColorModeColour) << mode;
        // The colour choice is held twice, in the driver's item and in the public dmColor.
        // Applications read the public one, and the DM_COLOR bit is what declares it valid.
        const auto* dm = reinterpret_cast<const DEVMODEW*>(out.data());
        EXPECT_EQ(dm->dmColor, DMCOLOR_COLOR) << mode;
        EXPECT_NE(dm->dmFields & DM_COLOR, 0u) << mode;
    }
}

TEST_F(DocumentProperties, TheOutputsRoomAndTheInputsDriverPartDecideTheLength)
{
    const std::vector<BYTE> full = printer_devmode();
    std::vector<BYTE> landscape = full;
    auto* in = reinterpret_cast<DEVMODEW*>(landscape.data());
    in->dmOrientation = DMORIENT_LANDSCAPE;
    // A DEVMODE member counts as set only when its bit in dmFields is on, so the orientation and
    // its bit change together.
    in->dmFields |= DM_ORIENTATION;
    std::vector<BYTE> public_only(landscape.begin(), landscape.begin() + kPublic);
    // A zero dmDriverExtra says that nothing follows the 220 public bytes; leaving 1356 there
    // would claim memory beyond the end of this vector.
    reinterpret_cast<DEVMODEW*>(public_only.data())->dmDriverExtra = 0;

    // An application that keeps only the public part gets only that, into its own buffer.
    std::vector<BYTE> out(kFull, kCanary);
    // The output buffer has room for 1576 bytes, yet 220 are written: here the input's missing
    // driver part sets the length.
    ASSERT_EQ(properties(out.data(), public_only.data(), DM_IN_BUFFER | DM_OUT_BUFFER), kIdOk);
    EXPECT_EQ(untouched_from(out), kPublic);
    const auto* dm = reinterpret_cast<const DEVMODEW*>(out.data());
    EXPECT_EQ(dm->dmDriverExtra, 0);
    EXPECT_EQ(dm->dmSize, 220);
    EXPECT_EQ(dm->dmOrientation, DMORIENT_LANDSCAPE) << "the input is merged";

    // With the driver part it gets all of it.
    std::vector<BYTE> whole(kFull, kCanary);
    ASSERT_EQ(properties(whole.data(), landscape.data(), DM_IN_BUFFER | DM_OUT_BUFFER), kIdOk);
    EXPECT_EQ(untouched_from(whole), kFull);
    EXPECT_EQ(reinterpret_cast<const DEVMODEW*>(whole.data())->dmOrientation, DMORIENT_LANDSCAPE);

    // DM_USER_DEFAULT leaves the input out.
    ASSERT_EQ(properties(whole.data(), landscape.data(), DM_IN_BUFFER | DM_OUT_BUFFER | DM_USER_DEFAULT), kIdOk);
    // Portrait is the printer's own value, so seeing it although the input says landscape proves
    // that the input was not merged.
    EXPECT_EQ(reinterpret_cast<const DEVMODEW*>(whole.data())->dmOrientation, DMORIENT_PORTRAIT);
}

TEST_F(DocumentProperties, ADevmodeAtAnOddAddressIsTakenAndGivenAsAnAlignedOne)
{
    // An application's buffers may lie anywhere: the members are never read or written through
    // a misaligned pointer, and the answer is the aligned call's.
    std::vector<BYTE> public_only = printer_devmode();
    public_only.resize(kPublic);
    auto* in = reinterpret_cast<DEVMODEW*>(public_only.data());
    in->dmDriverExtra = 0;
    in->dmOrientation = DMORIENT_LANDSCAPE;
    in->dmFields |= DM_ORIENTATION;
    std::vector<BYTE> aligned(kFull, kCanary);
    ASSERT_EQ(properties(aligned.data(), public_only.data(), DM_IN_BUFFER | DM_OUT_BUFFER), kIdOk);

    // One extra byte in each buffer lets the DEVMODE start at offset 1, which is an odd address
    // because the vector's own storage is aligned.
    std::vector<BYTE> odd_in(kPublic + 1, 0), odd_out(kFull + 1, kCanary);
    std::memcpy(odd_in.data() + 1, public_only.data(), kPublic);
    ASSERT_EQ(properties(odd_out.data() + 1, odd_in.data() + 1, DM_IN_BUFFER | DM_OUT_BUFFER), kIdOk);
    // The comparison covers the marker bytes after the public part too, so the misaligned call
    // must also stop at the same place as the aligned one.
    EXPECT_EQ(std::vector<BYTE>(odd_out.begin() + 1, odd_out.end()), aligned);
}

TEST_F(DocumentProperties, AGlobalBlockIsNeverWrittenPastItsSize)
{
    // The input carries its driver part, so any shortening below comes from the size of the output
    // block.
    const std::vector<BYTE> full = printer_devmode();
    struct Case {
        SIZE_T block;
        LONG result;
        std::size_t written;
    };
    const Case cases[] = {
        {1576, kIdOk, kFull},
        {1575, kIdOk, kPublic},  // under the whole size: the public part alone
        {220, kIdOk, kPublic},
        {219, -1, 0},            // not even the public part fits
    };
    for (const Case& c : cases) {
        // GMEM_FIXED makes the handle the pointer itself, so the block can be filled directly and
        // passed to GlobalFree as it is.
        auto* block = static_cast<BYTE*>(GlobalAlloc(GMEM_FIXED, c.block));
        ASSERT_NE(block, nullptr);
        std::memset(block, kCanary, c.block);
        EXPECT_EQ(properties(block, full.data(), DM_IN_BUFFER | DM_OUT_BUFFER), c.result) << c.block;
        const std::vector<BYTE> seen(block, block + c.block);
        EXPECT_EQ(untouched_from(seen), c.written) << c.block;
        // When the output is cut to the public part, dmDriverExtra must become 0 although the
        // input has 1356; otherwise a reader would look for driver data past the block's end.
        if (c.written == kPublic)
            EXPECT_EQ(reinterpret_cast<const DEVMODEW*>(block)->dmDriverExtra, 0) << c.block;
        GlobalFree(block);
    }
}

TEST_F(DocumentProperties, TheAdvancedEntryAsksForTheSheet)
{
    HMODULE module = LoadLibraryW(in_bin("dorvkziu.dll").c_str());
    ASSERT_NE(module, nullptr);
    auto advanced = win32::proc_as<PFN_DrvAdvancedDocumentProperties>(
        GetProcAddress(module, "DrvAdvancedDocumentProperties"));
    ASSERT_NE(advanced, nullptr);
    std::u16string name = kAddedPrinter;
    // Without an output buffer the entry gives the size, as the size queries through
    // DocumentPropertiesW do.
    EXPECT_EQ(advanced(nullptr, printer_, name.data(), nullptr, nullptr), 1576);
    std::vector<BYTE> out(kFull, kCanary);
    EXPECT_EQ(advanced(nullptr, printer_, name.data(), reinterpret_cast<DEVMODEW*>(out.data()), nullptr), FALSE)
        << "no sheet to show";
    EXPECT_EQ(untouched_from(out), 0u);
    FreeLibrary(module);
}

}  // namespace
