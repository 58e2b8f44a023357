// The copy engine over both expanders (the expand tool on classes 2, 3 and 6, the LZ
// functions otherwise): compressed sources, the copy decision by versions or times, and the
// two ways of replacing a file at the next restart.
#include <gtest/gtest.h>

#include "installer/base/os_code.h"
#include "installer/file_copy/copy_decision.h"
#include "installer/file_copy/expanded_copy.h"
#include "installer/file_copy/file_paths.h"
#include "installer/file_copy/restart_replace.h"
#include "installer/tests/copy_fixture.h"
#include "platform/win32/file_io.h"
#include "platform/win32/pending_moves.h"
#include "platform/win32/profile.h"

namespace {

// Each case runs with the expand tool (class 6) and with the LZ functions (class 0).
class BothExpanders : public CopyFixture, public ::testing::WithParamInterface<LONG> {
protected:
    LONG platform() const { return GetParam(); }
    // The return value says whether a decision could be made, the decision itself comes back in
    // copy. By default the target is looked up in c:\Target itself, not in a version subfolder.
    bool decide(const char* file, bool& copy, bool no_subfolder = true)
    {
        CopyQuery query;
        query.source_folder = "c:\\Medium";
        query.target_folder = "c:\\Target";
        query.file = file;
        query.no_subfolder = no_subfolder;
        return inst_DecideCopy(platform(), query, copy);
    }
};

// The generator's text becomes part of the test name, so it may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Classes, BothExpanders, ::testing::Values(PLATFORM_CLASS_X64, PLATFORM_CLASS_WIN40),
                         [](const auto& info) { return info.param == PLATFORM_CLASS_X64 ? "ExpandTool" : "LzFunctions"; });

TEST_P(BothExpanders, ASourceStoredCompressedIsExpandedToItsFullNameWithItsShippedTime)
{
    // The age of 300 days sets the shipped time well apart from the time of the run, so a target
    // that merely got the current time would fail the comparison of seconds below.
    put_module("c:\\Medium\\dorvkzim.dll", "105", 300);
    const std::string original = bytes_of("c:\\Medium\\dorvkzim.dll");
    compress("c:\\Medium\\dorvkzim.dll");
    ASSERT_FALSE(exists("c:\\Medium\\dorvkzim.dll"));
    EXPECT_EQ(inst_ExpandedCopy(platform(), "c:\\Medium", "c:\\Target", "dorvkzim.dll"), "c:\\Target\\dorvkzim.dll");
    EXPECT_EQ(bytes_of("c:\\Target\\dorvkzim.dll"), original);
    EXPECT_EQ(seconds_of("c:\\Target\\dorvkzim.dll"), seconds_of("c:\\Medium\\dorvkzim.dl_"));
    EXPECT_EQ(leftovers("c:\\Target"), 0);

    // An empty target folder makes a temporary copy.
    const std::string temporary = inst_ExpandedCopy(platform(), "c:\\Medium", "", "dorvkzim.dll");
    // rfind with position 0 can match only at the start, which makes it a prefix test; the rest of
    // the temporary name is left open.
    ASSERT_EQ(temporary.rfind("c:\\Temp\\$$$", 0), 0u) << temporary;
    EXPECT_EQ(bytes_of(temporary), original);

    EXPECT_EQ(inst_ExpandedCopy(platform(), "c:\\Medium", "c:\\Target", "missing.dll"), "");
}

TEST_P(BothExpanders, AFailedExpansionLeavesTheInstalledFileAndReportsFailure)
{
    put_module("c:\\Medium\\dorvkzim.dll", "105");
    compress("c:\\Medium\\dorvkzim.dll");
    const std::string whole = bytes_of("c:\\Medium\\dorvkzim.dl_");
    // Half of the compressed file is still there, so the source is found and the failure comes
    // from the expansion itself. The installed file has to survive that, so an expansion must not
    // write straight over it.
    put("c:\\Medium\\dorvkzim.dl_", whole.substr(0, whole.size() / 2));
    put("c:\\Target\\dorvkzim.dll", "installed before");
    EXPECT_EQ(inst_ExpandedCopy(platform(), "c:\\Medium", "c:\\Target", "dorvkzim.dll"), "");
    EXPECT_EQ(bytes_of("c:\\Target\\dorvkzim.dll"), "installed before");
    EXPECT_EQ(leftovers("c:\\Target"), 0);
    EXPECT_EQ(leftovers("c:\\Temp"), 0);
    EXPECT_EQ(inst_ExpandedCopy(platform(), "c:\\Medium", "", "dorvkzim.dll"), "") << "the temporary file is gone";
    EXPECT_EQ(leftovers("c:\\Temp"), 0);
}

