// Tests of the PJL job header: order, bounds, quoting, conditions, attributes and fax lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "driver_core/base/runtime_locks.h"
#include "driver_core/base/runtime_messages.h"
#include "driver_core/base/runtime_module.h"
#include "driver_core/job_header/pjl_header.h"
#include "driver_core/model/ddd_context.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/tests/job_header/fax_model_fixture.h"
#include "driver_core/tests/model/ddd_test_support.h"
#include "platform/spooler/drivers_forms.h"
#include "platform/spooler/printer_store.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/clock.h"
#include "platform/win32/module.h"
#include "platform/win32/state_dir.h"
#include "platform/win32/system_info.h"
#include "settings_items/fax_block.h"
#include "settings_items/item_types.h"

namespace {

using ddd_test::json;

// Tests the PJL job header by compiling small models, filling a devmode and a settings block, and
// comparing the text that pjl_WriteJobHeader produces. pjl and term build the model's records and
// their conditions as JSON; open() compiles them into a context, so a later change to the model
// needs a close and another open(). set and set_text fill the items that the records read, and
// header_text turns the result into the header or "error N". JobControlLibrary must be alive
// meanwhile, as it sets up the locks and the driver module. Later tests use a real fax model, the
// printer's own model and single fax destinations.
json pjl(int id, int func, const std::string& command, const std::string& value, json conditions = json::array())
{
    return {{"id", id}, {"func", func}, {"conditions", conditions}, {"command", command}, {"value", value}, {"flags", 0}};
}

// One condition term: func is the item to read, type the type of the value compared with it, and
// connector links the term to the next one or ends the list. ConditionConnectors shows the codes
// at work.
json term(int op, int func, int type, long long value, int connector)
{
    return {{"first", 0}, {"op", op}, {"func", func}, {"value", {{"type", type}, {"value", value}}}, {"connector", connector}};
}

// The header as text, or the error as "error N"; nothing may be written past the capacity.
std::string header_text(DddContext* context, JobHeaderRequest* request, DWORD capacity)
{
    // 16 guard bytes follow the capacity. The fill value 0xAB also makes sure that the terminating
    // zero checked below was put there by the writer.
    std::vector<BYTE> buffer(capacity + 16, 0xAB);
    int n = pjl_WriteJobHeader(context, request, buffer.data(), capacity);
    for (size_t i = capacity; i < buffer.size(); ++i)
        EXPECT_EQ(buffer[i], 0xAB) << "written past the capacity at " << i;
    // An error leaves before the terminator check, as a negative n is no index.
    if (n < 0)
        return "error " + std::to_string(n);
    // The returned length does not count the terminating zero, so a header of n bytes needs a
    // capacity of n + 1.
    EXPECT_EQ(buffer[static_cast<size_t>(n)], 0);
    return std::string(reinterpret_cast<char*>(buffer.data()), static_cast<size_t>(n));
}

// The part of a header after its comment lines.
std::string body(const std::string& header)
{
    // The last comment line is searched for and everything up to its newline dropped, so the date
    // and time do not disturb a comparison. Without a comment line, as with an "error N" text, the
    // input comes back whole.
    size_t at = header.rfind("@PJL COMMENT ");
    return at == std::string::npos ? header : header.substr(header.find('\n', at) + 1);
}

// The job-control string library, loaded from the build's bin directory, which stands for
// the driver directory while it is loaded.
class JobControlLibrary {
public:
    JobControlLibrary()
    {
        // The locks are initialised before the library or the driver is used.
        for (int i = 0; i < rt_LockCount(); ++i)
            InitLock(i);
        const std::string bin = ddd_test::bin_dir().string();
        module_ = LoadLibraryW(win32::windows_path(bin + "/dvjobstr.dll").c_str());
        if (module_) {
            // The library becomes the driver's module while the object lives, so the driver
            // directory is the bin directory and the model's dvjobstr.dll is found there.
            SetModuleHandle(module_);
            win32::proc_as<void (*)()>(GetProcAddress(module_, "jobctl_strings_reset"))();
        }
        // The output mode is kept between headers, so it is reset here and in the destructor to
        // keep one test's mode out of the next.
        pjl_ResetOutputMode();
    }
    // The module handle is cleared before the library is freed, so that the driver does not keep a
    // handle to an unloaded module.
    ~JobControlLibrary()
    {
        SetModuleHandle(nullptr);
        if (module_)
            FreeLibrary(module_);
        pjl_ResetOutputMode();
    }
    // The object owns one library reference; a copy would free it a second time.
    JobControlLibrary(const JobControlLibrary&) = delete;
    JobControlLibrary& operator=(const JobControlLibrary&) = delete;
    // Null when the library could not be loaded, which the users of this class assert against
    // before going on.
    HMODULE module() const { return module_; }

private:
    HMODULE module_ = nullptr;
};

// A model of our own making: PJL records, a job flag word and the job-control library name.
class PjlHeader : public ::testing::Test {
protected:
    void SetUp() override
    {
        library_ = library.module();
        ASSERT_NE(library_, nullptr);
        devmode.assign(kDevmodeBufferSize, 0);
        settings.assign(kSettingsBlockSize, 0);
        model = ddd_test::small_model();
        // Entry 2 is the allowance for the model's records in the size bound, 26 the flag word and
        // 20 the job-control library.
        model["info"]["2"] = 1000;
        model["info"]["20"] = "dvjobstr.dll";
        model["info"]["26"] = 0;
        // The mode record is part of the base model because a header without it fails with -610 in
        // UTF-8 mode.
        model["records"]["15"] = json::array({pjl(1, 0, "@PJL JOB MODE=", "PRINTER")});
        win32::set_version({});
    }
    void TearDown() override
    {
        // Tests that close the context themselves must set it to null or open another, or it would
        // be closed twice here.
        if (context)
            ddd_CloseContext(context);
        win32::set_version({});
    }
    void open()
    {
        auto path = dir.write("m.ddd", ddd_writer::compile(model).file);
        context = ddd_OpenContextForFile(ddd_test::wide(path.string()).c_str());
        // A fatal assertion leaves only open(), not the test that called it.
        ASSERT_NE(context, nullptr);
    }
    void set(WORD id, LONG v) { EXPECT_TRUE(dm_WriteNumber(id, devmode.data(), settings.data(), v)) << id; }
    void set_text(WORD id, const std::u16string& text)
    {
        // The setter takes the address of the text pointer, and the size in bytes with the
        // terminator: "abc" gives (3 + 1) * 2 = 8.
        const WCHAR* p = text.c_str();
        EXPECT_EQ(dm_SetValue(id, devmode.data(), settings.data(), VALUE_WTEXT,
                              static_cast<LONG>((text.size() + 1) * 2), &p), ITEM_DONE) << id;
    }
    // The header as text, or the error as "error N".
    std::string write(DWORD capacity = 4096)
    {
        // The request is a member and is not cleared, so what a test puts in it lasts over several
        // headers, and the offsets the writer reports can be read afterwards.
        request.devmode = devmode.data();
        request.settings_block = settings.data();
        return header_text(context, &request, capacity);
    }
    std::string calls() { return win32::proc_as<const char* (*)()>(GetProcAddress(library_, "jobctl_strings_calls"))(); }

