// Spooler form look-ups of the rendering module: metrics in tenths of a millimetre, positions
// of built-in forms only, blocks with their names cut to fit, and the answers of failures.
#include <string>

#include "platform/win32/global_memory.h"
#include "render/base/printer_forms.h"
#include "render/tests/render_core_fixture.h"

namespace {

using render_test::OnOurPrinter;

class PrinterForms : public OnOurPrinter {};

TEST_F(PrinterForms, MetricsComeInTenthsRounded)
{
    // Forms are given in thousandths of a millimetre. The far edges tell rounding from cutting:
    // 210000 - 4233 = 205767 is 2057.67 tenths and must come as 2058, and 292767 as 2928. The
    // order is width, height, left, top, right, bottom.
    add_form(u"A4 inset", SIZEL{210000, 297000}, RECTL{4233, 4233, 210000 - 4233, 297000 - 4233});
    SHORT metrics[6] = {};
    ASSERT_EQ(prn_GetFormMetrics(printer_, u"A4 inset", 0, metrics), PRN_DONE);
    const SHORT expected[6] = {2100, 2970, 42, 42, 2058, 2928};
    EXPECT_TRUE(std::equal(metrics, metrics + 6, expected));
    ASSERT_EQ(prn_GetFormMetrics(printer_, nullptr, 9, metrics), PRN_DONE) << "the ninth form by its index";
    EXPECT_EQ(metrics[0], 2100);
    EXPECT_EQ(metrics[1], 2970);
    // Without a name the index decides, and indexes count from 1.
    EXPECT_EQ(prn_GetFormMetrics(printer_, nullptr, 0, metrics), PRN_BAD_ARGUMENT);
    EXPECT_EQ(prn_GetFormMetrics(printer_, u"No Such Form", 0, metrics), PRN_NOT_FOUND);
}

TEST_F(PrinterForms, OnlyBuiltInFormsHaveAPosition)
{
    add_form(u"My Form", SIZEL{100000, 100000}, RECTL{0, 0, 100000, 100000});
    EXPECT_EQ(prn_FindFormIndex(printer_, u"A4"), 9u);
    EXPECT_EQ(prn_FindFormIndex(printer_, u"Letter"), 1u);
    EXPECT_EQ(prn_FindFormIndex(printer_, u"My Form"), 0u) << "a user's form has no paper number";
    EXPECT_EQ(prn_FindFormIndex(printer_, u"a4"), 0u) << "the comparison is exact";
}

TEST_F(PrinterForms, BlocksByIndexHoldTheirNameCutToFit)
{
    const std::u16string long_name = u"A form whose name runs well past thirty-one characters";
    add_form(long_name, SIZEL{100000, 150000}, RECTL{0, 0, 100000, 150000});
    FORM_INFO_1W* by_name = nullptr;
    // The full name still finds the form; the cut applies to the blocks fetched by index below.
    ASSERT_EQ(prn_GetFormByName(printer_, long_name.c_str(), &by_name), PRN_DONE);
    GlobalFree(by_name);
    DWORD count = 0;
    // Walks the forms until the first index past the end. Should 99 forms not reach it, `count`
    // stays 0 and the check after the loop fails.
    for (DWORD i = 1; i < 100; ++i) {
        FormBlock* block = nullptr;
        const int found = prn_GetFormByIndex(printer_, i, &block);
        if (found == PRN_NOT_FOUND) {
            EXPECT_EQ(block, nullptr);
            count = i - 1;
            break;
        }
        ASSERT_EQ(found, PRN_DONE);
        // The name pointer leads into the block itself, so one GlobalFree releases both.
        EXPECT_EQ(block->form.pName, block->name);
        // The added form is recognised by its size, as its name comes back shortened to 31
        // characters.
        if (block->form.Size.cy == 150000 && block->form.Size.cx == 100000)
            EXPECT_EQ(std::u16string(block->name), long_name.substr(0, 31));
        GlobalFree(block);
    }
    EXPECT_GT(count, 9u);
    FormBlock* block = nullptr;
    EXPECT_EQ(prn_GetFormByIndex(printer_, 0, &block), PRN_BAD_ARGUMENT);
    EXPECT_EQ(prn_GetFormByIndex(printer_, 1, nullptr), PRN_BAD_ARGUMENT);
    FORM_INFO_1W* none = nullptr;
    EXPECT_EQ(prn_GetFormByName(printer_, u"No Such Form", &none), PRN_NOT_FOUND);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(prn_GetFormByName(nullptr, u"A4", &none), PRN_BAD_ARGUMENT);
}

}  // namespace
