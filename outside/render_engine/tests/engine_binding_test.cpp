// The engine as the module binds it: its 59 names, the record checks of HB_Initialize, the
// handles it answers, and the call log and failure switch tests rely on.
#include <gtest/gtest.h>

#include "outside/render_engine/tests/engine_fixture.h"

namespace {

#define HB_COUNT(name) +1
// HB_COUNT turns each entry of the list into +1, so the constant becomes 0 +1 +1 and so on, one
// for each name.
constexpr int kEntryPoints = 0 HB_ENTRY_POINTS(HB_COUNT);
#undef HB_COUNT
// Adding or dropping a name in the list stops the build here rather than failing a test.
static_assert(kEntryPoints == 59);

class EngineBinding : public EngineTest {};

// Which record's size word is one short.
struct WrongSize {
    const char* record;
    // Takes a lambda without captures, which converts to a plain function pointer.
    void (*spoil)(EngineRecords*);
};

// All but the last entry are one below the true sizes 296, 552, 236, 268 and 264. The integer
// block carries its size in word 0. The last entry gives the job information the engine path's
// size, so a size that suits another record must be refused too.
const WrongSize kWrongSizes[] = {
    {"job information", [](EngineRecords* r) { r->job.size = 295; }},
    {"engine path", [](EngineRecords* r) { r->path.size = 551; }},
    {"integer block", [](EngineRecords* r) { r->ints.words[0] = 235; }},
    {"debug path", [](EngineRecords* r) { r->debug.size = 267; }},
    {"data path", [](EngineRecords* r) { r->data.size = 263; }},
    {"job information too long", [](EngineRecords* r) { r->job.size = 552; }},
};

}  // namespace

TEST_F(EngineBinding, EveryEntryPointResolvesByName)
{
    HbTable again;
    const std::vector<std::string> missing = load_engine(&again);
    // front() runs just when the check fails, because gtest evaluates the streamed message only
    // then; on an empty list it would be undefined.
    EXPECT_TRUE(missing.empty()) << missing.front();
    unload_engine(&again);
}

TEST_F(EngineBinding, AWrongSizeWordOrAMissingRecordGivesNoHandle)
{
    for (const WrongSize& wrong : kWrongSizes) {
        // Fresh records in every round, so that one wrong size is the sole reason for the refusal.
        EngineRecords records;
        fill_records(&records, printer_, 600);
        wrong.spoil(&records);
        EXPECT_EQ(hb.Initialize(&records.job, &records.path, &records.ints, records.colour.get(), &records.debug,
                                &records.data),
                  nullptr)
            << wrong.record;
        // A refused initialisation must leave the question in the output kind word unanswered.
        EXPECT_EQ(records.ints.words[HB_OUTPUT_KIND_WORD], HB_OUTPUT_KIND_ASKED) << wrong.record;
    }
    EngineRecords records;
    fill_records(&records, printer_, 600);
    EXPECT_EQ(hb.Initialize(&records.job, &records.path, &records.ints, nullptr, &records.debug, &records.data),
              nullptr);
    // The colour record is passed again in the next call, so the null printer handle is the one
    // thing wrong there.
    records.path.printer = nullptr;
    EXPECT_EQ(hb.Initialize(&records.job, &records.path, &records.ints, records.colour.get(), &records.debug,
                            &records.data),
              nullptr);
    EXPECT_NE(calls().find("wrong size word"), std::string::npos);
}

TEST_F(EngineBinding, InitialisationAnswersPclXlInWord22OnlyWhenAskedFor)
{
    ASSERT_NE(initialise(), nullptr);
    EXPECT_EQ(records_.ints.words[HB_OUTPUT_KIND_WORD], HB_OUTPUT_KIND_PCLXL);
    EXPECT_EQ(records_.ints.words[0], 236);
    EXPECT_EQ(records_.ints.words[56], 0x2001);

    EngineRecords other;
    fill_records(&other, printer_, 600);
    // With 5 in the word instead of the asking value, initialisation still succeeds but leaves the
    // word as it was. The first engine is still open, so the two handles must differ.
    other.ints.words[HB_OUTPUT_KIND_WORD] = 5;
    void* second = hb.Initialize(&other.job, &other.path, &other.ints, other.colour.get(), &other.debug, &other.data);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, engine_);
    EXPECT_EQ(other.ints.words[HB_OUTPUT_KIND_WORD], 5);
    EXPECT_EQ(hb.Finalize(second), 0);
}

TEST_F(EngineBinding, AFinalisedOrForeignHandleIsRefused)
{
    void* engine = initialise();
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(hb.Finalize(engine), 0);
    engine_ = nullptr;
    // The same pointer value is handed in again on purpose: a finalised handle has to be refused
    // by every later call, a second Finalize included.
    EXPECT_EQ(hb.Finalize(engine), -1);
    EXPECT_EQ(hb.SetLineCap(engine, 1), -1);
    // The address of a local variable is a pointer that is not null yet never came from the
    // engine, a different case from the null handle below.
    int not_an_engine = 0;
    EXPECT_EQ(hb.StartJob(&not_an_engine, 0), -1);
    EXPECT_EQ(hb.ShowPage(nullptr), -1);
    // The call is logged before its handle is checked, so the note follows the call's own line.
    EXPECT_NE(calls().find("HB_SetLineCap(1)\nnote: not an engine handle\n"), std::string::npos) << calls();

    // The error end frees the engine too and answers 0.
    void* other = initialise();
    EXPECT_EQ(hb.ErrorFinalize(other), 0);
    engine_ = nullptr;
    EXPECT_EQ(hb.SetLineCap(other, 1), -1);
}