TEST_P(BothExpanders, OneFileIsPlacedFromItsCompressedName)
{
    const std::string inf = "[Version]\r\nSignature=\"$Windows NT$\"\r\nClass=Printer\r\n";
    put("c:\\Medium\\dorvkz.inf", inf, 10);
    compress("c:\\Medium\\dorvkz.inf");
    // Only dorvkz.in_ is on the medium in both runs. The class 6 run passes the full name and
    // relies on the copy to find the compressed one, while the class 0 run passes the compressed
    // name itself.
    const std::string source = platform() == PLATFORM_CLASS_X64 ? "c:\\Medium\\dorvkz.inf" : "c:\\Medium\\dorvkz.in_";
    EXPECT_TRUE(inst_CopyOneFile(platform(), source, "c:\\Target\\oem1.inf"));
    EXPECT_EQ(bytes_of("c:\\Target\\oem1.inf"), inf);
    EXPECT_FALSE(inst_CopyOneFile(platform(), "c:\\Medium\\missing.inf", "c:\\Target\\oem2.inf"));
}

TEST_P(BothExpanders, VersionsDecideWhenBothSidesHaveThem)
{
    struct Case {
        const char* source;
        const char* target;
        int source_days_ago;
        int target_days_ago;
        bool copy;
    };
    // Each row sets the times against the versions where both sides have one, so a decision that
    // looked at times first would fail. In the fourth row the source is 1 day old and the target
    // 10, so the times say copy; in the last row they are the other way round.
    const Case cases[] = {
        {"105", "104", 10, 1, true},    // a greater version replaces a newer file
        {"104", "105", 1, 10, false},   // a smaller one does not, however new
        {"105", "105", 1, 10, false},   // equal versions are not copied
        {"none", "105", 1, 10, true},   // one side without version information: times
        {"105", "none", 10, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " over " + c.target);
        put_module("c:\\Medium\\dorvkzim.dll", c.source, c.source_days_ago);
        compress("c:\\Medium\\dorvkzim.dll");
        put_module("c:\\Target\\dorvkzim.dll", c.target, c.target_days_ago);
        // The variable starts with the wrong answer, so a decision that returns true without
        // setting it is noticed.
        bool copy = !c.copy;
        ASSERT_TRUE(decide("dorvkzim.dll", copy));
        EXPECT_EQ(copy, c.copy);
        // The compressed file goes away so that the next row starts without the source of this
        // one.
        std::filesystem::remove(native("c:\\Medium\\dorvkzim.dl_"));
    }
    EXPECT_EQ(leftovers("c:\\Temp"), 0) << "every temporary copy is deleted";
}

TEST_P(BothExpanders, OtherFilesAreDecidedByTheirTimes)
{
    bool copy = false;
    // This test has put no source on the medium yet; a missing target is enough for the answer.
    ASSERT_TRUE(decide("dorvkz.gpd", copy));
    EXPECT_TRUE(copy) << "a missing target is copied";
    put("c:\\Medium\\dorvkz.gpd", "shipped", 5);
    compress("c:\\Medium\\dorvkz.gpd");
    put("c:\\Target\\dorvkz.gpd", "installed", 1);
    ASSERT_TRUE(decide("dorvkz.gpd", copy));
    EXPECT_FALSE(copy) << "a target newer than the shipped file";
    // The target is now 9 days old against 5 for the shipped file, which turns the same question
    // from false to true.
    age("c:\\Target\\dorvkz.gpd", 9);
    ASSERT_TRUE(decide("dorvkz.gpd", copy));
    EXPECT_TRUE(copy);

    // An ".exe" counts as versioned: without a version string the decision fails.
    put("c:\\Medium\\setup.exe", "plain", 5);
    put("c:\\Target\\setup.exe", "plain", 1);
    EXPECT_FALSE(decide("setup.exe", copy));
}

TEST_P(BothExpanders, TheDecisionLooksInTheVersionSubfolderUnlessToldOtherwise)
{
    put("c:\\Medium\\dorvkz.gpd", "shipped", 5);
    put("c:\\Target\\dorvkz.gpd", "installed", 1);
    bool copy = false;
    // With the subfolder rule on, class 6 looks for c:\Target\3\dorvkz.gpd, finds nothing and
    // answers copy. Class 0 has no version subfolder, so it sees the installed file, 1 day old
    // against 5, and answers no.
    ASSERT_TRUE(decide("dorvkz.gpd", copy, false));
    EXPECT_EQ(copy, platform() == PLATFORM_CLASS_X64) << "\\3 holds no copy on x64";
    CopyQuery query;
    query.source_folder = "c:\\Medium";
    query.target_folder = "c:\\Target";
    query.file = "dorvkz.gpd";
    query.monitor_file = "DORVKZ.GPD";  // the language monitor file stays in the folder itself
    // The class is fixed here because only a class with a subfolder can show the exception. The
    // monitor name matches the file although the case differs, so the newer file in c:\Target is
    // found and nothing is copied.
    ASSERT_TRUE(inst_DecideCopy(PLATFORM_CLASS_X64, query, copy));
    EXPECT_FALSE(copy);
}

