// The printer's default DEVMODE brought into a caller's buffer in the current form.
#include <gtest/gtest.h>

#include <vector>

#include "driver_core/settings/dm_devmode.h"
#include "driver_core/stored_settings/dm_printer_default.h"
#include "driver_core/tests/settings/paper_fixture.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/global_memory.h"

namespace {

using paper_test::OnPrinter;

// A printer's default DEVMODE is fetched into a caller's 1576-byte buffer, and the returned
// printer record points to that buffer. Without a printer the call returns null and clears
// `converted`, which starts as TRUE to show it.
TEST_F(OnPrinter, PrinterDefaultComesBackCurrentWithTheRecord)
{
    std::vector<BYTE> out(1576, 0);
    BOOL converted = TRUE;
    EXPECT_EQ(dm_ValidateForPrinter(nullptr, context, out.data(), 1576, &converted), nullptr);
    EXPECT_FALSE(converted);
    PRINTER_INFO_2W* record = dm_ValidateForPrinter(printer, context, out.data(), 1576, &converted);
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(converted);
    EXPECT_EQ(static_cast<void*>(record->pDevMode), static_cast<void*>(out.data()));
    EXPECT_EQ(get(8, out.data()), 5);  // the printer's own default paper
    EXPECT_TRUE(IsDriverDevmode(context, out.data(), settings.data()));
    // Only the record is freed here; its pDevMode is the vector's own memory.
    GlobalFree(record);
}

}  // namespace