TEST_F(EngineBinding, EntryPointsTheModuleNeverCallsAnswerZero)
{
    ASSERT_NE(initialise(), nullptr);
    EXPECT_EQ(hb.GetMemSize(engine_), 0);
    EXPECT_EQ(hb.DrawScanline(engine_), 0);
    EXPECT_EQ(hb.DrawFont(engine_), 0);
    EXPECT_EQ(hb.SetLogFont(engine_), 0);
    EXPECT_EQ(hb.DrawCodeFont(engine_), 0);
}

TEST_F(EngineBinding, TheSwitchFailsTheNthCallOfOneEntryPointOnly)
{
    ASSERT_NE(initialise(), nullptr);
    // The count covers calls of the named entry point alone. SetLineJoin in between does not
    // advance it, the second SetLineCap fails, and the third works again.
    hb.fail("HB_SetLineCap", 2);
    EXPECT_EQ(hb.SetLineCap(engine_, 2), 0);
    EXPECT_EQ(hb.SetLineJoin(engine_, 2), 0);
    EXPECT_EQ(hb.SetLineCap(engine_, 3), -1);
    EXPECT_EQ(hb.SetLineCap(engine_, 3), 0);

    // The switch reaches HB_Initialize as well, where failure shows as a null handle instead of
    // -1.
    hb.fail("HB_Initialize", 1);
    EngineRecords records;
    fill_records(&records, printer_, 600);
    EXPECT_EQ(hb.Initialize(&records.job, &records.path, &records.ints, records.colour.get(), &records.debug,
                            &records.data),
              nullptr);
    hb.fail(nullptr, 0);

    const std::string log = calls();
    EXPECT_NE(log.find("HB_SetLineCap(2)\nHB_SetLineJoin(2)\nHB_SetLineCap(3)\nnote: failed by the test switch\n"
                       "HB_SetLineCap(3)\n"),
              std::string::npos)
        << log;
    hb.reset();
    EXPECT_STREQ(hb.calls(), "");
}

TEST_F(EngineBinding, TheCallLogShowsEachCallWithItsArguments)
{
    ASSERT_NE(initialise(), nullptr);
    ASSERT_EQ(hb.SetAxis(engine_, 0.5f, 0, 0, 0.5f, 100, 200), 0);
    const BYTE bgr[3] = {1, 2, 3};
    ASSERT_EQ(hb.SetSolidColor(engine_, 2, 4, bgr), 0);
    const float dashes[2] = {3, 1.5f};
    ASSERT_EQ(hb.SetLineType(engine_, 6, 0, 2, dashes), 0);
    EXPECT_EQ(hb.SetFillMode(engine_, 9), -1);
    const std::string log = calls();
    // The handle is left out of the logged arguments. For HB_Initialize the five numbers are the
    // size words of job, path, integers, debug and data; the colour record is not listed.
    EXPECT_NE(log.find("HB_Initialize(296,552,236,268,264)\n"), std::string::npos) << log;
    EXPECT_NE(log.find("HB_SetAxis(0.5,0,0,0.5,100,200)\n"), std::string::npos) << log;
    EXPECT_NE(log.find("HB_SetSolidColor(2,4,[1,2,3])\n"), std::string::npos) << log;
    EXPECT_NE(log.find("HB_SetLineType(6,0,2,3,1.5)\n"), std::string::npos) << log;
    EXPECT_NE(log.find("HB_SetFillMode(9)\nnote: unknown fill mode\n"), std::string::npos) << log;
}

TEST_F(EngineBinding, TheCallLogOfALongJobStaysBoundedAndKeepsItsNewestCalls)
{
    ASSERT_NE(initialise(), nullptr);
    float dashes[32];
    for (int i = 0; i < 32; ++i) dashes[i] = 1000.125f + i;
    // Each dash prints as 7 characters and a comma, such as 1000.12, so 32 of them take 256 bytes
    // a line and 40000 lines exceed 10 million. That is well past the limit of 8 MiB, so old lines
    // have to go.
    for (int i = 0; i < 40000; ++i)
        ASSERT_EQ(hb.SetLineType(engine_, 6, static_cast<float>(i), 32, dashes), 0);
    const std::string log = calls();
    EXPECT_LE(log.size(), std::size_t(8) << 20);
    EXPECT_EQ(log.compare(0, 15, "HB_SetLineType("), 0) << "the log was cut inside a line";
    EXPECT_NE(log.find("HB_SetLineType(6,39999,32,1000.12,"), std::string::npos);
    // The oldest line, from the initialisation, must have been dropped.
    EXPECT_EQ(log.find("HB_Initialize("), std::string::npos);
}
