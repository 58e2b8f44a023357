// The layout-options dialog of the paper tab's button: the printer's memory is told in megabytes
// and pages.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "driver_ui/pages/paper/tests/paper_fixture.h"
#include "platform/ui/ui_script.h"

namespace {

using ::testing::IsEmpty;
constexpr int kPaperOptionsTemplate = 529;
constexpr WORD kPrinterMemory = 4364;

class PaperOptions : public paper_test::PaperFixture {
protected:
    // The memory text of the dialog the tab's button opens.
    void open_dialog(std::u16string* memory)
    {
        open(paper_test::kPaperTabTemplate, PaperTabProc, 2);
        ui::Script user;
        user.expect_dialog(kPaperOptionsTemplate)
            .read(1777, memory)
            .cancel();
        press(kPaperOptionsButton);
        EXPECT_THAT(user.faults(), IsEmpty());
    }
};

TEST_F(PaperOptions, ThePrinterMemoryIsToldInMegabytesAndPages)
{
    set_current(kPrinterMemory, 64);
    std::u16string memory;
    open_dialog(&memory);
    EXPECT_EQ(memory, u"Printer memory: 64 MB (about 256 pages)");
}

}  // namespace