    // Declared first, so it is constructed before the other members and destroyed after them.
    JobControlLibrary library;
    ddd_test::TempDir dir;
    json model;
    DddContext* context = nullptr;
    HMODULE library_ = nullptr;
    std::vector<BYTE> devmode, settings;
    JobHeaderRequest request{};
};

TEST_F(PjlHeader, SizeBoundFollowsTheFlagWord)
{
    // The fixed parts come to 9 + 98 + 47 + 178 + 718 = 1050, so an allowance of 1000 gives 2050.
    // Flag 0x40000 adds 39, giving 2089, and the four flags of the third row together add 136,
    // giving 2186. An allowance of 0 is an error, not a bound of 1050.
    struct Row {
        long long allowance;
        long long flags;
        int expected;
    } rows[] = {
        {1000, 0, 2050},
        {1000, 0x40000, 2050 + 20 + 19},
        {1000, 0x4000000 | 0x4 | 0x8 | 0x200000, 2050 + 23 + 18 + 48 + 47},
        {0, 0, PJL_E_NO_ALLOWANCE},
    };
    for (const Row& row : rows) {
        model["info"]["2"] = row.allowance;
        model["info"]["26"] = row.flags;
        open();
        EXPECT_EQ(pjl_GetHeaderSize(context), row.expected) << row.flags;
        ddd_CloseContext(context);
        // Set to null because the next open() may fail, and TearDown must not close the old
        // context again.
        context = nullptr;
    }
}

TEST_F(PjlHeader, OrderOfTheFixedLinesInUtf8Mode)
{
    model["records"]["15"].push_back(pjl(2, 0, "@PJL SET ECONOMODE=", "ON"));
    open();
    // With the clock frozen the date and time lines are exact; single digits such as 5 and 9 come
    // out as 05 and 09.
    win32::test_clock_start(0, win32::filetime_from_system_time({2026, 3, 0, 5, 9, 7, 8, 0}));
    request.document_name = u"Report";
    std::string h = write();
    win32::test_clock_stop();
    // The mode record is moved to the front, straight after the escape sequence; the code set and
    // the comments follow, and only then the model's other records.
    EXPECT_EQ(h, "\x1b%-12345X@PJL JOB MODE=PRINTER\n@PJL SET STRINGCODESET=UTF8\n"
                 "@PJL COMMENT DATE=03/05/2026\n@PJL COMMENT TIME=09:07:08\n@PJL COMMENT DNAME=Report\n"
                 "@PJL SET ECONOMODE=ON\n");
}

TEST_F(PjlHeader, NoModeRecordFailsExceptOnWindows95)
{
    model["records"]["15"] = json::array({pjl(1, 0, "@PJL SET ECONOMODE=", "ON")});
    open();
    EXPECT_EQ(write(), "error -610");
    // The first header has settled the output mode, so it must be reset before the changed version
    // can take effect.
    pjl_ResetOutputMode();
    // With this version the header has no code set line, and the missing mode record is no longer
    // an error.
    win32::set_version({4, 0, 950, VER_PLATFORM_WIN32_WINDOWS});
    std::string h = write();
    EXPECT_EQ(h.find("STRINGCODESET"), std::string::npos);
    EXPECT_NE(h.find("@PJL SET ECONOMODE=ON\n"), std::string::npos);
}

TEST_F(PjlHeader, NeverWritesPastTheCapacity)
{
    model["records"]["15"].push_back(pjl(2, 0, "@PJL SET ECONOMODE=", "ON"));
    open();
    request.document_name = u"Report";
    const std::string full = write();
    ASSERT_EQ(full.rfind("error", 0), std::string::npos);
    // The escape sequence is 9 bytes long, so 9 leaves no room for its terminator and 10 holds
    // nothing beyond it. The full size itself fails as well, for want of the one terminating byte.
    for (DWORD capacity : {1u, 9u, 10u, 40u, static_cast<DWORD>(full.size())})
        EXPECT_EQ(write(capacity), "error -310") << capacity;
    EXPECT_EQ(write(static_cast<DWORD>(full.size() + 1)), full);
}

TEST_F(PjlHeader, LongDocumentNameIsCutToTheCommentAllowance)
{
    open();
    // 300 characters make 900 bytes, more than the 718 that the size bound reserves for all
    // comment lines together.
    std::u16string name(300, u'\x6587');  // 3 bytes each in UTF-8
    request.document_name = name.c_str();
    std::string h = write(8192);
    size_t at = h.find("DNAME=");
    ASSERT_NE(at, std::string::npos);
    size_t end = h.find('\n', at);
    // Measured from the start of the date line through the newline of the name line, so the date
    // and time lines use up part of the 718.
    const size_t comments = end + 1 - h.find("@PJL COMMENT DATE");
    EXPECT_LE(comments, 718u);
    // The 6 is the length of "DNAME=". With 3 bytes to a character, a remainder would mean a cut
    // in the middle of one.
    EXPECT_EQ((end - at - 6) % 3, 0u);  // no character split
}

TEST_F(PjlHeader, DocumentNameCheckDecidesTheComment)
{
    open();
    // A name of blanks only, a name with a line break and an empty name each leave out the comment
    // line; the header is still written.
    for (const char16_t* name : {u"   ", u"a\nb", u""}) {
        request.document_name = name;
        EXPECT_EQ(write().find("DNAME="), std::string::npos);
    }
}

TEST_F(PjlHeader, QuotesCannotLeaveAnAttribute)
{
    // This flag selects attribute mode, in which values are sent inside quoted JOBATTR lines. A
    // quote in a value would end the attribute early, so the writer drops it.
    model["info"]["26"] = 0x40000;
    model["records"]["15"].push_back(pjl(2, 0x9026, "@PJL SET JOBATTR=", ""));
    model["records"]["15"].push_back(pjl(3, 8193, "@PJL SET JOBATTR=", "@USER="));
    open();
    set(5203, 1);
    win32::set_user_name(u"ev\"il");
    request.document_name = u"a\"b";
    std::string b = body(write());
    // The user name is process-wide, so it is reset before the result is checked.
    win32::set_user_name(u"");
    // The first record sends the document name a"b as ab; the second puts its own "@USER=" before
    // the user name ev"il, giving evil.
    EXPECT_EQ(b, "@PJL SET JOBATTR=\"ab\"\n@PJL SET JOBATTR=\"@USER=evil\"\n");
}

TEST_F(PjlHeader, ConditionConnectors)
{
    // Items 16 = 2 and 17 = 3 (both signed 16-bit).
    struct Row {
        // Connector 1 means and, 3 means or, and 4 ends the list. For example, 16 = 9 is false and
        // 17 = 3 is true, so the pair fails with 1 and passes with 3. Connector 6 drops the record
        // although its term holds. Operator 1 tests for equal and 2 for not equal.
        json terms;
        bool applies;
    } rows[] = {
        {json::array({term(1, 16, 2, 2, 4)}), true},
        {json::array({term(2, 16, 2, 2, 4)}), false},
        {json::array({term(1, 16, 2, 9, 1), term(1, 17, 2, 3, 4)}), false},
        {json::array({term(1, 16, 2, 2, 1), term(1, 17, 2, 3, 4)}), true},
        {json::array({term(1, 16, 2, 9, 3), term(1, 17, 2, 3, 4)}), true},
        {json::array({term(1, 16, 2, 2, 3), term(1, 17, 2, 9, 4)}), true},
        {json::array({term(1, 16, 2, 2, 6)}), false},
        {json::array({term(3, 16, 2, 3, 4)}), true},
        {json::array({term(6, 17, 2, 4, 4)}), false},
    };
    // Record ids start at 2 because the mode record has id 1. Each row gets a command of its own,
    // X2, X3 and so on, so one header shows the outcome of all rows.
    int id = 2;
    for (const Row& row : rows) {
        model["records"]["15"].push_back(pjl(id, 0, "@PJL SET X" + std::to_string(id) + "=", "1", row.terms));
        ++id;
    }
    open();
    set(16, 2);
    set(17, 3);
    std::string b = body(write());
    id = 2;
    for (const Row& row : rows) {
        // The "=" is part of the search so that a command is matched by its whole name.
        EXPECT_EQ(b.find("X" + std::to_string(id) + "=") != std::string::npos, row.applies) << row.terms.dump();
        ++id;
    }
}

TEST_F(PjlHeader, TextConditionsCompareTheWholeText)
{
    auto text_term = [](int op, const char* value) {
        return json{{"first", 0}, {"op", op}, {"func", 329}, {"value", {{"type", 6}, {"value", value}}}, {"connector", 4}};
    };
    // With item 329 at "abc", equality to "abc" holds. "Not equal to ab" holds too, because a
    // common prefix is not a match. Operator 3 is not accepted for text and fails the whole header
    // with -175.
    model["records"]["15"].push_back(pjl(2, 0, "@PJL SET SAME=", "1", {text_term(1, "abc")}));
    model["records"]["15"].push_back(pjl(3, 0, "@PJL SET OTHER=", "1", {text_term(2, "ab")}));
    model["records"]["15"].push_back(pjl(4, 0, "@PJL SET BAD=", "1", {text_term(3, "abc")}));
    open();
    set(1321, 1);  // keeps the one-time text out of the header
    set_text(329, u"abc");
    EXPECT_EQ(write(), "error -175");
    // Index 0 is the mode record, so index 3 is the record with the bad operator. The context is
    // reopened because it was built from the old model.
    model["records"]["15"].erase(3);
    ddd_CloseContext(context);
    open();
    EXPECT_EQ(body(write()), "@PJL SET SAME=1\n@PJL SET OTHER=1\n");
}

TEST_F(PjlHeader, ConditionErrorsEndTheHeader)
{
    // The value type 3 does not fit item 16, 13 is no valid operator and 9 is no valid connector.
    // Each ends the header with its own error, whereas connector 6 in the test above only drops
    // the record.
    struct Row {
        json term;
        const char* result;
    } rows[] = {
        {term(1, 16, 3, 2, 4), "error -420"},
        {term(13, 16, 2, 2, 4), "error -160"},
        {term(1, 16, 2, 2, 9), "error -450"},
    };
    for (const Row& row : rows) {
        // The mode record is kept in the model, so that a missing mode line cannot be the cause of
        // the error.
        model["records"]["15"] = json::array({pjl(1, 0, "@PJL JOB MODE=", "P"), pjl(2, 0, "@PJL SET X=", "1", {row.term})});
        open();
        set(16, 2);
        EXPECT_EQ(write(), row.result);
        ddd_CloseContext(context);
        context = nullptr;
    }
}

TEST_F(PjlHeader, StoredJobRemembersSuppressedCommands)
{
    // The mode record is sent for stored jobs too (flag bit 0); the two A records are not.
    model["records"]["15"][0]["flags"] = 1;
    model["records"]["15"].push_back(pjl(2, 0, "@PJL SET A=", "1"));
    // The second record has the same command as the first, so both are expected to disappear
    // together once the job is stored.
    model["records"]["15"].push_back(pjl(3, 0, "@PJL SET A=", "2"));
    open();
    EXPECT_EQ(body(write()), "@PJL SET A=1\n@PJL SET A=2\n");
    set(336, 1);
    // An empty body also proves that the mode line was sent: without it the result would be "error
    // -610", which body() passes through unchanged.
    EXPECT_EQ(body(write()), "");
    // Without flag bit 0 the mode record is suppressed too, and UTF-8 mode has no mode line.
    model["records"]["15"][0]["flags"] = 0;
    // The flag was changed in the model only; the context must be rebuilt to see it.
    ddd_CloseContext(context);
    open();
    EXPECT_EQ(write(), "error -610");
}

TEST_F(PjlHeader, ValueSources)
{
    model["records"]["15"].push_back(pjl(2, 1834, "@PJL SET PAGES=", ""));
    model["records"]["15"].push_back(pjl(3, 12, "@PJL SET COPIES=", ""));
    model["records"]["15"].push_back(pjl(4, 0x8010, "@PJL SET TIME=", ""));
    open();
    set(1834, 5);
    set(1835, 3);
    set(1836, 5);
    set(1837, 1);
    set(1838, 12000);
    set(12, 4);
    set(451, 8);
    set(452, 30);
    // At 9:00 the send time of 8:30 (items 451 and 452) has passed, so it moves to the next day,
    // and from the last day of the year that also changes month and year. At exactly 8:30 it still
    // counts as today.
    win32::test_clock_start(0, win32::filetime_from_system_time({2026, 12, 0, 31, 9, 0, 0, 0}));
    std::string late = body(write());
    win32::test_clock_stop();
    win32::test_clock_start(0, win32::filetime_from_system_time({2026, 12, 0, 31, 8, 30, 0, 0}));
    std::string on_time = body(write());
    win32::test_clock_stop();
    // The page range is joined from items 1835 and 1836 as 3:5, not taken from item 1834 that the
    // record names.
    EXPECT_NE(late.find("@PJL SET PAGES=3:5\n"), std::string::npos) << late;
    EXPECT_NE(late.find("@PJL SET COPIES=4\n"), std::string::npos);
    EXPECT_NE(late.find("@PJL SET TIME=2027:01:01:08:30\n"), std::string::npos) << late;
    EXPECT_NE(on_time.find("@PJL SET TIME=2026:12:31:08:30\n"), std::string::npos) << on_time;
}

TEST_F(PjlHeader, OneTimeTextIsClearedAfterWriting)
{
    model["records"]["15"].push_back(pjl(2, 329, "@PJL SET NOTE=", ""));
    open();
    // The line break is removed from the value, since it would otherwise end the PJL line and
    // start another.
    set_text(329, u"hello\r\nworld");
    EXPECT_EQ(body(write()), "@PJL SET NOTE=helloworld\n");
    EXPECT_EQ(body(write()), "");  // cleared by the first header
    // The text is set again, so that the empty result below is due to item 1321 and not to the
    // clearing.
    set_text(329, u"again");
    set(1321, 1);
    EXPECT_EQ(body(write()), "");
}

TEST_F(PjlHeader, FeedDirectionAndLeadingZeros)
{
    model["records"]["15"].push_back(pjl(2, 412, "@PJL SET FEED=", ""));
    model["records"]["15"].push_back(pjl(3, 435, "@PJL SET ID=", ""));
    open();
    // With the source on and feed kind 4, item 412 decides: 2 gives SEF and 1 gives LEF. In the
    // other rows item 438 decides with the same codes. The two items have opposite values in every
    // row, so the output shows which one was read. For the id, 0042 becomes 42, 000 keeps one
    // zero, and an empty text gives no line.
    struct Row {
        LONG source_on, feed_kind, item412, item438;
        std::u16string id;
        const char* expected;
    } rows[] = {
        {1, 4, 2, 1, u"0042", "@PJL SET FEED=SEF\n@PJL SET ID=42\n"},
        {1, 4, 1, 2, u"7", "@PJL SET FEED=LEF\n@PJL SET ID=7\n"},
        {0, 4, 1, 2, u"000", "@PJL SET FEED=SEF\n@PJL SET ID=0\n"},
        {0, 0, 2, 1, u"", "@PJL SET FEED=LEF\n"},
    };
    for (const Row& row : rows) {
        set(406, row.source_on);
        set(409, row.feed_kind);
        set(412, row.item412);
        set(438, row.item438);
        set_text(435, row.id);
        EXPECT_EQ(body(write()), row.expected);
    }
}

TEST_F(PjlHeader, PaperNamesAndCustomForms)
{
    // Printers and forms are kept in a temporary state directory, so the custom form exists for
    // this test only.
    const std::string state = win32::create_temporary_directory("pjl_header");
    win32::set_state_directory(state);
    spooler::PrinterRecord printer_record;
    printer_record.name = u"Colour Office";
    printer_record.driver = u"QX-M470";
    spooler::store_put_printer(printer_record);
    std::u16string printer_name = printer_record.name;
    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterW(printer_name.data(), &printer, nullptr));
    // The form has to be stored under exactly the name the driver builds, or paper 262 would not
    // find it.
    WCHAR form_name[64] = {};
    ASSERT_EQ(MakeCustomPaperName(0, form_name), 1);
    ASSERT_TRUE(spooler::store_put_form({form_name, FORM_USER, {210000, 297000}, {0, 0, 210000, 297000}}));
    model["records"]["15"].push_back(pjl(2, 410, "@PJL SET PAPER=", ""));
    open();
    request.printer = printer;
    // Form sizes are in thousandths of a millimetre, so 210000 by 297000 is sent as 210:297, and
    // feed 1 swaps the two. Feed kind 7 with the custom form, and paper 10, give an error instead
    // of a line.
    struct Row {
        LONG paper, feed_kind, feed;
        const char* expected;
    } rows[] = {
        {9, 0, 0, "@PJL SET PAPER=A4\n"},
        {43, 0, 0, "@PJL SET PAPER=HAGAKI\n"},
        {262, 4, 2, "@PJL SET PAPER=UNFIXED:210:297\n"},
        {262, 4, 1, "@PJL SET PAPER=UNFIXED:297:210\n"},
        {262, 7, 2, "error -610"},
        {10, 0, 0, "error -610"},
    };
    for (const Row& row : rows) {
        set(410, row.paper);
        set(409, row.feed_kind);
        set(412, row.feed);
        std::string h = write();
        EXPECT_EQ(h.rfind("error", 0) == 0 ? h : body(h), row.expected) << row.paper;
    }
    // The printer is closed before the directory holding its record is removed.
    ClosePrinter(printer);
    win32::set_state_directory("");
    win32::remove_directory_tree(state);
}

