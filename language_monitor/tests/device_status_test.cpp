// Device status: the device id check, the status record, its tables and the poll that reads
// the id through the port below, over the fake port monitor and over usbmon to the simulated printer.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "language_monitor/job/lm_job.h"
#include "language_monitor/lm_entry.h"
#include "language_monitor/status/lm_device_channel.h"
#include "language_monitor/status/lm_device_id.h"
#include "language_monitor/status/lm_job_records.h"
#include "language_monitor/status/lm_reply_parser.h"
#include "language_monitor/status/lm_option_cache.h"
#include "language_monitor/status/lm_status.h"
#include "language_monitor/status/lm_tray_list.h"
#include "language_monitor/tests/fake_manager.h"
#include "language_monitor/tests/monitor_fixture.h"
#include "outside/printer_sim/printer_sim.h"
#include "platform/spooler/monitor_host.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/wide_string.h"

namespace {

using Record = std::vector<std::uint8_t>;

// Stores the value high byte first, the order the status record uses: 0x5000 at 30 puts 0x50 in
// byte 30 and 0x00 in byte 31. Bits above the low 16 are dropped, and nothing checks that at + 1
// lies inside the record.
void put16(Record& r, std::size_t at, unsigned v)
{
    r[at] = static_cast<std::uint8_t>(v >> 8);
    r[at + 1] = static_cast<std::uint8_t>(v);
}

// High half first, so 0x01020304 at 8 fills bytes 8 to 11 with 01 02 03 04.
void put32(Record& r, std::size_t at, unsigned v)
{
    put16(r, at, v >> 16);
    put16(r, at + 2, v & 0xFFFF);
}

// The code takes the first four bytes and the other 56 stay zero, so a test sets only the fields
// it checks. Sixty bytes are 480 bits, which is 80 characters of six bits in the status field.
Record record_with_code(unsigned code)
{
    Record r(60, 0);
    put32(r, 0, code);
    return r;
}

// A model the poll accepts, with the record packed into STS. The closing semicolon matters: an id
// that doesn't end in one is refused before its pairs are used. Further pairs can be appended
// after it, as the tray test does.
std::string supported_id(const Record& r)
{
    return "MFG:QUARN;CMD:PJL,PCLXL;MDL:QX-M470;CLS:PRINTER;STS:" + printer_sim::status_field_from_record(r) + ";";
}

// The index counts 4-byte words, not bytes. The copy through memcpy avoids reading a DWORD through
// a byte pointer that may not be aligned for it.
DWORD word_at(const BYTE* data, int index)
{
    DWORD v = 0;
    std::memcpy(&v, data + 4 * index, 4);
    return v;
}

class DeviceStatus : public MonitorTest {
protected:
    // The base fixture has to be set up before a port can be opened. The call log is cleared last,
    // so the counts in a test cover its own polls and not the calls made by opening.
    void SetUp() override
    {
        MonitorTest::SetUp();
        usb_ = open(u"USB001");
        ASSERT_NE(usb_, nullptr);
        fake_device().calls.clear();
    }
    // The fake logs each request as text with its control code, so this counts only the device id
    // reads and not other traffic.
    int getdata_calls() const { return fake_device().count("getdata:" + std::to_string(IOCTL_PAR_QUERY_DEVICE_ID)); }
    LmPortContext* usb_ = nullptr;
};

}  // namespace

TEST(DeviceId, EndingIsASemicolonWithAtMost256Spaces)
{
    struct Case {
        std::string id;
        bool valid;
    };
    // The pair of 256 and 257 spaces pins the limit from both sides. Spaces with no semicolon
    // before them fail too, as does any other character after the last semicolon.
    const Case cases[] = {
        {"MFG:A;MDL:B;", true},       {"MFG:A;MDL:B;" + std::string(256, ' '), true},
        {"MFG:A;MDL:B;" + std::string(257, ' '), false}, {"MFG:A;MDL:B", false},
        {"", false},                  {std::string(10, ' '), false},
        {"MFG:A;MDL:B; x ", false},
    };
    for (const Case& c : cases) EXPECT_EQ(LmDeviceIdValid(c.id.data(), c.id.size()), c.valid) << c.id.size();
}

TEST(StatusRecord, EightyAlphabetCharactersFillTheFirstSixtyBytes)
{
    Record r(60);
    // Seven is odd, so the 60 values modulo 256 all differ and a swapped or shifted byte shows up.
    // The first four are 3, 10, 17 and 24, hence 0x030A1118 below; bytes 4 and 5 are 0x1F and
    // 0x26.
    for (std::size_t i = 0; i < r.size(); ++i) r[i] = static_cast<std::uint8_t>(i * 7 + 3);
    const std::string field = printer_sim::status_field_from_record(r);
    // Eighty characters carry the 60 bytes; the field is two longer, and the decoder insists on
    // the full 82.
    ASSERT_EQ(field.size(), 82u);
    BYTE record[LM_STATUS_RECORD_SIZE];
    // A nonzero fill, so the zero tail checked at the end must have been written by the decoder.
    std::memset(record, 0xAA, sizeof record);
    ASSERT_EQ(DecodeStatusRecord(field.data(), field.size(), record), 1);
    // Multi-byte fields come out in host order, single bytes as they were, the tail zero.
    EXPECT_EQ(LmRecordDword(record, 0), 0x030A1118u);
    EXPECT_EQ(LmRecordWord(record, 4), 0x1F26u);
    EXPECT_EQ(record[12], r[12]);
    EXPECT_EQ(record[13], r[13]);
    EXPECT_EQ(LmRecordWord(record, 48), (r[48] << 8) | r[49]);
    // The top byte is widened to an unsigned DWORD before the shift, because shifting an int by 24
    // could run into its sign bit.
    EXPECT_EQ(LmRecordDword(record, 52), (DWORD{r[52]} << 24) | (r[53] << 16) | (r[54] << 8) | r[55]);
    for (DWORD i = 60; i < LM_STATUS_RECORD_SIZE; ++i) EXPECT_EQ(record[i], 0) << i;
}

