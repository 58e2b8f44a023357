// The diagnostics trace: configuration, line format, the trace file and its safety, and dumps.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "driver_core/base/trace.h"
#include "driver_core/tests/base/runtime_fixture.h"
#include "platform/win32/global_memory.h"
#include "platform/win32/thread.h"
#include "platform/win32/wide_string.h"
#include "settings_items/item_engine.h"

namespace {

// Fixture for the trace tests. A test writes a configuration file into the emulated driver
// directory and loads it, calls the trace functions, then reads the file they wrote and compares
// it line by line. The trace keeps its settings in global state, so it is reset both before and
// after each test.
class Trace : public runtime_test::DriverDirectory {
protected:
    void SetUp() override
    {
        DriverDirectory::SetUp();
        log_Reset();
        install({});
    }
    void TearDown() override
    {
        // Reset while the directory still exists, before the base class takes it down.
        log_Reset();
        DriverDirectory::TearDown();
    }
    void configure(const std::string& text)
    {
        // The temporary stream is destroyed at the end of this statement, so the file is flushed
        // and closed before log_LoadConfig reads it.
        std::ofstream(state_ + "/drives/c/driver/dorvkz.cfg") << text;
        log_LoadConfig();
    }
    // This is the file of the user interface module; the rendering module writes another name in
    // the same directory.
    std::string trace_file() const { return state_ + "/drives/c/DEBUG_LOG/WIN2000/DDI_PRNUI_TRACE_LOG.txt"; }
    std::string read_trace() const
    {
        // Binary mode keeps the carriage returns that lines_of splits on.
        std::ifstream in(trace_file(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static std::vector<std::string> lines_of(const std::string& text)
    {
        std::vector<std::string> lines;
        std::size_t at = 0;
        // Text after the last line end is dropped, so a line that was never finished does not show
        // up in the result.
        for (std::size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
            lines.push_back(text.substr(at, end - at));
        return lines;
    }
    // The text after the 44-character prefix of each line that has one.
    static std::vector<std::string> bodies(const std::string& text)
    {
        std::vector<std::string> out;
        for (const std::string& line : lines_of(text))
            out.push_back(line.size() >= 44 && line[2] == '-' && line[20] == 'P' && line[21] == '[' ? line.substr(44) : line);
        return out;
    }
};

TEST_F(Trace, FlagValuesThatSwitchTracingOnAndOff)
{
    struct Case {
        const char* value;
        int enabled;
        DWORD flags;
    };
    // A value that is not entirely a number, or is too long as the eleven digits are, leaves the
    // flags at 0 and tracing off.
    const Case cases[] = {
        {"0x3", 1, 3}, {"3", 1, 3}, {"0X1f", 1, 0x1f}, {"0x", 0, 0}, {"3a", 0, 0}, {"12345678901", 0, 0}, {"", 0, 0},
    };
    for (const Case& c : cases) {
        configure(std::string("[LOG]\r\nLog=") + c.value + "\r\n");
        EXPECT_EQ(log_IsEnabled(), c.enabled) << c.value;
        EXPECT_EQ(log_GetFlags(), c.flags) << c.value;
    }
    // With the file gone, a reload has to switch tracing off and not keep the flags of the last
    // case.
    unlink((state_ + "/drives/c/driver/dorvkz.cfg").c_str());
    log_LoadConfig();
    EXPECT_EQ(log_IsEnabled(), 0) << "no file";
    EXPECT_EQ(log_TraceIn(u"DrvDocumentEvent"), 1) << "tracing off reports success";
    struct stat st {};
    EXPECT_NE(stat((state_ + "/drives/c/DEBUG_LOG").c_str(), &st), 0) << "nothing is created while off";
}

TEST_F(Trace, ItemListHasNoDuplicatesAndAtMost256Lines)
{
    // 0x0101 is 257, so the three hex lines and the decimal one all name the same item. The key is
    // matched without regard to case and the unreadable value is skipped, which leaves one entry.
    configure("[LOG]\r\nLog=0x21\r\nLOGOUT.DDMID=0x0101\r\nlogout.ddmid=0x0101\r\nLOGOUT.DDMID=0x0101\r\n"
              "LOGOUT.DDMID=257\r\nLOGOUT.DDMID=bad\r\n");
    // The pointer is used again after the second configure, so a reload has to refill the same
    // list in place.
    const LogItemList* list = log_GetItemList();
    ASSERT_EQ(list->count, 1);
    EXPECT_EQ(list->items[0], 257);

    std::string many = "[LOG]\r\nLog=1\r\n";
    // One line more than the list can hold.
    for (int i = 1; i <= 257; ++i)
        many += "LOGOUT.DDMID=" + std::to_string(i) + "\r\n";
    configure(many);
    EXPECT_EQ(list->count, 256);
    EXPECT_EQ(list->items[255], 256) << "the 257th line is ignored";
}

TEST_F(Trace, EntryAndExitLines)
{
    configure("[LOG]\r\nLog=0x3\r\n");
    EXPECT_EQ(log_TraceIn(u"DrvPrinterEvent"), 1);
    EXPECT_EQ(log_TraceOut(u"DrvPrinterEvent"), 1);
    EXPECT_EQ(log_TraceOut(u"DrvDocumentEvent RetValue = %d", -1), 1);
    const std::string text = read_trace();
    const std::vector<std::string> lines = lines_of(text);
    // One entry line, then two exits with an empty line after each. That is why the loop below
    // visits only 0, 1 and 3.
    ASSERT_EQ(lines.size(), 5u);
    char ids[32];
    // Each id takes 12 characters: the letter, the brackets, eight hex digits and a space. Two of
    // them make 24, and the 20 characters of date and time before them complete the 44-character
    // prefix.
    std::snprintf(ids, sizeof ids, "P[%08x] T[%08x] ", GetCurrentProcessId(), GetCurrentThreadId());
    for (int i : {0, 1, 3}) {
        EXPECT_EQ(lines[i].substr(20, 24), ids);
        EXPECT_EQ(lines[i][2], '-');
        EXPECT_EQ(lines[i][5], '-');
        EXPECT_EQ(lines[i][10], ' ');
        EXPECT_EQ(lines[i][13], ':');
    }
    EXPECT_EQ(lines[0].substr(44), "IN <<DrvPrinterEvent");
    EXPECT_EQ(lines[1].substr(44), "OUT>>DrvPrinterEvent");
    EXPECT_EQ(lines[2], "") << "an empty line follows each exit";
    EXPECT_EQ(lines[3].substr(44), "OUT>>DrvDocumentEvent RetValue = -1");

    configure("[LOG]\r\nLog=0x1\r\n");
    // A call whose line is filtered out still returns 1; 0 is left for real failures.
    EXPECT_EQ(log_TraceIn(u"Other"), 1);
    EXPECT_EQ(read_trace(), text) << "bit 1 clear: no entry lines";
    // Text that does not fit is refused, and the next call shows that the trace goes on working
    // after it.
    EXPECT_EQ(log_Print(u"%s", std::u16string(600, u'x').c_str()), 0) << "over-long";
    EXPECT_EQ(log_Print(u"value %d", 5), 1);
    EXPECT_EQ(bodies(read_trace()).back(), "value 5");
}

TEST_F(Trace, DebuggerOutputCreatesNoFile)
{
    // The top bit sends the lines to the debugger in place of the file. The low bits still decide
    // which lines are made.
    configure("[LOG]\r\nLog=0x80000003\r\n");
    // Discards earlier debugger output so that exactly one string is expected below.
    win32::debug_output_take();
    EXPECT_EQ(log_TraceIn(u"DrvEnablePDEV"), 1);
    const auto lines = win32::debug_output_take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].substr(44), u"IN <<DrvEnablePDEV\r\n");
    struct stat st {};
    EXPECT_NE(stat((state_ + "/drives/c/DEBUG_LOG").c_str(), &st), 0);
}

TEST_F(Trace, LinksPlantedOnTheTracePathAreRefused)
{
    const std::string elsewhere = state_ + "/elsewhere";
    win32::make_directories(elsewhere);
    win32::make_directories(state_ + "/drives/c");
    // The link leads to a directory that exists and could be written, so the call can fail only
    // because the link itself is refused.
    ASSERT_EQ(symlink(elsewhere.c_str(), (state_ + "/drives/c/DEBUG_LOG").c_str()), 0);
    configure("[LOG]\r\nLog=0x3\r\n");
    EXPECT_EQ(log_TraceIn(u"DrvPrinterEvent"), 0);
    struct stat st {};
    // Looking for the subdirectory shows that the refusal came before anything was created on the
    // far side.
    EXPECT_NE(stat((elsewhere + "/WIN2000").c_str(), &st), 0) << "nothing made through the link";

    // A link in place of the file itself.
    log_Reset();
    // This removes the link and not the directory it leads to. The reset just above is needed
    // because a failed open is remembered and would block the second half.
    unlink((state_ + "/drives/c/DEBUG_LOG").c_str());
    win32::make_directories(state_ + "/drives/c/DEBUG_LOG/WIN2000");
    const std::string target = elsewhere + "/victim.txt";
    // The link's target does not exist. An open that follows links would create it, which the stat
    // below would notice since stat follows links too.
    ASSERT_EQ(symlink(target.c_str(), trace_file().c_str()), 0);
    configure("[LOG]\r\nLog=0x3\r\n");
    EXPECT_EQ(log_TraceIn(u"DrvPrinterEvent"), 0);
    EXPECT_NE(stat(target.c_str(), &st), 0);
    EXPECT_EQ(log_TraceIn(u"DrvPrinterEvent"), 0) << "a failed open is not retried";
}

TEST_F(Trace, DirectoryIsASettingAndIsPrivate)
{
    // The setting replaces the whole directory part, while the file name stays the same.
    log_SetTraceDirectory(u"c:\\traces\\driver");
    configure("[LOG]\r\nLog=0x3\r\n");
    EXPECT_EQ(log_TraceIn(u"DrvDocumentEvent"), 1);
    struct stat st {};
    ASSERT_EQ(stat((state_ + "/drives/c/traces/driver/DDI_PRNUI_TRACE_LOG.txt").c_str(), &st), 0);
    // The upper of the two new directories is checked, since each level has to be created private
    // and not only the last one.
    ASSERT_EQ(stat((state_ + "/drives/c/traces").c_str(), &st), 0);
    // The mask 077 picks the rights of group and others, all of which must be clear.
    EXPECT_EQ(st.st_mode & 077, 0u) << "created with owner-only rights";
}

TEST_F(Trace, RenderingModuleWritesItsOwnFile)
{
    // The module kind selects the file name, so it is set before the first line is written.
    rt_SetModuleKind(RT_MODULE_RENDERING);
    configure("[LOG]\r\nLog=0x3\r\n");
    log_TraceIn(u"DrvEnableDriver");
    rt_SetModuleKind(RT_MODULE_USER_INTERFACE);
    struct stat st {};
    EXPECT_EQ(stat((state_ + "/drives/c/DEBUG_LOG/WIN2000/DDI_UM_TRACE_LOG.txt").c_str(), &st), 0);
}

TEST_F(Trace, DevmodeDumps)
{
    configure("[LOG]\r\nLog=0xF\r\n");
    // A null devmode makes each dump return 0, yet it still leaves one line in the trace that says
    // so.
    EXPECT_EQ(log_DumpPublicDevmode(nullptr, nullptr), 0);
    EXPECT_EQ(log_DumpPrivateItem(nullptr, nullptr, 1), 0);
    EXPECT_EQ(log_DumpDmFields(nullptr, nullptr), 0);
    std::vector<std::string> got = bodies(read_trace());
    EXPECT_EQ(got, (std::vector<std::string>{"lpdevmode = NULL", "lpdevmode = NULL", "lpDevmode = NULL"}));

    DEVMODEW dm{};
    for (WCHAR& c : dm.dmDeviceName)
        c = u'N';  // 32 characters without a terminator
    dm.dmFormName[0] = u'A';
    dm.dmFormName[1] = u'4';
    // Bit 1 is the paper size and bit 20 the height in pixels, so exactly these two should be
    // reported as ON in the second dump.
    dm.dmFields = 0x100002;
    // The field is a signed 16-bit number but is printed unsigned, so -1 appears as 65535.
    dm.dmOrientation = -1;
    // With the file removed the next write creates a new one, and the positions checked below
    // count from this dump alone.
    unlink(trace_file().c_str());
    EXPECT_EQ(log_DumpPublicDevmode(nullptr, &dm), 1);
    got = bodies(read_trace());
    ASSERT_EQ(got.size(), 36u);  // the title's empty line, the title, 34 fields
    EXPECT_EQ(got[1], "<PublicDevmode>");
    // The name fills its array, so the dump has to stop at 32 characters without finding a
    // terminator.
    EXPECT_EQ(got[2], "dmDeviceName       =" + std::string(32, 'N'));
    EXPECT_EQ(got[7], "dmFields           =100002");
    EXPECT_EQ(got[8], "dmOrientation      =65535");
    EXPECT_EQ(got[21], "dmFormName         =A4");
    EXPECT_EQ(got[35], "dmPanningHeight    =0");

    unlink(trace_file().c_str());
    EXPECT_EQ(log_DumpDmFields(u"fields", &dm), 1);
    got = bodies(read_trace());
    // The title and one line for each of 28 flags. This dump has no empty line in front, unlike
    // the one above.
    ASSERT_EQ(got.size(), 29u);
    EXPECT_EQ(got[0], "fields");
    EXPECT_EQ(got[1], "dmOrientation = OFF");
    EXPECT_EQ(got[2], "dmPaperSize = ON");
    EXPECT_EQ(got[20], "dmPelsheight = ON");
    EXPECT_EQ(got[22], "dmDisplayFrequen = OFF");
}

TEST_F(Trace, ItemDumpsByTypeAndCategory)
{
    std::vector<BYTE> devmode(kDevmodeBufferSize), block(kSettingsBlockSize);
    // Items of value types 3 and 8 among the private ones.
    WORD uint16_item = 0, byte_item = 0;
    // Searches for suitable items instead of fixing their ids, keeping the first of each type and
    // stopping once both are found.
    for (WORD id = 257; id <= 471 && (uint16_item == 0 || byte_item == 0); ++id) {
        ItemLocation at{};
        // A nonzero result or a null item means the id has no entry to look at, so the search
        // moves on.
        if (dma_FindItem(id, devmode.data(), block.data(), &at) != 0 || at.item == nullptr)
            continue;
        if (at.item->value_type == VALUE_UINT16 && uint16_item == 0)
            uint16_item = id;
        if (at.item->value_type == VALUE_BYTE && byte_item == 0)
            byte_item = id;
    }
    ASSERT_NE(uint16_item, 0);
    ASSERT_NE(byte_item, 0);
    WORD w = 0xAB;
    BYTE b = 0x7;
    ASSERT_EQ(dma_SetValue(uint16_item, devmode.data(), block.data(), VALUE_UINT16, 2, &w), 0);
    ASSERT_EQ(dma_SetValue(byte_item, devmode.data(), block.data(), VALUE_BYTE, 1, &b), 0);

    configure("[LOG]\r\nLog=1\r\nLOGOUT.DDMID=" + std::to_string(uint16_item) + "\r\nLOGOUT.DDMID=" +
              std::to_string(byte_item) + "\r\n");
    EXPECT_EQ(log_DumpItems(LOG_CAT_START_DOC, u"items", devmode.data(), block.data()), 1);
    char expected_w[32], expected_b[32];
    // A 16-bit value is padded to two hex digits and a byte is not, so 7 appears as 0x7.
    std::snprintf(expected_w, sizeof expected_w, "[0x%04x] = [0x%02x]", uint16_item, 0xAB);
    std::snprintf(expected_b, sizeof expected_b, "[0x%04x] = [0x%x]", byte_item, 7);
    const std::string hyphens(69, '-');
    EXPECT_EQ(bodies(read_trace()), (std::vector<std::string>{"items", hyphens, expected_w, expected_b, hyphens}));

    // The category filter: with bit 16 set only callers sharing it dump.
    configure("[LOG]\r\nLog=0x10021\r\n");
    unlink(trace_file().c_str());
    // The dump is filtered out and nothing is written, but the call still counts as a success.
    EXPECT_EQ(log_DumpItems(LOG_CAT_DOCUMENT_PROPERTIES, nullptr, devmode.data(), block.data()), 1);
    EXPECT_EQ(read_trace(), "");
    EXPECT_EQ(log_DumpItems(LOG_CAT_DOCUMENT_EVENT, nullptr, devmode.data(), block.data()), 1);
    const std::vector<std::string> dumped = bodies(read_trace());
    // The two rules alone would be two lines, so more than two means that at least one item was
    // dumped. Without a title the first line is the rule itself.
    ASSERT_GT(dumped.size(), 2u);
    EXPECT_EQ(dumped.front(), hyphens);
    EXPECT_EQ(dumped.back(), hyphens);
    EXPECT_EQ(log_DumpItems(LOG_CAT_DOCUMENT_EVENT, nullptr, nullptr, nullptr), 1);
}

TEST_F(Trace, SecretItemsNeverReachTheTrace)
{
    std::vector<BYTE> devmode(kDevmodeBufferSize, 0), block(kSettingsBlockSize, 0);
    const char16_t* entry = u"Pat";
    const char16_t* secret = u"4711";
    // The value is passed as the address of the text pointer, and the size counts bytes with the
    // terminator: "Pat" is 4 units or 8 bytes, "4711" is 5 units or 10 bytes.
    ASSERT_EQ(dma_SetValue(5174, devmode.data(), block.data(), VALUE_WTEXT, 8, &entry), 0);
    ASSERT_EQ(dma_SetValue(5175, devmode.data(), block.data(), VALUE_WTEXT, 10, &secret), 0);
    // All three ids are asked for by name, so a missing line is the work of the rule for secrets
    // and not of the item list. In hex they are 0x1436, 0x1437 and 0x1441.
    configure("[LOG]\r\nLog=1\r\nLOGOUT.DDMID=5174\r\nLOGOUT.DDMID=5175\r\nLOGOUT.DDMID=5185\r\n");
    EXPECT_EQ(log_DumpItems(LOG_CAT_START_DOC, u"items", devmode.data(), block.data()), 1);
    const std::string trace = read_trace();
    // This ordinary item proves that the dump ran; without it the absences checked below would
    // prove nothing.
    EXPECT_NE(trace.find("[0x1436] = [Pat]"), std::string::npos) << trace;
    EXPECT_EQ(trace.find("4711"), std::string::npos) << trace;
    EXPECT_EQ(trace.find("0x1437"), std::string::npos) << "no line at all for a secret";
    EXPECT_EQ(trace.find("0x1441"), std::string::npos);
}

TEST_F(Trace, LinesOfTwoThreadsStayWhole)
{
    configure("[LOG]\r\nLog=0x3\r\n");
    auto writer = [](const char16_t* name) {
        for (int i = 0; i < 100; ++i)
            log_TraceIn(name);
    };
    std::thread a(writer, u"FirstThreadFunction");
    std::thread b(writer, u"SecondThreadFunction");
    a.join();
    b.join();
    const std::vector<std::string> got = bodies(read_trace());
    // The count catches lines that were lost, and the loop below catches lines that were mixed,
    // since a mixture equals neither text.
    ASSERT_EQ(got.size(), 200u);
    for (const std::string& line : got)
        EXPECT_TRUE(line == "IN <<FirstThreadFunction" || line == "IN <<SecondThreadFunction") << line;
}

TEST(TraceExtension, StubsAnswerAbsent)
{
    EXPECT_EQ(ext_Unavailable(), -100);
    EXPECT_EQ(ext_Unavailable2(), -101);
    EXPECT_EQ(ext_FreeResult(nullptr), -1);
    // GPTR returns zeroed memory, so the fields not set here start out as zero.
    auto* result = static_cast<ExtResult*>(GlobalAlloc(GPTR, sizeof(ExtResult)));
    result->buffer = GlobalAlloc(GPTR, 8);
    // The call takes over the structure together with its buffer, so neither is freed by the test.
    EXPECT_EQ(ext_FreeResult(result), 1);
}

}  // namespace