TEST_F(PjlHeader, SideTwoStartLine)
{
    // % binds tighter than <<, so this is 1 << 23. Flag 55 is bit 55 - 32 = 23 of the second flag
    // word, which the first element of entry 39 supplies.
    model["info"]["26"] = 1 << 55 % 32;  // flag 55 lies in word 1
    model["info"]["39"] = json::array({1 << (55 - 32), 0});
    open();
    request.side2_start = 12;
    // A marker value: it must still be there after a header without the line, because the writer
    // sets the offset only when it writes one.
    request.side2_offset = -7;
    set(16, 1);
    EXPECT_EQ(write().find("ZQRSIDE2START"), std::string::npos);
    EXPECT_EQ(request.side2_offset, -7);
    set(16, 2);
    std::string h = write();
    ASSERT_GE(request.side2_offset, 0);
    // 23 characters of command, the number right-aligned in 5 and the newline make 29. The fixed
    // width keeps the line the same length for 12 and for -1.
    EXPECT_EQ(h.substr(static_cast<size_t>(request.side2_offset), 29), "@PJL SET ZQRSIDE2START=   12\n");
    request.side2_start = -1;  // manual duplex cancelled
    h = write();
    EXPECT_EQ(h.substr(static_cast<size_t>(request.side2_offset), 29), "@PJL SET ZQRSIDE2START=   -1\n");
}