TEST(StatusRecord, BrokenFieldsAreRejectedAndTheRecordKept)
{
    const std::string good = printer_sim::status_field_from_record(record_with_code(0x1300));
    // Index 5 falls in the second group of four characters, so the first group is sound and
    // decoding can't be refused on the opening characters alone.
    std::string brokenGroup = good;
    brokenGroup[5] = '.';  // a group with a character outside the alphabet
    const std::string cases[] = {
        std::string(82, 'A'),      // the last group reaches past the field
        good.substr(0, 81),        // too short
        good + "A",                // too long
        brokenGroup,
        "",
    };
    for (const std::string& field : cases) {
        BYTE record[LM_STATUS_RECORD_SIZE];
        // The fill must survive a refused field: a failed decode may not leave a half-written
        // record, since the caller goes on using the old one. The first byte stands for the rest
        // here.
        std::memset(record, 0x5A, sizeof record);
        EXPECT_EQ(DecodeStatusRecord(field.data(), field.size(), record), 0) << field;
        EXPECT_EQ(record[0], 0x5A);
    }
    // The field ends at ';'; '=' counts as 0.
    const std::string padded = good.substr(0, 76) + "====.." + ";tail";
    BYTE record[LM_STATUS_RECORD_SIZE];
    EXPECT_EQ(DecodeStatusRecord(padded.data(), padded.size(), record), 1);
}

TEST(StatusTables, CodesMapToStatesAndStatesToWords)
{
    struct Case {
        DWORD code;
        LONG state;
        DWORD icon;
        DWORD word1;
        DWORD word2;
    };
    // The last case, 0x0F01, has no state of its own: the code comes back unchanged as the state,
    // and the expected icon and words are zero. The other codes each turn into a small state
    // number, which then selects the row.
    const Case cases[] = {
        {0x0800, 4, 0, 0, 0x1},      {0x010D, 7, 1, 0x80, 0},     {0x0D0A, 19, 1, 0, 0x4000},
        {0x1002, 22, 1, 0, 0x4000000}, {0x0005, 35, 1, 0, 0x1000}, {0x1300, 45, 2, 0, 0x20001},
        {0x130E, 54, 2, 0, 0x1},     {0x1601, 52, 0, 0, 0x1},     {0x0F01, 0x0F01, 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LmDeviceStateOf(c.code), c.state) << std::hex << c.code;
        // The lookup may give null for a state without a row, and null counts as all zero here.
        // Only words 1 and 2 are compared.
        const LmStateRow* row = LmStateRowOf(c.state);
        EXPECT_EQ(row ? row->icon : 0, c.icon) << std::hex << c.code;
        EXPECT_EQ(row ? row->words[1] : 0, c.word1) << std::hex << c.code;
        EXPECT_EQ(row ? row->words[2] : 0, c.word2) << std::hex << c.code;
    }
    EXPECT_EQ(LmPaperSizeOf(2).dmPaper, 9);
    EXPECT_EQ(LmPaperSizeOf(34).feedFlags, 2);
    EXPECT_EQ(LmPaperSizeOf(40).dmPaper, 65535);
    EXPECT_EQ(LmPaperTypeOf(1), 0);
    EXPECT_EQ(LmPaperTypeOf(37), 45);
    EXPECT_EQ(LmPaperTypeOf(38), 15);
}

