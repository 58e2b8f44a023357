// What the pages let the shell open when the text comes from the model data or the resource
// module: web addresses and files of the driver directory, nothing else.
#include <gtest/gtest.h>

#include <string>

#include "driver_ui/common/shell_targets.h"
#include "driver_ui/module/tests/services_fixture.h"
#include "platform/ui/shell.h"
#include "platform/win32/wide_string.h"

namespace {

using namespace shell_test;

class ShellTargets : public ShellServices {};

// Checks each target twice, first through ResolveShellTarget alone and then through
// OpenShellTarget, whose calls to the shell are recorded instead of carried out.
TEST_F(ShellTargets, WebAddressesAndDriverFilesAreOpenedAndNothingElse)
{
    // Accepted addresses and full paths keep their spelling. A relative name is placed below
    // c:\driver with its slashes turned, so help/guide.pdf becomes c:\driver\help\guide.pdf.
    // Sharing the first letters is not enough: c:\driverx is another directory.
    const struct {
        const char16_t* target;
        const char16_t* opened;  // null: refused
    } cases[] = {
        {u"http://127.0.0.1/dvc5200/support", u"http://127.0.0.1/dvc5200/support"},
        {u"HTTPS://printer.example/status?x=1", u"HTTPS://printer.example/status?x=1"},
        {u"c:\\driver\\guide.pdf", u"c:\\driver\\guide.pdf"},
        {u"C:\\DRIVER\\Help\\guide.pdf", u"C:\\DRIVER\\Help\\guide.pdf"},
        {u"guide.pdf", u"c:\\driver\\guide.pdf"},
        {u"help/guide.pdf", u"c:\\driver\\help\\guide.pdf"},
        // Elsewhere, other protocols, programs' tricks and malformed addresses.
        {u"c:\\docs\\guide.pdf", nullptr},
        {u"c:\\driver\\..\\Windows\\notepad.exe", nullptr},
        {u"..\\secret.txt", nullptr},
        {u"c:\\driver\\", nullptr},
        {u"c:\\driverx\\guide.pdf", nullptr},
        {u"\\\\server\\share\\setup.exe", nullptr},
        {u"\\\\?\\c:\\driver\\guide.pdf", nullptr},
        {u"c:\\driver\\guide.pdf:stream", nullptr},
        {u"file:///c:/Windows/notepad.exe", nullptr},
        {u"mailto:someone@example.com", nullptr},
        {u"javascript:alert(1)", nullptr},
        {u"http://", nullptr},
        {u"http:///etc/passwd", nullptr},
        {u"http://printer.example/a b", nullptr},
        {u"http://printer.example/\"x", nullptr},
        {u"http://printer.example\\x", nullptr},
        {u"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(win32::wide_to_utf8(c.target));
        // Starts with a '#' so that a refusal has to empty the buffer itself for the comparison
        // with an empty text to hold.
        WCHAR out[300] = {u'#'};
        EXPECT_EQ(ResolveShellTarget(c.target, out, 300), c.opened != nullptr ? 1 : 0);
        EXPECT_EQ(std::u16string(out), c.opened != nullptr ? c.opened : u"");
        // Clears earlier records, so the list read below holds this target's call alone.
        ui::shell_calls_take();
        const INT_PTR answer = OpenShellTarget(c.target);
        const std::vector<ui::ShellCall> calls = ui::shell_calls_take();
        if (c.opened == nullptr) {
            EXPECT_EQ(answer, 0);
            EXPECT_TRUE(calls.empty());
        } else {
            // The shell's open call reports success with a value above 32; 0 is the answer for a
            // refused target.
            EXPECT_GT(answer, 32);
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(calls[0].verb, u"open");
            // The shell gets the resolved path, not the text that came in.
            EXPECT_EQ(calls[0].file, c.opened);
            EXPECT_EQ(calls[0].parameters, u"");
            EXPECT_EQ(calls[0].directory, u"");
            EXPECT_EQ(calls[0].show, SW_SHOW);
        }
    }
}

TEST_F(ShellTargets, ATargetThatDoesNotFitOrHasNoRoomIsRefused)
{
    WCHAR small[10] = {};
    // The address has 23 characters and needs 24 with its terminator, so it cannot fit into 10. It
    // is refused as a whole, and no shortened address is left in the buffer.
    EXPECT_EQ(ResolveShellTarget(u"http://printer.example/", small, 10), 0);
    EXPECT_EQ(small[0], 0);
    EXPECT_EQ(ResolveShellTarget(u"http://printer.example/", nullptr, 10), 0);
    EXPECT_EQ(ResolveShellTarget(nullptr, small, 10), 0);
    EXPECT_EQ(OpenShellTarget(nullptr), 0);
}

}  // namespace