TEST_F(PjlHeader, BookletPlaceholderAndAttributes)
{
    model["info"]["26"] = 0x4000000 | 0x4;
    // The record "%" marks the place where the attribute lines are put into the header.
    model["records"]["15"].push_back(pjl(2, 0, "%", ""));
    open();
    set(321, 2);
    set(446, 1);
    set(1328, 1);
    set(5203, 1);
    request.attributes_wanted = 1;
    std::string h = write();
    // With no booklet value yet, the writer reserves 20 blanks and a newline and reports where
    // they start, so that the value can be filled in later.
    ASSERT_GT(request.booklet_offset, 0u);
    EXPECT_EQ(h.substr(request.booklet_offset, 21), std::string(20, ' ') + "\n");
    EXPECT_NE(h.find("@NUP=1\n"), std::string::npos) << h;
    EXPECT_NE(calls().find("DHGetQJCLStringOfNup(1,18)"), std::string::npos);
    // Once the value is known the line is written at once, nothing is reserved, and the offset
    // goes back to 0.
    request.booklet_value = 14;
    h = write();
    EXPECT_EQ(request.booklet_offset, 0u);
    EXPECT_NE(h.find("@BKTP=14\n"), std::string::npos);
}

TEST_F(PjlHeader, BookletInAttributeMode)
{
    model["info"]["26"] = 0x4000000 | 0x40000;
    model["records"]["15"].push_back(pjl(2, 0, "%", ""));
    open();
    set(321, 2);
    set(446, 1);
    set(1328, 1);
    std::string h = write();
    ASSERT_GT(request.booklet_offset, 0u);
    // In attribute mode the value is wrapped in a quoted JOBATTR line, and the reserve is 38
    // blanks instead of 20.
    EXPECT_EQ(h.substr(request.booklet_offset, 39), std::string(38, ' ') + "\n");
    request.booklet_value = 14;
    EXPECT_EQ(body(write()), "@PJL SET JOBATTR=\"@BKTP=14\"\n");
    set(1328, 0);  // the booklet is not on for this model
    // The value 14 is still in the request, so it is item 1328 alone that removes the line.
    EXPECT_EQ(body(write()), "");
}