TEST_P(BothExpanders, TheNtFormReplacesAFileInUseAtTheRestart)
{
    put_module("c:\\Medium\\dorvkzim.dll", "105");
    const std::string shipped = bytes_of("c:\\Medium\\dorvkzim.dll");
    compress("c:\\Medium\\dorvkzim.dll");
    put("c:\\Target\\dorvkzim.dll", "in use");
    ASSERT_TRUE(inst_ReplaceAtRestartNt(platform(), "c:\\Medium", "c:\\Target", "dorvkzim.dll"));
    // Nothing changes before the restart: the call only places the new file beside the old one and
    // queues the moves.
    EXPECT_EQ(bytes_of("c:\\Target\\dorvkzim.dll"), "in use");
    const std::vector<win32::PendingMove> moves = win32::pending_moves();
    ASSERT_EQ(moves.size(), 2u);
    // The order of the two entries matters. An empty destination deletes the old file first, then
    // the new one is renamed to the name that has become free.
    EXPECT_EQ(moves[0].from, u"c:\\Target\\dorvkzim.dll");
    EXPECT_EQ(moves[0].to, u"");
    EXPECT_EQ(moves[1].to, u"c:\\Target\\dorvkzim.dll");
    EXPECT_EQ(win32::perform_restart_moves(), 0);
    EXPECT_EQ(bytes_of("c:\\Target\\dorvkzim.dll"), shipped);
    EXPECT_EQ(leftovers("c:\\Target"), 0);
}

TEST_P(BothExpanders, TheWindows40FormAddsTheRenameSectionToWininit)
{
    const std::string driver = "the new driver of Windows 4.0, longer than mscompress's shortest";
    put("c:\\Medium\\dorvkz.drv", driver);
    compress("c:\\Medium\\dorvkz.drv");
    put("c:\\Target\\dorvkz.drv", "in use");
    // WININIT.INI exists already with a section of another owner, so the rename section has to be
    // added to a file in use by others.
    put("c:\\Windows\\WININIT.INI", "[other]\r\nkey=value\r\n");
    ASSERT_TRUE(inst_ReplaceAtRestartWin40(platform(), "c:\\Medium", "c:\\Target", "dorvkz.drv"));
    char lines[512];
    const DWORD length = GetPrivateProfileSectionA("rename", lines, sizeof lines, "WININIT.INI");
    // The returned length counts the zero that ends the last line but not the second one that
    // closes the list, so one character is cut off.
    const std::string line(lines, length > 0 ? length - 1 : 0);
    // A rename line reads destination=source: the installed name is on the left and the temporary
    // file that will replace it on the right.
    ASSERT_EQ(line.rfind("c:\\Target\\dorvkz.drv=c:\\Target\\$$$", 0), 0u) << line;
    // The first zero sits right at the end of the line read above; a second line would put a zero
    // earlier than that.
    EXPECT_EQ(std::string(lines, length).find('\0'), line.size()) << "one line";
    EXPECT_EQ(win32::perform_restart_moves(), 0);
    EXPECT_EQ(bytes_of("c:\\Target\\dorvkz.drv"), driver);
}

using Wininit = CopyFixture;

TEST_F(Wininit, LinesAreAddedToASectionThatHasSomeAndRefusedPastItsLimit)
{
    put("c:\\Target\\a.tmp", "a");
    // The key "nul" as destination asks for the source to be deleted at the restart.
    ASSERT_TRUE(inst_AddWininitLine("rename", "nul", "c:\\Target\\a.tmp"));
    ASSERT_TRUE(inst_AddWininitLine("rename", "c:\\Target\\b.dll", "c:\\Target\\a.tmp"));
    char lines[512];
    const DWORD length = GetPrivateProfileSectionA("rename", lines, sizeof lines, "WININIT.INI");
    // The literal holds zeros, so its length must be given: 19 characters and a zero for the first
    // line, 31 and a zero for the second, 52 together. Without the number the string would end at
    // the first zero.
    EXPECT_EQ(std::string(lines, length), std::string("nul=c:\\Target\\a.tmp\0c:\\Target\\b.dll=c:\\Target\\a.tmp\0", 52));

    // A section grown near its limit takes no line that would pass it.
    std::string many;
    std::size_t listed = 0;  // the section as read: each line ended by one zero
    // The loop stops once at most 40 characters are free below the limit. The line tried
    // afterwards needs 74 for the destination, 1 for the equals sign and 15 for the source, 90 in
    // all, so it cannot fit.
    for (int i = 0; listed < kWininitSectionLimit - 40; ++i) {
        const std::string line = "c:\\Target\\f" + std::to_string(i) + ".dll=c:\\Target\\g.tmp";
        many += line + "\r\n";
        listed += line.size() + 1;
    }
    // The generated section replaces the file with the two lines added above, so the count in
    // listed describes the whole section.
    put("c:\\Windows\\WININIT.INI", "[rename]\r\n" + many);
    EXPECT_FALSE(inst_AddWininitLine("rename", "c:\\Target\\" + std::string(60, 'x') + ".dll", "c:\\Target\\a.tmp"));
}

}  // namespace
