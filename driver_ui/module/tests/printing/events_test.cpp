// The document events as GDI raises them to dorvkziu: the DC's DEVMODE, the escapes of
// STARTDOC, STARTDOCPOST and RESETDCPOST in their order and what the rendering module is left
// holding, the job's identity and texts, and the job-header table.
#include <cstddef>
#include <cstring>
#include <regex>

#include "driver_ui/module/tests/printing/printing_fixture.h"
#include "platform/win32/computer_name.h"

namespace {

using namespace printing_test;

constexpr WORD kJobStorage = 1333;
constexpr WORD kPrintUser = 1296;
constexpr WORD kPrintUserHost = 1297;
constexpr WORD kPrintDocument = 1298;
constexpr WORD kPrintDate = 1300;
constexpr WORD kPrintTime = 1301;

// Reads four bytes in the machine's order. Using memcpy lets at be unaligned, but nothing checks
// the range, so the caller must know that at + 4 lies within bytes.
DWORD word_at(const std::vector<BYTE>& bytes, std::size_t at)
{
    DWORD v = 0;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

TEST_F(Printing, TheDcIsMadeWithTheDriversDevmodeAndATrailer)
{
    ASSERT_NE(create(), nullptr) << GetLastError();
    const std::vector<BYTE> enabled = gdi_recorder::enabled_devmode();
    ASSERT_EQ(enabled.size(), kDcDevmodeBytes);
    const auto* dm = reinterpret_cast<const DEVMODEW*>(enabled.data());
    EXPECT_EQ(dm->dmSize, kDcDevmodePublicBytes);
    EXPECT_EQ(dm->dmDriverExtra, kDcDevmodeDriverExtra);
    // The trailer is copied out instead of being read through a cast pointer, since its place in
    // the byte buffer need not suit the struct's alignment.
    DcDevmodeTrailer trailer;
    std::memcpy(&trailer, enabled.data() + kDcDevmodeTrailerAt, sizeof trailer);
    EXPECT_EQ(trailer.trailerSize, 24);
    EXPECT_EQ(std::u16string(dm->dmDeviceName), kPrinter);
    EXPECT_TRUE(peer.log.empty()) << "making a DC sends no escape";

    // Given back by an application, such a DEVMODE makes the next DC as it is.
    std::vector<BYTE> mine = enabled;
    // The mark makes this DEVMODE differ from the one the driver builds by itself. Comparing the
    // whole buffer then shows that the application's bytes were passed on, not replaced by a fresh
    // default.
    mine[kDcDevmodeTrailerAt + 2] = 0x77;  // a mark in the trailer's paper field
    HDC second = CreateDCW(u"WINSPOOL", kPrinter, nullptr, reinterpret_cast<DEVMODEW*>(mine.data()));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(gdi_recorder::enabled_devmode(), mine);
    EXPECT_TRUE(DeleteDC(second));
}

TEST_F(Printing, AnApplicationsDcDevmodeIsCheckedBeforeItMakesADc)
{
    ASSERT_NE(create(), nullptr) << GetLastError();
    const std::vector<BYTE> enabled = gdi_recorder::enabled_devmode();
    ASSERT_EQ(enabled.size(), kDcDevmodeBytes);
    struct Case {
        const char* what;
        // The value is written and read back as a SHORT, so at must be the offset of a two-byte
        // field.
        std::size_t at;  // the field's place in the public part
        SHORT value;
    };
    const Case cases[] = {
        {"a resolution of 32767", offsetof(DEVMODEW, dmPrintQuality), 32767},
        {"a vertical resolution of 32767", offsetof(DEVMODEW, dmYResolution), 32767},
        {"a resolution of 1", offsetof(DEVMODEW, dmPrintQuality), 1},
        {"a scale of 32767", offsetof(DEVMODEW, dmScale), 32767},
        {"an orientation of 9", offsetof(DEVMODEW, dmOrientation), 9},
        {"a duplex of 9", offsetof(DEVMODEW, dmDuplex), 9},
    };
    for (const Case& c : cases) {
        // Every case starts again from the good DEVMODE, so one field is wrong at a time and a
        // failure points to that field.
        std::vector<BYTE> mine = enabled;
        std::memcpy(mine.data() + c.at, &c.value, sizeof c.value);
        HDC dc = CreateDCW(u"WINSPOOL", kPrinter, nullptr, reinterpret_cast<DEVMODEW*>(mine.data()));
        ASSERT_NE(dc, nullptr) << c.what;
        const std::vector<BYTE> made = gdi_recorder::enabled_devmode();
        ASSERT_EQ(made.size(), kDcDevmodeBytes) << c.what;
        SHORT got = 0;
        std::memcpy(&got, made.data() + c.at, sizeof got);
        // A bad value doesn't stop the DC from being made, but the device must see something else
        // in that field. The test leaves open which value replaces it.
        EXPECT_NE(got, c.value) << c.what << ": the device was made with it";
        EXPECT_TRUE(DeleteDC(dc));
    }
}

TEST_F(Printing, StartDocAndItsPostSendTheEscapesInOrder)
{
    win32::set_computer_name("PRINTHOST");
    ASSERT_NE(create(), nullptr);
    // With job storage on, the push carries a header table, the 0x5025 entry in the sequence
    // below. The test with storage off expects the same push without it.
    set_number(kJobStorage, 1);
    ASSERT_GT(start_doc(), 0) << peer.sequence();
    std::vector<escape_peer::Sent> headers = peer.of(PRVESC_SET_JOB_HEADERS);
    ASSERT_EQ(headers.size(), 1u) << peer.sequence();
    // The table's size depends on the text of the header, so it is taken from the recorded escape.
    // The assertion above makes headers[0] valid.
    const std::string table = "0x5025{" + std::to_string(headers[0].in_size) + "}";
    EXPECT_EQ(peer.sequence(),
              "0x5020(1) 0x5002 0x5028 0x502E(0) 0x5009 0x5005{5552} "  // STARTDOC
              "0x502A 0x5002 "                                          // STARTDOCPOST: state, job program
              "0x5002 0x5009 0x5021(0) 0x5100(1) 0x5023{522} 0x5005{5552} 0x500B{5432} 0x5007{768} 0x5029{12} "
              "0x502B(1) " + table + " 0x502C{2112} 0x5021(1)");
    EXPECT_EQ(peer.flags, kPrvFlagDelivered) << "the hand-over after DrvStartDoc is stored";
    EXPECT_EQ(peer.document, u"Report");
    ASSERT_TRUE(peer.have_identity);
    EXPECT_EQ(std::u16string(peer.identity.computer), u"PRINTHOST");
    EXPECT_EQ(std::u16string(peer.identity.document), u"Report");
    EXPECT_EQ(std::u16string(peer.identity.printer), kPrinter);
    EXPECT_EQ(std::vector<BYTE>(peer.identity.reserved, peer.identity.reserved + 32), std::vector<BYTE>(32, 0));
    EXPECT_EQ(peer.job_file_flag, 1u);

    // One header: count, entry size, the entries at 20, booklet offsets at P, side-2 offsets at P + 4.
    const std::vector<BYTE>& t = peer.header_table;
    // The table opens with five DWORDs, 20 bytes. Then come the entries of s bytes and, for each
    // header, two DWORD offsets. With one header the booklet offset lies at 20 + s, the side-2
    // offset at 20 + s + 4, and the whole takes 20 + s + 8 bytes.
    const DWORD s = word_at(t, 4);
    EXPECT_EQ(word_at(t, 0), 1u);
    EXPECT_EQ(word_at(t, 8), 20u);
    EXPECT_EQ(word_at(t, 12), 20 + s);
    EXPECT_EQ(word_at(t, 16), 20 + s + 4);
    EXPECT_EQ(t.size(), (s + 8) + 20);
    // An entry is a DWORD length followed by its text. The text of the first therefore starts at
    // 24 and can take at most s - 4 bytes.
    const DWORD length = word_at(t, 20);
    ASSERT_GT(length, 0u);
    ASSERT_LE(length, s - 4);
    const std::string header(reinterpret_cast<const char*>(t.data() + 24), length);
    EXPECT_NE(header.find("@PJL"), std::string::npos) << header;
    win32::set_computer_name("");
}

TEST_F(Printing, ASharedBlockSizePastAnyBlockIsNeitherAllocatedNorAskedFor)
{
    ASSERT_NE(create(), nullptr);
    peer.shared_block.assign(16, 0x42);
    // The second claim is one past kPrvLargestBlock, so it tests the limit itself, and the first
    // lies far beyond it. In both cases the job must start without the 0x502E(1) request.
    for (DWORD claimed : {0x7FFFFFF0u, kPrvLargestBlock + 1}) {
        peer.shared_size_claimed = claimed;
        peer.log.clear();
        ASSERT_GT(start_doc(), 0) << peer.sequence();
        EXPECT_EQ(peer.sequence().find("0x502E(1)"), std::string::npos) << claimed << ": " << peer.sequence();
        // The document has to be ended before the next pass can start one on the same DC. The log
        // is cleared at the top of the pass, so the sequence tested belongs to that pass alone.
        EndDoc(dc_);
    }
    // With no false claim the 16-byte block set above is read. This shows that the missing request
    // in the loop comes from the size and not from the block being ignored.
    peer.shared_size_claimed = 0;
    peer.log.clear();
    ASSERT_GT(start_doc(), 0);
    EXPECT_NE(peer.sequence().find("0x502E(1)"), std::string::npos) << "a real block is read: " << peer.sequence();
}

TEST_F(Printing, WithoutJobStorageNoHeadersAreBuiltAndResetsPushAgain)
{
    ASSERT_NE(create(), nullptr);
    set_number(kJobStorage, 0);
    DEVMODEW reset{};
    EXPECT_EQ(ResetDCW(dc_, nullptr), dc_);
    EXPECT_TRUE(peer.log.empty()) << "before a document a reset pushes nothing: " << peer.sequence();
    ASSERT_GT(start_doc(), 0);
    EXPECT_TRUE(peer.of(PRVESC_SET_JOB_HEADERS).empty());
    EXPECT_TRUE(peer.of(PRVESC_QUERY_FAX).size() == 1) << "asked at STARTDOC only";
    ASSERT_GT(StartPage(dc_), 0);
    // The log position is taken after StartPage, so what follows it is the work of the reset
    // alone. The reset repeats the push of STARTDOCPOST, but without 0x5009, and without 0x5025
    // because job storage is off.
    const std::size_t before = peer.log.size();
    ASSERT_EQ(ResetDCW(dc_, nullptr), dc_);
    EXPECT_EQ(peer.sequence(before),
              "0x5002 0x5021(0) 0x5100(1) 0x5023{522} 0x5005{5552} 0x500B{5432} 0x5007{768} 0x5029{12} 0x502B(1) "
              "0x502C{2112} 0x5021(1)");
    (void)reset;
}

TEST_F(Printing, JobTextsCarryTheUserHostDocumentDateAndTime)
{
    win32::set_computer_name("PRINTHOST");
    ASSERT_NE(create(), nullptr);
    for (WORD item : {kPrintUser, kPrintUserHost, kPrintDocument, kPrintDate, kPrintTime}) set_number(item, 1);
    // The name is longer than the 260 characters that are kept, so all three places that hold it
    // must cut it at the same point.
    const std::u16string long_name(300, u'd');
    ASSERT_GT(start_doc(long_name.c_str()), 0);
    ASSERT_TRUE(peer.have_texts);
    EXPECT_EQ(peer.texts.present, 1u);
    EXPECT_EQ(std::u16string(peer.texts.document), long_name.substr(0, 260));
    EXPECT_EQ(peer.document, long_name.substr(0, 260));
    EXPECT_EQ(std::u16string(peer.identity.document), long_name.substr(0, 260));
    const std::u16string date = peer.texts.date, time = peer.texts.time;
    // regex_match must match the whole string, so any text before or after the date fails as well.
    EXPECT_TRUE(std::regex_match(win32::wide_to_utf8(date), std::regex("[0-9]{2}/[0-9]{2}/[0-9]{4}"))) << win32::wide_to_utf8(date);
    EXPECT_TRUE(std::regex_match(win32::wide_to_utf8(time), std::regex("[0-9]{2}:[0-9]{2}")));
    const std::u16string user = peer.texts.user;
    EXPECT_FALSE(user.empty());
    // The user and the computer are joined by a backslash and cut to 31 characters, which leaves
    // room for a terminator in a field of 32. A user "pat" gives "pat\PRINTHOST", 13 characters,
    // and is not cut; a long user name loses part of the computer's name.
    EXPECT_EQ(std::u16string(peer.texts.userHost), (user + u"\\PRINTHOST").substr(0, 31));
    win32::set_computer_name("");
}

}  // namespace
