// STARTDOCPOST: the warning before a kept job goes to a shared network printer, the model's
// job program started with its arguments whole, and the job headers of a fax to several
// destinations.
#include <chrono>
#include <thread>

#include "driver_ui/module/tests/printing/printing_fixture.h"
#include "platform/win32/message_box.h"
#include "platform/win32/process.h"

namespace {

using namespace printing_test;

constexpr WORD kStoredJob = 336, kJobStorage = 1333, kFaxOneJob = 379, kFaxAddresses = 380;

std::vector<std::string> lines_of(const std::string& path)
{
    // The program runs on its own: wait for its report.
    for (int i = 0; i < 500 && !std::filesystem::exists(path); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The file exists as soon as the program opens it, which can be before its lines are written,
    // so a short wait follows. If it never appears, the loop gives up after 500 waits of 10 ms,
    // the stream doesn't open and the result is empty, which the caller's size check reports.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::ifstream in(path);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// The caller must make sure that four bytes follow at; memcpy allows any alignment.
DWORD word_at(const std::vector<BYTE>& bytes, std::size_t at)
{
    DWORD v = 0;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

TEST_F(Printing, AKeptJobOnASharedNetworkPrinterAsksFirst)
{
    const char16_t* shared = u"Shared Colour";
    add_printer(shared, kDriver, PRINTER_ATTRIBUTE_SHARED | PRINTER_ATTRIBUTE_NETWORK);
    ASSERT_NE(create(nullptr, shared), nullptr);
    set_number(kStoredJob, 1);
    peer.doc_open = 1;  // the rendering module has no document open
    // Old records are dropped first, so the count below covers this call alone. The scripted
    // answer must be in place before start_doc, because the box is raised inside it.
    win32::message_box_take();
    win32::message_box_script({IDCANCEL});
    EXPECT_EQ(start_doc(), SP_ERROR);
    std::vector<win32::MessageBoxRecord> boxes = win32::message_box_take();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, shared) << "the DEVMODE's device name";
    EXPECT_EQ(boxes[0].style, MB_OKCANCEL | MB_ICONWARNING);
    EXPECT_TRUE(peer.of(PRVESC_LOCK_SETTINGS).empty()) << "a cancelled job is not pushed";
    win32::message_box_script({IDOK});
    EXPECT_GT(start_doc(), 0);
    EXPECT_EQ(win32::message_box_take().size(), 1u);
    // One push sends this escape twice. The count is still two after both attempts, so the
    // cancelled one added nothing.
    EXPECT_EQ(peer.of(PRVESC_LOCK_SETTINGS).size(), 2u);
}

TEST_F(Printing, TheJobProgramGetsThePrinterNameAsOneArgument)
{
    const std::string report = install_job_program();
    // The name is chosen to be hard to quote: it has spaces, a piece that looks like a switch, and
    // a backslash at the end, right before the closing quote.
    const char16_t* name = u"Front Desk /DUPLEX:9 \\";
    add_printer(name, kDriver);
    ASSERT_NE(create(nullptr, name), nullptr);
    win32::clear_process_starts();
    const int job = start_doc();
    ASSERT_GT(job, 0);
    const std::vector<win32::ProcessStart> starts = win32::process_starts();
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].application, u"c:\\driver\\dvlaunch.exe");
    EXPECT_EQ(starts[0].error, 0u);
    EXPECT_EQ(starts[0].inherit_handles, FALSE);
    const std::u16string expected = u"\"c:\\driver\\dvlaunch.exe\" /ID:" + win32::utf8_to_wide(std::to_string(job)) +
                                    u" /LOCALE:1033 /TRAY:";
    EXPECT_EQ(starts[0].command_line.substr(0, expected.size()), expected) << win32::wide_to_utf8(starts[0].command_line);
    // The final backslash is doubled because a single one before a quote would make the quote part
    // of the text, and the argument would run on into the real /DUPLEX: switch. The program's own
    // parsing turns the pair back into one, as the check of arguments[3] shows.
    EXPECT_NE(starts[0].command_line.find(u" /PNAME:\"Front Desk /DUPLEX:9 \\\\\" /DUPLEX:"), std::u16string::npos)
        << win32::wide_to_utf8(starts[0].command_line);
    const std::vector<std::string> arguments = lines_of(report);
    // The five arguments are /ID:, /LOCALE:, /TRAY:, /PNAME: and /DUPLEX:. If the name were split
    // at its spaces there would be more of them.
    ASSERT_EQ(arguments.size(), 5u);
    EXPECT_EQ(arguments[0], "/ID:" + std::to_string(job));
    EXPECT_EQ(arguments[3], "/PNAME:Front Desk /DUPLEX:9 \\") << "the name is one argument, its switch its own text";
    EXPECT_EQ(arguments[4].substr(0, 8), "/DUPLEX:");
}

TEST_F(Printing, ANameNoQuotingKeepsWholeStartsNoProgram)
{
    install_job_program();
    // The quotes inside the name could end the argument early and let /ID:0 pass as a second
    // switch. The program is therefore not started, while the settings are still pushed as usual.
    const char16_t* name = u"Desk \"A\" /ID:0";
    add_printer(name, kDriver);
    ASSERT_NE(create(nullptr, name), nullptr);
    win32::clear_process_starts();
    EXPECT_GT(start_doc(), 0) << "the document prints all the same";
    EXPECT_TRUE(win32::process_starts().empty());
    EXPECT_EQ(peer.of(PRVESC_LOCK_SETTINGS).size(), 2u);
}

TEST_F(Printing, AModelWithoutAJobProgramStartsNoneAndStillPushes)
{
    install_model(u"Plain Printer", [](json& m) {
        json& names = m["info"]["36"];
        // The first 15 names stay and the rest are cut off, the job program's among them. The list
        // must hold at least 15 entries for the erase to be valid.
        names.erase(names.begin() + 15, names.end());
    });
    ASSERT_NE(create(nullptr, u"Plain Printer"), nullptr);
    win32::clear_process_starts();
    EXPECT_GT(start_doc(), 0);
    EXPECT_TRUE(win32::process_starts().empty());
    EXPECT_EQ(peer.of(PRVESC_SET_JOB_IDENTITY).size(), 1u);
}

TEST_F(Printing, AFaxToThreeDestinationsGetsThreeHeadersAndTheSendList)
{
    install_driver(u"QX-M470F", in_bin("DVC52FAX.DDD"));
    add_printer(u"Office Fax", u"QX-M470F");
    // The send list is stored under the printer's name, so the name here has to match the one the
    // DC is made for.
    store_send_list(u"Office Fax", 3);
    ASSERT_NE(create(nullptr, u"Office Fax"), nullptr);
    peer.fax = 1;
    set_number(kJobStorage, 1);
    // With kFaxOneJob at 0 the three destinations are given a header each instead of sharing one.
    set_number(kFaxOneJob, 0);
    set_number(kFaxAddresses, 3);
    ASSERT_GT(start_doc(), 0) << peer.sequence();
    ASSERT_EQ(peer.of(PRVESC_SET_FAX_SEND_LIST).size(), 1u) << peer.sequence();
    EXPECT_EQ(peer.fax_list.size(), kFaxBlockHeaderSize + 3 * kFaxEntrySize) << "the printer's own send list";
    const std::vector<BYTE>& t = peer.header_table;
    ASSERT_GE(t.size(), 20u);
    // With n = 3 the entries end at p = 20 + 3s. Three booklet offsets take the next 12 bytes, and
    // three side-2 offsets the 12 after that, which gives a total of 3(s + 8) + 20.
    const DWORD n = word_at(t, 0), s = word_at(t, 4), p = word_at(t, 12);
    EXPECT_EQ(n, 3u);
    EXPECT_EQ(word_at(t, 8), 20u);
    EXPECT_EQ(p, 20 + 3 * s);
    EXPECT_EQ(word_at(t, 16), p + 4 * 3) << "the side-2 offsets follow all the booklet offsets";
    EXPECT_EQ(t.size(), (s + 8) * 3 + 20);
    for (DWORD i = 0; i < n; ++i) {
        // Entry i starts at 20 + i * s with its length, and its text follows four bytes later.
        const DWORD length = word_at(t, 20 + i * s);
        ASSERT_GT(length, 0u) << i;
        ASSERT_LE(length, s - 4) << i;
        const std::string header(reinterpret_cast<const char*>(t.data() + 24 + i * s), length);
        // The last two digits run 10, 11 and 12, in the order of the send list, so a header built
        // for the wrong destination is caught.
        const std::string number = "03123456" + std::to_string(10 + i);
        EXPECT_NE(header.find(number), std::string::npos) << "header " << i << " is its destination's: " << header;
    }
}

}  // namespace