TEST_F(PjlHeader, PagesPerSheetLayoutCodes)
{
    model["info"]["26"] = 0x4;
    model["records"]["15"].push_back(pjl(2, 0, "%", ""));
    open();
    request.attributes_wanted = 1;
    // For kind 0 the page count decides: 4 pages give code 2, and 3 pages have no code and so no
    // line. For kind 1 the poster item comes in: 771 gives 10, while 999 leaves the code of 2
    // pages, 1.
    struct Row {
        LONG kind, pages, poster;
        const char* expected;  // null: no attribute line
    } rows[] = {{0, 4, 0, "@NUP=2\n"}, {1, 4, 771, "@NUP=10\n"}, {1, 2, 999, "@NUP=1\n"}, {0, 3, 0, nullptr}};
    for (const Row& row : rows) {
        set(321, row.kind);
        set(295, row.pages);
        set(296, row.poster);
        std::string b = body(write());
        if (row.expected)
            EXPECT_NE(b.find(row.expected), std::string::npos) << b;
        else
            EXPECT_EQ(b, "");
    }
}

TEST_F(PjlHeader, OwnerAttributeFromTheSettingsOrTheLibrary)
{
    model["info"]["26"] = 0x2000000;
    model["records"]["15"].push_back(pjl(2, 0, "%", ""));
    open();
    request.attributes_wanted = 1;
    set(5203, 1);
    set(295, 2);
    set(265, 3);  // tray code 2
    set(5127, 0);
    // With no text of the user's own, the last field is the user and host name, and the library is
    // asked to build the string.
    EXPECT_EQ(body(write()), "@OWNER=3:2:2:TESTUSER@TESTHOST\n");
    EXPECT_NE(calls().find("DHGetQJCLStringOfJobOwnerStringFromUserHostName(3,2,2,47)"), std::string::npos) << calls();
    // A text of the user's own cannot end the attribute or the line.
    set(5164, 1);
    // The quote and the line break are dropped, leaving abc. Item 5164 selects this text in place
    // of the user and host name.
    set_text(5174, u"a\"b\r\nc");
    EXPECT_EQ(body(write()), "@OWNER=3:2:2:abc\n");
    set(5127, 4);
    set(265, 4);  // manual feed: the tray comes from item 388
    set(388, 3);
    EXPECT_EQ(body(write()), "@OWNER=4:2:9:abc\n");
    set(5127, 2);
    // Only item 5127 has changed since the last header, so the value 2 alone suppresses the line.
    EXPECT_EQ(body(write()), "");
}