TEST(StatusTables, SupplyAndPeriodicCodes)
{
    struct Case {
        WORD field;
        BYTE replaced;
        BYTE code;
    };
    // The same field can give different codes: 0x0001 is 2 when the supply was replaced before use
    // (1) and 10 when not (255). A high byte of 0x77 changes the answer as well, so 0x7701 gives
    // 17 and 0x7703 gives 6 where 0x0003 gives 0.
    const Case cases[] = {
        {0x0000, 255, 1},  {0x0001, 1, 2},    {0x0001, 255, 10}, {0x0002, 255, 255}, {0x0003, 255, 0},
        {0x0004, 255, 3},  {0x0005, 1, 2},    {0x0008, 255, 11}, {0x0010, 255, 4},   {0x0040, 255, 7},
        {0x0080, 255, 8},  {0x8000, 255, 14}, {0x7703, 255, 6},  {0x7701, 255, 17},  {0x7700, 255, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(LmSupplyErrorCode(c.field, c.replaced), c.code) << std::hex << c.field;
    // The level sits in the high byte. 0x77 and 0x7F are marks, reported as 254 and 255; otherwise
    // the top bit is dropped, so 0xB2 gives 0x32.
    EXPECT_EQ(LmTonerRemain(0x7700), 254);
    EXPECT_EQ(LmTonerRemain(0x7F00), 255);
    EXPECT_EQ(LmTonerRemain(0xB200), 0x32);
    // Matched by position with the expected codes below. A higher bit overrides the plain 0x2:
    // alone it gives 255, with 0x40 it gives 7 and with 0x80 it gives 5.
    const WORD periodic[] = {0x0, 0x1, 0x3, 0x2, 0x6, 0x42, 0x82, 0x2};
    const BYTE expected[] = {1, 2, 0, 255, 3, 7, 5, 255};
    for (std::size_t i = 0; i < std::size(periodic); ++i) EXPECT_EQ(LmPeriodicErrorCode(periodic[i]), expected[i]) << i;
}

TEST_F(DeviceStatus, SupportedDeviceDecodesIntoStatusValues)
{
    // 0x0D0A serves two checks: it maps to state 19, which gives icon 1 and word 0x4000, and it is
    // one of the codes that count as replaced before use.
    Record r = record_with_code(0x0D0A);
    put16(r, 4, 0x0012);
    put16(r, 6, 0x0034);
    put32(r, 8, 0x01020304);
    r[13] = 2;
    put16(r, 14, 0x00FE);
    put16(r, 16, 0x7F01);  // full, state 1
    put16(r, 18, 0x7701);  // marked low, state 1
    put16(r, 20, 0x3221);  // supply unit installed
    put16(r, 22, 0x0003);
    put16(r, 28, 0x0002);
    put16(r, 30, 0x5000);
    // Several values packed into one word: 1 from bit 13, 3 from bit 7 and 2 at the bottom.
    // "ErrNoPaper2" below gives tray 1 and paper size 9, the size the table holds for index 2.
    put16(r, 48, (1 << 13) | (3 << 7) | 2);
    put32(r, 52, 0x77);
    fake_device().device_id = supported_id(r);
    EXPECT_EQ(PollDeviceStatus(usb_), 1);
    // A device that answers is read once; repeated tries belong to a silent one.
    EXPECT_EQ(getdata_calls(), 1);
    EXPECT_NE(usb_->jobFlags & LM_JOB_DEVICE_READY, 0u);
    EXPECT_EQ(usb_->status.modelMask, LM_SUPPORTED_MODEL);

    EXPECT_EQ(LmStatusWord(usb_, "FWStatus"), 0x0D0Au);
    const BYTE* status = LmStatusValue(usb_, "PrinterStatus");
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(word_at(status, 0), 0u);
    EXPECT_EQ(word_at(status, 1), 0u);
    EXPECT_EQ(word_at(status, 2), 0x4000u);
    EXPECT_EQ(LmStatusWord(usb_, "IconState"), 1u);
    // Two record words joined, the one at 4 as the high half and the one at 6 as the low half:
    // 0x0012 and 0x0034.
    EXPECT_EQ(LmStatusWord(usb_, "ErrHWError"), 0x00120034u);
    EXPECT_EQ(LmStatusWord(usb_, "ErrHWErrorDetail"), 0x01020304u);
    EXPECT_EQ(LmStatusWord(usb_, "ErrCoverOpen"), 0x01u);
    EXPECT_EQ(LmStatusWord(usb_, "ErrPaperJam"), 0x77u);
    EXPECT_EQ(LmStatusWord(usb_, "PrinterMemory"), 64u * 1024);
    const BYTE* toner = LmStatusValue(usb_, "TonerRemain");
    ASSERT_NE(toner, nullptr);
    // One byte per supply, from the words at 16, 18, 20 and 22: 0x7F is full (255), 0x77 is marked
    // low (254), 0x32 passes through, and 0x0003 has a zero high byte.
    EXPECT_EQ(std::vector<BYTE>(toner, toner + 4), (std::vector<BYTE>{255, 254, 0x32, 0}));
    // 0x0D0A is "replaced before use" 1: a supply in state 1 keeps 2.
    const BYTE* supplies = LmStatusValue(usb_, "ErrSupplies");
    ASSERT_NE(supplies, nullptr);
    EXPECT_EQ(std::vector<BYTE>(supplies, supplies + 4), (std::vector<BYTE>{2, 17, 2, 0}));
    const BYTE* periodic = LmStatusValue(usb_, "ErrPeriodicChange");
    ASSERT_NE(periodic, nullptr);
    EXPECT_EQ(std::vector<BYTE>(periodic, periodic + 4), (std::vector<BYTE>{255, 0x02, 0xFF, 0x00}));

    // The manual tray word 0x5000: class index 1, paper present.
    const BYTE* bins = LmStatusValue(usb_, "PrinterBinConfig");
    ASSERT_NE(bins, nullptr);
    // The value opens with the number of bins; the first entry starts at byte 4 with 16-bit fields
    // followed by single bytes, hence the offsets below.
    EXPECT_EQ(word_at(bins, 0), 1u);
    WORD id, cls, paper;
    std::memcpy(&id, bins + 4, 2);
    std::memcpy(&cls, bins + 6, 2);
    std::memcpy(&paper, bins + 8, 2);
    EXPECT_EQ(id, 2001);
    EXPECT_EQ(cls, 2001);
    EXPECT_EQ(paper, 0xFFFF);
    EXPECT_EQ(static_cast<signed char>(bins[10]), -2);
    EXPECT_EQ(bins[11], 15);
    const BYTE* noPaper = LmStatusValue(usb_, "ErrNoPaper2");
    ASSERT_NE(noPaper, nullptr);
    // The entry is tray, paper size and, from byte 4, paper type, with the feed word at byte 6.
    // The fields are copied out one by one as they have mixed widths.
    WORD tray, dm, feed;
    std::memcpy(&tray, noPaper, 2);
    std::memcpy(&dm, noPaper + 2, 2);
    std::memcpy(&feed, noPaper + 6, 2);
    EXPECT_EQ(tray, 1);
    EXPECT_EQ(dm, 9);
    EXPECT_EQ(noPaper[4], 6);
    EXPECT_EQ(feed, 3);
    EXPECT_EQ(HasPrinterOption(8003, 0, usb_), 1);
    EXPECT_EQ(HasPrinterOption(8001, 0, usb_), 0);
    EXPECT_EQ(LmStatusWord(usb_, "EmulationInfo"), 0u);
    const BYTE* maker = LmStatusValue(usb_, "PrinterManufacturer");
    ASSERT_NE(maker, nullptr);
    EXPECT_STREQ(reinterpret_cast<const char*>(maker), "QUARN");
}

TEST(TrayList, WholeEntriesOfEightNumbersOnly)
{
    struct Case {
        std::string value;
        bool valid;
        DWORD count;
    };
    const std::string one = "1,3,1,6,0,2970,2100,1";
    // The first entry plus 15 repeats gives 16, the most the list holds. One more must fail as a
    // whole rather than be cut off.
    const std::string sixteen = [&] {
        std::string v = one;
        for (int i = 1; i < 16; ++i) v += "/" + one;
        return v;
    }();
    // The numbers must fit a signed 32-bit LONG: both limits are accepted and one step past either
    // is refused. The 20-digit number exceeds 64 bits too, so it would catch a parser that wraps
    // round. Empty numbers, a lone minus, spaces and stray slashes are refused; an empty value is
    // a valid list of no trays.
    const Case cases[] = {
        {"", true, 0},
        {one, true, 1},
        {one + "/2,4,0,1,0,-1,-1,2", true, 2},
        {"-2147483648,2147483647,0,0,0,0,0,0", true, 1},
        {sixteen, true, 16},
        {sixteen + "/" + one, false, 0},       // more than the list holds
        {"1,3,1,6,0,2970,2100", false, 0},      // seven numbers
        {"1,3,1,6,0,2970,2100,1,9", false, 0},  // nine
        {one + "/", false, 0},
        {"/" + one, false, 0},
        {"1,3,1,6,0,2970,2100,2147483648", false, 0},
        {"1,3,1,6,0,-2147483649,2100,1", false, 0},
        {"1,3,1,6,0,29x0,2100,1", false, 0},
        {"1,3,1,6,0,,2100,1", false, 0},
        {"1,3,1,6,0,-,2100,1", false, 0},
        {"1, 3,1,6,0,2970,2100,1", false, 0},
        {"1,3,1,6,0,99999999999999999999,2100,1", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        LONG words[LM_MOST_LISTED_TRAYS * LM_TRAY_ENTRY_WORDS] = {};
        // A value no case expects, so the empty list has to write its 0. After a refusal the count
        // isn't checked, and callers shouldn't read it.
        DWORD count = 99;
        EXPECT_EQ(LmParseTrayList(c.value.data(), c.value.size(), words, &count), c.valid);
        if (c.valid) EXPECT_EQ(count, c.count);
    }
    LONG words[LM_MOST_LISTED_TRAYS * LM_TRAY_ENTRY_WORDS] = {};
    DWORD count = 0;
    const std::string two = one + "/2,4,0,1,0,-1,-1,2";
    ASSERT_TRUE(LmParseTrayList(two.data(), two.size(), words, &count));
    const LONG expected[] = {1, 3, 1, 6, 0, 2970, 2100, 1, 2, 4, 0, 1, 0, -1, -1, 2};
    // Both entries must lie back to back, eight numbers each, in the order they were written.
    EXPECT_TRUE(std::equal(std::begin(expected), std::end(expected), words));
}

// A listed tray list answers "LM_InputTray" in place of the record's manual-feed tray; a broken
// list leaves the record's answer.
TEST_F(DeviceStatus, ListedTraysAnswerTheInputTrays)
{
    Record r = record_with_code(0x1300);
    // Gives the record a manual tray, so there is an answer to fall back to when the list is
    // absent or broken.
    put16(r, 30, 0x5000);
    const std::string id = supported_id(r);
    struct Case {
        std::string pair;
        std::vector<LONG> words;
    };
    // The answer is a count followed by eight numbers per tray, so two trays make 17 LONGs or 68
    // bytes. A TRAYS pair with no value is still a list and answers zero trays; only a missing or
    // malformed pair brings back the record's tray.
    const Case cases[] = {
        {"TRAYS:1,3,1,6,0,2970,2100,1/2,4,0,1,0,-1,-1,2;", {2, 1, 3, 1, 6, 0, 2970, 2100, 1, 2, 4, 0, 1, 0, -1, -1, 2}},
        {"TRAYS:;", {0}},
        {"", {1, 1, 3, 1, 0, 10000, -1, -1, 3}},
        {"TRAYS:1,3,1,6;", {1, 1, 3, 1, 0, 10000, -1, -1, 3}},
    };
    // All cases poll the same port, so their order counts: the case without a pair comes after ids
    // that had one, and shows that an earlier list isn't carried over.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pair);
        fake_device().device_id = id + c.pair;
        ASSERT_EQ(PollDeviceStatus(usb_), 1);
        const BYTE* bytes = nullptr;
        DWORD size = 0;
        ASSERT_TRUE(LmInstalledOption(usb_, "LM_InputTray", &bytes, &size));
        // Checked before the copy, which takes its length from size and would otherwise overrun
        // the vector.
        ASSERT_EQ(size, 4 * c.words.size());
        std::vector<LONG> got(c.words.size());
        std::memcpy(got.data(), bytes, size);
        EXPECT_EQ(got, c.words);
    }
}

TEST_F(DeviceStatus, ReplacedBeforeUseOnlyForItsStatusCodes)
{
    struct Case {
        DWORD code;
        BYTE supply;
    };
    // The supply word is 0x0001 in every case, so only the status code can move the result between
    // 2 (replaced before use) and 10.
    const Case cases[] = {{0x0D09, 2}, {0x0D0C, 2}, {0x0D0D, 10}, {0x1300, 10}};
    for (const Case& c : cases) {
        Record r = record_with_code(c.code);
        put16(r, 16, 0x0001);
        fake_device().device_id = supported_id(r);
        ASSERT_EQ(PollDeviceStatus(usb_), 1);
        const BYTE* supplies = LmStatusValue(usb_, "ErrSupplies");
        ASSERT_NE(supplies, nullptr);
        EXPECT_EQ(supplies[0], c.supply) << std::hex << c.code;
    }
}

TEST_F(DeviceStatus, UnsupportedModelKeepsOnlyItsIdentity)
{
    // The status field is well formed, so it is the model that keeps 0x1300 out of "FWStatus".
    // This id also names its model with MODEL instead of MDL, and the name is still taken.
    fake_device().device_id = "MFG:OTHER;MODEL:Mono 9;STS:" + printer_sim::status_field_from_record(record_with_code(0x1300)) + ";";
    EXPECT_EQ(PollDeviceStatus(usb_), 0);
    EXPECT_EQ(LmPrinterStatusWord(usb_, 1), 0x200u);
    EXPECT_EQ(usb_->jobFlags & LM_JOB_DEVICE_READY, 0u);
    EXPECT_EQ(usb_->status.modelMask, 0u);
    const BYTE* model = LmStatusValue(usb_, "PrinterModel");
    ASSERT_NE(model, nullptr);
    EXPECT_STREQ(reinterpret_cast<const char*>(model), "Mono 9");
    EXPECT_NE(LmStatusWord(usb_, "FWStatus"), 0x1300u);
}

// A poller checks the device's model while the spooler's thread asks whether the job is
// monitored, and reads status values by that model: every read sees the model of one check,
// whole.
TEST_F(DeviceStatus, ModelCheckedOnOneThreadIsReadWholeOnAnother)
{
    const std::string ours = "MFG:QUARN;MDL:QX-M470;";
    const std::string other = "MFG:OTHER;MDL:Mono 9;";
    usb_->jobFlags |= LM_JOB_ACTIVE;  // the spooler's job is running
    std::atomic<bool> done{false};
    std::thread poller([&] {
        // An even number of rounds ends on the odd index 1999, which checks the other maker's id.
        // The final expectations of zero rest on that.
        for (int i = 0; i < 2000; ++i) {
            const std::string& id = i % 2 == 0 ? ours : other;
            CheckDeviceModel(usb_, id.c_str(), id.size());
        }
        done = true;
    });
    int torn = 0;
    while (!done) {
        // The two fields are read one after the other and a check may fall between them, so each
        // is tested alone against its two possible values and never against the other.
        const ULONGLONG mask = usb_->status.modelMask;
        const LONG supported = usb_->status.supportedModel;
        if ((mask != 0 && mask != LM_SUPPORTED_MODEL) || (supported != 0 && supported != 1)) ++torn;
        // The result depends on timing and is ignored; the call is there to run the job question
        // while the model is being changed.
        LmMonitoredJob(usb_);
    }
    // The last values can be compared only once the poller has finished.
    poller.join();
    usb_->jobFlags &= ~LM_JOB_ACTIVE;
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(usb_->status.modelMask, 0u);  // the last check was of the other maker's printer
    EXPECT_EQ(usb_->status.supportedModel, 0);
}

TEST_F(DeviceStatus, IdWithoutItsEndingChangesNothing)
{
    // A good poll first, so there is a known status, 0x1300, that the refused id could wrongly
    // replace with its 0x0800.
    fake_device().device_id = supported_id(record_with_code(0x1300));
    ASSERT_EQ(PollDeviceStatus(usb_), 1);
    fake_device().device_id = "MFG:QUARN;MDL:QX-M470;STS:" + printer_sim::status_field_from_record(record_with_code(0x0800));
    EXPECT_EQ(PollDeviceStatus(usb_), 0);
    EXPECT_EQ(LmStatusWord(usb_, "FWStatus"), 0x1300u);
    // A malformed id is not treated as a silent device: the poll returns 0 but raises no error
    // flag.
    EXPECT_EQ(usb_->jobFlags & LM_JOB_DEVICE_ERROR, 0u);
}

TEST_F(DeviceStatus, BrokenStatusFieldStillTakesTheOtherPairs)
{
    // The field of 82 'A' characters is one the decoder refuses. The poll still returns 1, and the
    // new maker's name shows that the remaining pairs were stored.
    fake_device().device_id = "MFG:MAKER2;MDL:QX-M470;STS:" + std::string(82, 'A') + ";";
    EXPECT_EQ(PollDeviceStatus(usb_), 1);
    const BYTE* maker = LmStatusValue(usb_, "PrinterManufacturer");
    ASSERT_NE(maker, nullptr);
    EXPECT_STREQ(reinterpret_cast<const char*>(maker), "MAKER2");
}

TEST_F(DeviceStatus, SilentDeviceDuringAJobKeepsTheJobUntilItStaysAway)
{
    fake_device().device_id = supported_id(record_with_code(0x0005));
    ASSERT_EQ(PollDeviceStatus(usb_), 1);
    usb_->jobFlags |= LM_JOB_ACTIVE | LM_JOB_HEADER_SENT;
    usb_->job.jobId = 7;
    ASSERT_NE(AddJobRecord(7, usb_), nullptr);
    // Bytes promised to be kept wait in the pending output.
    fake_device().takes = {10};
    DWORD accepted = 0;
    const std::string data(100, 'x');
    ASSERT_TRUE(SendToDevice(usb_, reinterpret_cast<const BYTE*>(data.data()), 100, &accepted, TRUE));
    ASSERT_EQ(usb_->channel.pendingLength, 90u);

    // An empty id makes the fake device silent; the log is cleared so that only the tries from
    // here on are counted.
    fake_device().device_id.clear();
    fake_device().calls.clear();
    const ULONGLONG before = GetTickCount64();
    EXPECT_EQ(PollDeviceStatus(usb_), 0);
    EXPECT_EQ(getdata_calls(), 3);  // three tries a second apart in a job
    // Three tries have two waits between them, so 2000 ms. The comparison can be exact because the
    // waits run on the test clock.
    EXPECT_EQ(GetTickCount64() - before, 2000u);
    EXPECT_EQ(LmPrinterStatusWord(usb_, 1), 0x100u);
    EXPECT_NE(usb_->jobFlags & LM_JOB_DEVICE_ERROR, 0u);
    EXPECT_EQ(usb_->jobFlags & LM_JOB_DEVICE_READY, 0u);
    // One failed read keeps the job and its bytes.
    EXPECT_EQ(usb_->jobFlags & LM_JOB_DISCARD, 0u);
    EXPECT_EQ(usb_->channel.pendingLength, 90u);
    // Second silent poll. The job stays, as neither the number of polls nor the time without an
    // answer is enough yet.
    EXPECT_EQ(PollDeviceStatus(usb_), 0);
    EXPECT_EQ(usb_->jobFlags & LM_JOB_DISCARD, 0u);
    EXPECT_EQ(usb_->channel.pendingLength, 90u);

    // Silent for three polls over 30 s: the job is given up.
    win32::test_clock_advance(LM_UNREACHABLE_MS);
    EXPECT_EQ(PollDeviceStatus(usb_), 0);
    EXPECT_NE(usb_->jobFlags & LM_JOB_DISCARD, 0u);
    EXPECT_EQ(usb_->channel.pendingLength, 0u);

    // Back again: the device answers and the silence count starts over.
    fake_device().device_id = supported_id(record_with_code(0x0005));
    EXPECT_EQ(PollDeviceStatus(usb_), 1);
    EXPECT_EQ(usb_->status.unansweredPolls, 0u);
    EXPECT_EQ(usb_->jobFlags & LM_JOB_DEVICE_ERROR, 0u);
    // Set because the device answers after a spell of silence, and separate from the error flag,
    // which is cleared.
    EXPECT_NE(usb_->jobFlags & LM_JOB_STATUS_CAME_BACK, 0u);
}

TEST_F(DeviceStatus, ThirdPollPastTheJobFinishesItsRecords)
{
    // A record must exist, since its removal is the sign that the end was counted.
    ASSERT_NE(AddJobRecord(9, usb_), nullptr);
    fake_device().device_id = supported_id(record_with_code(0x1300));  // state 45
    EXPECT_EQ(PollDeviceStatus(usb_), 1);
    EXPECT_EQ(PollDeviceStatus(usb_), 1);
    EXPECT_NE(usb_->records.jobRecordsHead, nullptr);
    // Any other state starts the count again.
    fake_device().device_id = supported_id(record_with_code(0x0005));
    EXPECT_EQ(PollDeviceStatus(usb_), 1);
    fake_device().device_id = supported_id(record_with_code(0x1300));
    EXPECT_EQ(PollDeviceStatus(usb_), 1);
    EXPECT_EQ(PollDeviceStatus(usb_), 1);
    EXPECT_NE(usb_->records.jobRecordsHead, nullptr);
    // The end is marked as seen after the second poll of the new run, while the records still wait
    // for the third.
    EXPECT_EQ(usb_->job.deviceEndSeen, 1);
    EXPECT_EQ(PollDeviceStatus(usb_), 1);
    EXPECT_EQ(usb_->records.jobRecordsHead, nullptr);
    // The count returns to zero once the records are gone, so a later job starts its own.
    EXPECT_EQ(usb_->status.endStatePolls, 0u);
}

// A job handed over at the end of the document: the device's end state tells the spooler the
// last page left, at once without a poller, after one poll and the quiet time with one.
TEST_F(DeviceStatus, EndStateHandsTheEndedJobOverToTheSpooler)
{
    spooler::JobRecord job;
    job.printer = u"Colour Laser";
    job.document = u"report";
    // The job has to be in the spooler's store, as the handover is observed through the commands
    // recorded there.
    const DWORD job_id = spooler::store_add_job(job);
    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Colour Laser"), &printer, nullptr));
    FakeManager manager;
    // The binding and its manager are locals that the port only points to, so both pointers are
    // cleared again before the test ends.
    LmPrinterBinding binding = fake_binding(manager, LM_SUPPORTED_MODEL);
    binding.printerHandle = printer;
    usb_->printers.bindings = &binding;
    usb_->printers.currentBinding = &binding;
    const std::string ended = supported_id(record_with_code(0x1300));  // state 45
    const std::string idle = supported_id(record_with_code(0x0005));
    // Counts the command over the job's whole life. The cases share one job, so each compares with
    // a running total instead of with one.
    auto ejected = [&] {
        const std::vector<DWORD> c = spooler::store_find_job(u"Colour Laser", job_id)->commands;
        return std::count(c.begin(), c.end(), DWORD{JOB_CONTROL_LAST_PAGE_EJECTED});
    };
    auto poll = [&](const std::string& id) {
        fake_device().device_id = id;
        EXPECT_EQ(PollDeviceStatus(usb_), 1);
    };
    struct Case {
        const char* what;
        bool poller;
        std::vector<std::string> polls;  // "" advances the clock past the quiet time
        long ejected_before_last;
    };
    // With a poller the first end state only leaves a mark. The second comes before the quiet time
    // has passed, and the idle poll after it is no end state, so only the last poll hands over.
    // The idle polls also keep three end states from coming in a row, which would free the
    // records.
    const Case cases[] = {
        {"no poller: the first end state", false, {ended}, 0},
        {"poller: the mark, then the quiet time", true, {ended, idle, ended, "", idle, ended}, 0},
    };
    long total = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(AddJobRecord(job_id, usb_), nullptr);
        // Puts the port in the state of a job whose data is complete and whose end was just noted;
        // the quiet time runs from this tick.
        usb_->job.trailerDone = 1;
        usb_->job.jobJustEnded = 1;
        usb_->job.jobEndTick = GetTickCount();
        if (c.poller) usb_->jobFlags |= LM_JOB_POLLER_RUNS;
        // Stops before the last poll, which is made separately so the state can be checked on both
        // sides of it. Writing i + 1 avoids subtracting from an unsigned size.
        for (std::size_t i = 0; i + 1 < c.polls.size(); ++i) {
            if (c.polls[i].empty())
                win32::test_clock_advance(3000);
            else
                poll(c.polls[i]);
        }
        EXPECT_EQ(ejected(), total + c.ejected_before_last);
        EXPECT_EQ(usb_->job.trailerDone, 1);
        poll(c.polls.back());
        EXPECT_EQ(ejected(), ++total);
        // Clearing this with the tick is what ends the wait for a handover, while jobJustEnded
        // stays set.
        EXPECT_EQ(usb_->job.trailerDone, 0);
        EXPECT_EQ(usb_->job.jobEndTick, 0u);
        EXPECT_EQ(usb_->job.jobJustEnded, 1);
        EXPECT_NE(usb_->records.jobRecordsHead, nullptr);  // the records stay until the device's end is counted
        // The port is shared by the cases, so the flag and the records are taken away before the
        // next one adds its own.
        usb_->jobFlags &= ~LM_JOB_POLLER_RUNS;
        LmFreeJobRecords(usb_);
    }
    // A job still printing is not handed over.
    ASSERT_NE(AddJobRecord(job_id, usb_), nullptr);
    // Same mark and same end state as before; the active flag alone has to hold the handover back.
    usb_->job.trailerDone = 1;
    usb_->jobFlags |= LM_JOB_ACTIVE;
    poll(ended);
    EXPECT_EQ(ejected(), total);
    EXPECT_EQ(usb_->job.trailerDone, 1);
    usb_->jobFlags &= ~LM_JOB_ACTIVE;
    LmFreeJobRecords(usb_);
    // The port outlives these locals, so it must not keep their addresses.
    usb_->printers.bindings = nullptr;
    usb_->printers.currentBinding = nullptr;
    ClosePrinter(printer);
}

TEST_F(DeviceStatus, PortsThatAreNotBidirectionalAreNotRead)
{
    const DWORD kind = usb_->portKind;
    // The poll must return 1, as for a good status, without touching the device; the read count
    // shows the difference.
    usb_->portKind &= ~LM_PORT_BIDIRECTIONAL;
    EXPECT_EQ(PollDeviceStatus(usb_), 1);
    EXPECT_EQ(getdata_calls(), 0);
    // Put back so that the port leaves the test with the kind it was opened with.
    usb_->portKind = kind;
}

namespace {

// The directory that holds the built monitor, with the current directory as the fallback when the
// variable isn't set.
std::string bin_dir()
{
    const char* dir = std::getenv("PACKAGE_BIN_DIR");
    return dir != nullptr ? dir : ".";
}

}  // namespace

// The simulated printer's states read over usbmon decode into their status words.
TEST_F(DeviceStatus, SimulatedPrinterOverUsbDecodes)
{
    printer_sim::Options options;
    options.manufacturer = "QUARN";
    options.model = "QX-M470";
    printer_sim::Printer* printer = printer_sim::start(options);
    ASSERT_NE(printer, nullptr);
    spooler::PortRecord usb;
    usb.name = u"USB002";
    usb.monitor = u"USB Monitor";
    usb.device_path = win32::utf8_to_wide("127.0.0.1:" + std::to_string(printer_sim::usb_port(printer)));
    // The port must be in the store before it is opened by name below, as the record links the
    // name to its monitor and to the simulator's socket.
    spooler::store_put_port(usb);
    spooler::LoadedMonitor below;
    ASSERT_TRUE(spooler::monitor_load(bin_dir() + "/usbmon.so", below));
    std::u16string port_name = u"USB002";
    std::u16string printer_name = u"Colour Laser";
    HANDLE handle = nullptr;
    // Opens through the real monitor's function table, so this port doesn't use the fake device
    // and the fixture's own port stays out of it.
    ASSERT_TRUE(LmOpenPortEx(nullptr, below.handle, port_name.data(), printer_name.data(), &handle, below.table));
    auto* port = static_cast<LmPortContext*>(handle);
    struct Case {
        DWORD code;
        DWORD word1;
        DWORD word2;
        DWORD icon;
    };
    // The words are those of the state tables, for example 0x1300 gives 0x20001 with icon 2, now
    // after a full trip through the USB path.
    const Case cases[] = {{0x0005, 0, 0x1000, 1}, {0x1300, 0, 0x20001, 2}, {0x010D, 0x80, 0, 1}, {0x0D01, 0, 0x2000, 1}};
    for (const Case& c : cases) {
        // Replaces only the status field; the maker and model set at the start remain, so each
        // poll still finds a supported device.
        printer_sim::set_status_field(printer, printer_sim::status_field_from_record(record_with_code(c.code)));
        EXPECT_EQ(PollDeviceStatus(port), 1) << std::hex << c.code;
        EXPECT_EQ(LmStatusWord(port, "FWStatus"), c.code);
        EXPECT_EQ(LmPrinterStatusWord(port, 1), c.word1) << std::hex << c.code;
        EXPECT_EQ(LmPrinterStatusWord(port, 2), c.word2) << std::hex << c.code;
        EXPECT_EQ(LmStatusWord(port, "IconState"), c.icon) << std::hex << c.code;
    }
    // The port goes first because closing it may call into the monitor below, which must still be
    // loaded; the simulator stops last, when nothing is connected to it any more.
    LmClosePort(port);
    spooler::monitor_unload(below);
    printer_sim::stop(printer);
}

// Each condition of the simulated printer, read from its device id, decodes into the state,
// error number and paper the status window shows for it.
TEST_F(DeviceStatus, ConditionsOfTheSimulatedPrinterDecodeIntoTheirStates)
{
    printer_sim::Options options;
    options.manufacturer = "QUARN";
    options.model = "QX-M470";
    printer_sim::Printer* printer = printer_sim::start(options);
    ASSERT_NE(printer, nullptr);
    struct Case {
        printer_sim::Condition condition;
        DWORD word2;  // the third "PrinterStatus" word, which the window's rows test
        DWORD error;  // "ErrHWError": major number high, minor low
    };
    // The error number joins two halves: 24 and 963 for paper out make 0x001803C3, 93 and 426 for
    // low toner make 0x005D01AA. Cover open, offline and busy are told by the status word alone
    // and leave it zero.
    const Case cases[] = {
        {printer_sim::Condition::ready, 0x1, 0},
        {printer_sim::Condition::paper_out, 0x4000000, (24u << 16) | 963u},
        {printer_sim::Condition::cover_open, 0x8000, 0},
        {printer_sim::Condition::toner_low, 0x3, (93u << 16) | 426u},
        {printer_sim::Condition::offline, 0x1000, 0},
        {printer_sim::Condition::busy, 0x9, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.condition));
        printer_sim::set_condition(printer, c.condition);
        // The simulator writes the id but the fake device delivers it, so this tests the decoding
        // without a USB connection.
        fake_device().device_id = printer_sim::device_id(printer);
        EXPECT_EQ(PollDeviceStatus(usb_), 1);
        EXPECT_EQ(LmPrinterStatusWord(usb_, 2), c.word2);
        EXPECT_EQ(LmStatusWord(usb_, "ErrHWError"), c.error);
        EXPECT_EQ(LmStatusWord(usb_, "ErrCoverOpen"), c.condition == printer_sim::Condition::cover_open ? 1u : 0u);
        const BYTE* toner = LmStatusValue(usb_, "TonerRemain");
        ASSERT_NE(toner, nullptr);
        // Compares two truth values, so the last supply must be marked low for toner_low and must
        // not be for any other condition.
        EXPECT_EQ(toner[3] == 254, c.condition == printer_sim::Condition::toner_low);
    }
    // Paper out: the empty manual tray wants A4 (size code 9) plain (type 0) paper.
    printer_sim::set_condition(printer, printer_sim::Condition::paper_out);
    fake_device().device_id = printer_sim::device_id(printer);
    EXPECT_EQ(PollDeviceStatus(usb_), 1);
    const BYTE* no_paper = LmStatusValue(usb_, "ErrNoPaper2");
    ASSERT_NE(no_paper, nullptr);
    WORD tray = 0, size = 0;
    std::memcpy(&tray, no_paper, 2);
    std::memcpy(&size, no_paper + 2, 2);
    // 2001 is the id under which the bin configuration lists the manual tray.
    EXPECT_EQ(tray, 2001);
    EXPECT_EQ(size, 9);
    EXPECT_EQ(no_paper[4], 0);
    printer_sim::stop(printer);
}
