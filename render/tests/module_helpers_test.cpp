// The rendering module's own helpers: bounded text copies, the paper region, the extension
// copy, releasing a job's document-monitor client, the extension stub, the model-data getters,
// the temporary-file register's base and what this build answers in place of the
// user-interface module.
#include <cstring>
#include <string>
#include <vector>

#include "driver_core/base/runtime_locale.h"
#include "driver_core/base/runtime_version.h"
#include "driver_core/model/ddd_context.h"
#include "driver_core/model/model_flags.h"
#include "render/base/model_records.h"
#include "render/base/module_helpers.h"
#include "render/base/temp_register.h"
#include "render/base/text_helpers.h"
#include "render/tests/render_core_fixture.h"

namespace {

using render_test::DriverDirectory;

// Direct calls to small helpers, judged by their return codes and by what they leave in buffers
// filled beforehand with marker values. Two fixtures share the work: one calls the free helpers
// with nothing further set up, the other opens a model data file for each test and reads typed
// records through getters. The paper region and the temporary-file register's base outlive the
// call that sets them, so the tests that change them end by resetting them. Records are released
// before the context they were read through is closed.
class Helpers : public DriverDirectory {};

TEST_F(Helpers, BoundedWideCopiesAlwaysEndTerminatedAndZeroFilled)
{
    // The buffer is one character longer than the bound passed below, so the marker left in out[5]
    // shows an overrun while the first five show the padding.
    WCHAR out[6];
    std::fill(out, out + 6, u'#');
    txt_CopyWideBounded(out, u"abcdefgh", 5);
    // The explicit length makes the comparison cover the terminator too: with a bound of 5, four
    // characters are kept and the fifth is zero.
    EXPECT_EQ(std::u16string(out, 5), std::u16string(u"abcd\0", 5));
    EXPECT_EQ(out[5], u'#') << "nothing is written past n characters";
    txt_CopyWideBounded(out, u"ab", 5);
    EXPECT_EQ(std::u16string(out, 5), std::u16string(u"ab\0\0\0", 5));
    // A bound of 0 leaves no room even for a terminator, so the destination must stay untouched.
    out[0] = u'#';
    txt_CopyWideBounded(out, u"ab", 0);
    EXPECT_EQ(out[0], u'#');
}

TEST_F(Helpers, AnsiTextConvertsAtMostItsCapacityLessOne)
{
    WCHAR out[8];
    std::fill(out, out + 8, u'#');
    // The capacity counts the terminator: 5 gives the four characters "a lo" and a zero in out[4].
    txt_AnsiToWide(out, "a long ANSI text", 5);
    EXPECT_EQ(std::u16string(out), u"a lo") << "a longer source is cut, never written past the destination";
    EXPECT_EQ(out[5], u'#');
    txt_AnsiToWide(out, "short", 8);
    EXPECT_EQ(std::u16string(out), u"short");
    WCHAR whole[16];
    txt_AnsiToWide(whole, "caf\xe9", 0);
    EXPECT_EQ(std::u16string(whole), u"caf\u00e9") << "n below 1 takes the whole source";

    DWORD bytes = 0;
    // Both sizes here are in bytes, not characters: three letters and the terminator make 4
    // characters, 8 bytes, returned and also stored through the pointer.
    EXPECT_EQ(txt_AnsiToWideCP(out, sizeof out, &bytes, "abc", 4), 8u);
    EXPECT_EQ(bytes, 8u);
    EXPECT_EQ(std::u16string(out), u"abc");
    // Six characters of two bytes need 12 bytes before any terminator, against 4 given. The call
    // answers 0 and also clears the byte count left at 8 by the call before.
    EXPECT_EQ(txt_AnsiToWideCP(out, 4, &bytes, "abcdef", -1), 0u) << "a text that does not fit";
    EXPECT_EQ(bytes, 0u);
}

TEST_F(Helpers, ThePaperRegionTakesOnlyLetterOrMetric)
{
    ASSERT_EQ(rt_SetPaperRegion(2), 1);
    // The answer is the stored region code, 1 or 2, so it cannot be used as a plain true or false.
    EXPECT_EQ(IsLetterRegion(1), 2);
    // These are the values on either side of the accepted range 1 to 2. A refusal answers 0 and
    // keeps the region set before.
    for (WORD refused : {WORD(0), WORD(3)}) {
        EXPECT_EQ(rt_SetPaperRegion(refused), 0) << refused;
        EXPECT_EQ(IsLetterRegion(1), 2) << refused;
    }
    ASSERT_EQ(rt_SetPaperRegion(1), 1);
    EXPECT_EQ(IsLetterRegion(1), 1);
    rt_ResetLocaleCache();
}

TEST_F(Helpers, TheExtensionCopyTakesExactlyTheExtension)
{
    std::vector<BYTE> to(kDevmodeBufferSize, 0x11), from(kDevmodeBufferSize, 0x22);
    dm_CopyPrivateArea(to.data(), from.data());
    // The extension begins at byte 1576: the byte before it keeps the target's 0x11, and from
    // there to the buffer's last byte the source's 0x22 arrives.
    EXPECT_EQ(to[1575], 0x11);
    EXPECT_EQ(to[1576], 0x22);
    EXPECT_EQ(to[kDevmodeBufferSize - 1], 0x22);
}

TEST_F(Helpers, ReleasingAJobsClientAndTheExtensionStubAnswerTheirCodes)
{
    EXPECT_EQ(docmon_ReleaseJob(0), 6);
    EXPECT_EQ(docmon_ReleaseJob(1), 3) << "no client is bound: the release reports nothing done";
    void* empty = nullptr;
    void* held = this;
    int record = 0;
    EXPECT_EQ(ext_Unavailable3(nullptr, 1, &record), -1);
    EXPECT_EQ(ext_Unavailable3(&held, 1, nullptr), -1);
    // A null argument gives -1, but a valid pointer to a null handle has its own code, -10. With a
    // handle present the second argument picks the answer: -7 for 1, -9 for 2.
    EXPECT_EQ(ext_Unavailable3(&empty, 1, &record), -10);
    EXPECT_EQ(ext_Unavailable3(&held, 1, &record), -7);
    EXPECT_EQ(ext_Unavailable3(&held, 2, &record), -9);
}

TEST_F(Helpers, TheRegisterBaseTakesTheModelsKeyWithItsBackslashWithinItsLimit)
{
    WCHAR base[200];
    tmpf_SetRegistryBase(u"Software\\QUARN\\QX-M470");
    tmpf_GetRegistryBase(base, 200);
    EXPECT_EQ(std::u16string(base), u"Software\\QUARN\\QX-M470\\") << "the key of a file follows the base directly";
    tmpf_SetRegistryBase(u"Software\\QUARN\\QX-M471\\");
    tmpf_GetRegistryBase(base, 200);
    EXPECT_EQ(std::u16string(base), u"Software\\QUARN\\QX-M471\\");
    // The limit is 127 characters with the closing backslash counted. 127 letters would become 128
    // and are refused, while 126 letters and a backslash fit exactly.
    tmpf_SetRegistryBase(std::u16string(128, u'k').c_str());
    tmpf_SetRegistryBase(std::u16string(127, u'k').c_str());
    tmpf_GetRegistryBase(base, 200);
    EXPECT_EQ(std::u16string(base), u"Software\\QUARN\\QX-M471\\") << "a longer path leaves the base as it was";
    tmpf_SetRegistryBase((std::u16string(126, u'k') + u"\\").c_str());
    tmpf_GetRegistryBase(base, 200);
    EXPECT_EQ(std::u16string(base).size(), 127u);
    // The reader's capacity includes the terminator, so 4 yields three characters of the base.
    tmpf_GetRegistryBase(base, 4);
    EXPECT_EQ(std::u16string(base), u"kkk");
    // The base is kept between calls, so the default is put back for whatever runs next in this
    // process.
    tmpf_SetRegistryBase(kTempRegisterDefaultBase);
}

TEST_F(Helpers, ThisBuildAnswersAsTheRenderingModule)
{
    EXPECT_EQ(std::u16string(log_TraceFileName()), u"\\DDI_UM_TRACE_LOG.txt");
    EXPECT_EQ(rt_LockCount(), 8);
    int installed = -1;
    DddContext context{};
    EXPECT_EQ(ProbeComFeature(&context, &installed), 1);
    EXPECT_EQ(installed, 0) << "the optional component is never probed for";
}

class ModelRecords : public DriverDirectory {
protected:
    void SetUp() override
    {
        DriverDirectory::SetUp();
        context = ddd_OpenContextForFile(win32::windows_path(std::string(RENDER_BIN_DIR) + "/DVC5200.DDD").c_str());
        ASSERT_NE(context, nullptr);
    }
    void TearDown() override
    {
        for (DddRecord* r : records)
            ddd_FreeRecordByKind(&r, -1);
        ddd_CloseContext(context);
        DriverDirectory::TearDown();
    }
    // Looks up a record and remembers it for release in TearDown, so a test must not free it. A
    // failed lookup is reported without stopping the test, and the caller has to check the
    // pointer.
    DddRecord* record(WORD kind, WORD id)
    {
        DddRecord* r = nullptr;
        EXPECT_EQ(ddd_GetRecordById(DDD_FULL, &context->primary, &context->base, kind, id, 0, &r), DDD_OK)
            << kind << "/" << id;
        records.push_back(r);
        return r;
    }
    DddContext* context = nullptr;
    std::vector<DddRecord*> records;
};

TEST_F(ModelRecords, EachGetterReadsItsKindAndRefusesTheOthers)
{
    DddRecord* tray = record(5, 1);
    DddRecord* rear_tray = record(5, 2);
    DddRecord* media = record(6, 1);
    DddRecord* paper = record(10, 9);
    DddRecord* font = record(11, 1);
    ASSERT_TRUE(tray && rear_tray && media && paper && font);
    WORD code = 0;
    EXPECT_EQ(ddd_GetKind5Code(tray, &code), DDD_GET_DONE);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(ddd_GetKind5Code(paper, &code), DDD_GET_REFUSED);
    // 9 is neither of the expected flag values, so a getter that reports success without writing
    // would be noticed.
    BYTE flag = 9;
    EXPECT_EQ(ddd_GetKind5Flag(tray, &flag), DDD_GET_DONE);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(ddd_GetKind5Flag(rear_tray, &flag), DDD_GET_DONE);
    EXPECT_EQ(flag, 0);
    // The flag getter also accepts kind 6, unlike kind 11 on the next line.
    EXPECT_EQ(ddd_GetKind5Flag(media, &flag), DDD_GET_DONE);
    EXPECT_EQ(ddd_GetKind5Flag(font, &flag), DDD_GET_REFUSED);
    EXPECT_EQ(ddd_GetKind10Value(paper), 1);
    // This getter returns the value itself and has no result code, so another kind reads as 0.
    EXPECT_EQ(ddd_GetKind10Value(tray), 0);
    BYTE mode = 9;
    const DddPair* largest = nullptr;
    const DddPair* smallest = nullptr;
    EXPECT_EQ(ddd_GetKind10Range(paper, &mode, &largest, &smallest), DDD_GET_DONE);
    EXPECT_EQ(mode, 1) << "A4 prints on both sides";
    EXPECT_EQ(ddd_GetKind10Range(tray, &mode, &largest, &smallest), DDD_GET_REFUSED);
    EXPECT_EQ(ddd_GetKind11Value(font), 158u) << "Courier's font data";
    EXPECT_EQ(ddd_GetKind11Value(paper), 0u);
    EXPECT_EQ(ddd_GetKind5Code(nullptr, &code), DDD_GET_REFUSED);
}

TEST_F(ModelRecords, FieldsOfLaterFormatsAreRefusedForOlderData)
{
    // The getters find the format version through the image pointer in the record's head, so
    // hand-built records suffice. Version 256 has the right kinds but lacks the later fields.
    DddImage old_image{};
    old_image.format_version = 256;
    DddValueClassRecord tray{};
    tray.head.kind = 5;
    tray.head.image = &old_image;
    DddPaperRecord paper{};
    paper.head.kind = 10;
    paper.head.image = &old_image;
    BYTE flag = 0, mode = 0;
    const DddPair* largest = nullptr;
    const DddPair* smallest = nullptr;
    EXPECT_EQ(ddd_GetKind5Flag(&tray.head, &flag), DDD_GET_REFUSED);
    EXPECT_EQ(ddd_GetKind10Range(&paper.head, &mode, &largest, &smallest), DDD_GET_REFUSED);
    WORD code = 0;
    EXPECT_EQ(ddd_GetKind5Code(&tray.head, &code), DDD_GET_DONE) << "the media value is in every format";
}

}  // namespace