TEST_F(PjlHeader, JobControlFailuresGive510)
{
    model["info"]["26"] = 0x4;
    model["records"]["15"].push_back(pjl(2, 0, "%", ""));
    open();
    request.attributes_wanted = 1;
    set(295, 2);
    // The named library function is made to fail, and its failure ends the header instead of just
    // losing the attribute.
    win32::proc_as<void (*)(const char*)>(GetProcAddress(library_, "jobctl_strings_fail"))("DHGetQJCLStringOfNup");
    EXPECT_EQ(write(), "error -510");
    ddd_CloseContext(context);
    // A library that cannot be loaded gives the same error as a failing function in it.
    model["info"]["20"] = "nosuchlib.dll";
    open();
    EXPECT_EQ(write(), "error -510");
}

// Declared here with its default arguments; the definition further down must not repeat them.
std::vector<BYTE> entry(const std::u16string& number, WORD extension_kind = 0, const std::u16string& list = u"",
                        const std::u16string& text5 = u"");

// The fax model of the family with its default document, a printer of it with its send list,
// and the job-control library.
class PjlHeaderOnTheFaxModel : public fax_test::OnFaxPrinter {
protected:
    void SetUp() override
    {
        // Checked before the printer is set up. The member's constructor has initialised the locks
        // by then, as members are built before SetUp runs.
        ASSERT_NE(library.module(), nullptr);
        OnFaxPrinter::SetUp();
        request.document_name = u"Q3 report";
    }
    // The header for destinations first to last of a block, in a buffer of the model's bound.
    std::string write(const BYTE* block, WORD first, WORD last)
    {
        // The cursor lives only for this call, so every call points the request at a new one or,
        // without a block, at null.
        FaxCursor cursor{first, last, block};
        request.fax_cursor = block ? &cursor : nullptr;
        request.devmode = devmode.data();
        request.settings_block = settings.data();
        // The bound itself is used as the capacity, so each header written here also tests that
        // the bound is large enough.
        const int bound = pjl_GetHeaderSize(context);
        EXPECT_GT(bound, 0);
        return header_text(context, &request, static_cast<DWORD>(bound > 0 ? bound : 0));
    }
    void set_text(WORD id, const std::u16string& text)
    {
        const WCHAR* p = text.c_str();
        EXPECT_EQ(dm_SetValue(id, devmode.data(), settings.data(), VALUE_WTEXT,
                              static_cast<LONG>((text.size() + 1) * 2), &p), ITEM_DONE) << id;
    }

    JobControlLibrary library;
    JobHeaderRequest request{};
};

// The destinations of the printer's send list, one line each, for the range of the cursor.
TEST_F(PjlHeaderOnTheFaxModel, FaxLinesOnePerDestinationOfTheCursor)
{
    // The block belongs to the test and is released with fax_FreeBlock once the rows are done.
    BYTE* list = printer_send_list();
    ASSERT_NE(list, nullptr);
    struct Row {
        WORD first, last;
        const char* expected;
    } rows[] = {
        {0, 2, "@FANU=0312345678{20}{30}\r\n@FANU=0698765432{20}{32}\r\n@FANU='Sales'\r\n"},
        {1, 1, "@FANU=0698765432{20}{32}\r\n"},
        {1, 0, "error -610"},
        {0, 3, "error -610"},
    };
    for (const Row& row : rows) {
        std::string h = write(list, row.first, row.last);
        if (h.rfind("error", 0) == 0) {
            EXPECT_EQ(h, row.expected);
            continue;
        }
        EXPECT_EQ(h.rfind("\x1b%-12345X@PJL JOB MODE=FAX\n", 0), 0u) << h;
        // The destinations close the header, after the model's own lines.
        EXPECT_EQ(h.substr(h.find("@PJL SET JOBNAME=Q3 report\n") + 27), row.expected) << h;
    }
    fax_FreeBlock(list);
    // A block that does not hold the destinations of the job writes no line.
    const std::vector<BYTE> other = fax_test::block_of({fax_test::kSendList[0]}, 1);
    // Item 380 says 3 destinations and this block claims 1. The mismatch leaves the fax lines out
    // but is no error.
    EXPECT_EQ(write(other.data(), 0, 0).find("@FANU"), std::string::npos);
    // A destination whose text is too long ends the header.
    const std::u16string long_number(130, u'5');
    // The number field runs from offset 2 to 262, which is 130 characters, so this number fills it
    // without a terminator. The block holds 3 entries to agree with item 380, so that the length
    // is what fails.
    const std::vector<BYTE> long_one =
        fax_test::block_of({{0, long_number.c_str(), u"", 0}, fax_test::kSendList[1], fax_test::kSendList[2]}, 3);
    EXPECT_EQ(write(long_one.data(), 0, 0), "error -610");
}

// The fax settings of the model reach the header as its PJL records say: the send time only
// for a delayed send, the access code only when there is one, and never in plain text.
TEST_F(PjlHeaderOnTheFaxModel, FaxSettingsOfTheDocument)
{
    // A null block means no cursor, so these headers show the settings records alone.
    const std::string defaults = write(nullptr, 0, 0);
    EXPECT_EQ(defaults.find("FAXSENDTIME"), std::string::npos) << defaults;
    EXPECT_EQ(defaults.find("FAXACCESSCODE"), std::string::npos) << defaults;
    set(1800, 1);
    set(1801, 7);
    set(1802, 5);
    set_text(1865, u"4711");
    const std::string h = write(nullptr, 0, 0);
    EXPECT_NE(h.find("@PJL SET FAXSENDTIME=07:05\n"), std::string::npos) << h;
    const std::size_t code = h.find("@PJL SET FAXACCESSCODE=");
    ASSERT_NE(code, std::string::npos) << h;
    // 23 is the length of the command searched for; the value runs from there to the end of the
    // line.
    const std::string value = h.substr(code + 23, h.find('\n', code) - code - 23);
    EXPECT_FALSE(value.empty());
    EXPECT_EQ(value.find("4711"), std::string::npos) << value;
}

// The bound leaves room for the model's one destination line per header.
TEST_F(PjlHeaderOnTheFaxModel, SizeBoundHoldsTheFaxPart)
{
    // 600 of the model's records + 9 + 98 + 47 + 47 + 178 + 718, and the fax part 1 x 512 + 21.
    EXPECT_EQ(pjl_GetHeaderSize(context), 600 + 9 + 98 + 47 + 178 + 718 + 512 + 21);
}

// Our printer is no fax model: a default document's header has no fax line, even when the
// job is handed a send list, and its bound holds no fax part.
TEST(PjlHeaderOnOurPrinter, DefaultsGiveAHeaderWithoutFaxLines)
{
    JobControlLibrary library;
    ASSERT_NE(library.module(), nullptr);
    const std::string bin = ddd_test::bin_dir().string();
    DddContext* context = ddd_OpenContextForFile(ddd_test::wide(bin + "/DVC5200.DDD").c_str());
    ASSERT_NE(context, nullptr);
    std::vector<BYTE> devmode(kDevmodeBufferSize, 0), settings(kSettingsBlockSize, 0);
    BuildDefaultDevmode(context, devmode.data(), settings.data(), u"QX-M470");
    dm_WriteNumber(12, devmode.data(), settings.data(), 3);
    // The count agrees with the list handed over, so the missing fax lines are due to the model
    // and not to a mismatch.
    dm_WriteNumber(380, devmode.data(), settings.data(), fax_test::kSendListCount);
    const std::vector<BYTE> list = fax_test::send_list();
    FaxCursor cursor{0, fax_test::kSendListCount - 1, list.data()};
    JobHeaderRequest request{};
    request.devmode = devmode.data();
    request.settings_block = settings.data();
    request.document_name = u"Q3 report";
    request.attributes_wanted = 1;
    request.fax_cursor = &cursor;
    const int size = pjl_GetHeaderSize(context);
    // 8192 of the model's records + 9 + 98 + 47 + 47 + 178 + 718.
    EXPECT_EQ(size, 8192 + 9 + 98 + 47 + 178 + 718);
    ASSERT_GT(size, 0);
    const std::string h = header_text(context, &request, static_cast<DWORD>(size));
    ASSERT_EQ(h.rfind("error", 0), std::string::npos) << h;
    EXPECT_EQ(h.rfind("\x1b%-12345X@PJL JOB MODE=PRINTER\n@PJL SET STRINGCODESET=UTF8\n", 0), 0u) << h;
    EXPECT_NE(h.find("@PJL SET COPIES=3\n"), std::string::npos) << h;
    EXPECT_NE(h.find("@PJL SET JOBNAME=Q3 report\n"), std::string::npos) << h;
    // The one mode line has "JOB MODE" at offset 14, after the 9-byte escape and "@PJL ", so a
    // search from 20 finds only a second one.
    EXPECT_EQ(h.find("JOB MODE", 20), std::string::npos) << "the mode line is written once";
    const std::string language = "@PJL ENTER LANGUAGE=PCLXL\n";
    ASSERT_GE(h.size(), language.size());
    EXPECT_EQ(h.substr(h.size() - language.size()), language) << "the stream's language closes the header";
    // The first match is already the one in the last line: 5 is the length of "@PJL " before it.
    EXPECT_EQ(h.find("ENTER LANGUAGE"), h.size() - language.size() + 5);
    EXPECT_EQ(h.find("@FANU"), std::string::npos) << h;
    EXPECT_EQ(h.find("@FAEN"), std::string::npos) << h;
    EXPECT_EQ(h.find("\r\n"), std::string::npos) << "only fax lines end in CR LF";
    // No line of our printer's header leaves a quoted value open.
    std::size_t at = 0;
    while (at < h.size()) {
        const std::size_t end = h.find('\n', at);
        const std::string line = h.substr(at, end == std::string::npos ? std::string::npos : end - at);
        // An odd number of quotes in a line would mean a value that is never closed.
        EXPECT_EQ(std::count(line.begin(), line.end(), '"') % 2, 0) << line;
        if (end == std::string::npos) break;
        at = end + 1;
    }
    ddd_CloseContext(context);
}

// A destination entry with its texts.
std::vector<BYTE> entry(const std::u16string& number, WORD extension_kind, const std::u16string& list,
                        const std::u16string& text5)
{
    std::vector<BYTE> e(kFaxEntrySize, 0);
    // No terminator is copied. The zeroed entry supplies it, as long as the text is shorter than
    // its field.
    auto put = [&](size_t at, const std::u16string& t) { std::memcpy(&e[at], t.data(), t.size() * 2); };
    put(2, number);
    e[512] = static_cast<BYTE>(extension_kind);
    e[534] = 7;
    put(538, list);
    put(658, text5);
    return e;
}

TEST(FaxDestination, Formatting)
{
    FaxSenderData sender{u"", u"", 0, 0, 1};
    // For extension kind 2 the list needs exactly one comma: "1,23" adds 0023 to the digits that
    // "1," gives, while no comma or two are refused. A quote or line break in a text is also
    // refused here, not dropped as in the attributes.
    struct Row {
        std::vector<BYTE> e;
        const char* line;  // null: fails
        int length;
    } rows[] = {
        {entry(u"0123"), "@FANU=0123{21}{30}\r\n", 21},
        {entry(u"0123", 2, u"1,23"), "@FANU=0123{10007000010023}{21}{30}\r\n", 0},
        {entry(u"0123", 2, u"1,"), "@FANU=0123{1000700001}{21}{30}\r\n", 0},
        {entry(u"0123", 2, u"123"), nullptr, 0},
        {entry(u"0123", 2, u"1,,2"), nullptr, 0},
        {entry(std::u16string(130, u'5')), nullptr, -1},
        {entry(u"01\"23"), nullptr, 0},
        {entry(u"01\r\n23"), nullptr, 0},
        {entry(u"0123", 0, u"", u"x\"y"), nullptr, 0},
        {entry(u"0123", 0, u"", std::u16string(20, u'n')), "@FANU=0123{21}{30}{5nnnnnnnnnnnnnnnnnnnn}\r\n", 0},
    };
    for (const Row& row : rows) {
        char out[512] = {};
        int length = 0;
        int ok = fax_FormatDestination(1, row.e.data(), &sender, 512, false, out, &length);
        if (row.line) {
            EXPECT_EQ(ok, 1);
            EXPECT_STREQ(out, row.line);
        } else {
            EXPECT_EQ(ok, 0) << out;
            // The length tells the failures apart: -1 for a text that is too long, 0 for the other
            // refusals.
            EXPECT_EQ(length, row.length);
        }
    }
}

}  // namespace
