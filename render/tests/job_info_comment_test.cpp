// The job-information comment: the lines of a job in their order, the page entries with their
// sizes, modes and trays, the job values from plan and counters, and the writer's pieces of at
// most 513 bytes that two passes repeat byte for byte.
#include "render/compose/job_info_comment.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "render/frontend/pdev_access.h"
#include "render/pdev.h"

namespace {

// Every line of the comment starts with this prefix, and even a line without a value keeps it.
const std::string kKey = "@PJL COMMENT TQJOBINFO ";

// Works on a bare device without printer or engine: the comment is built only from the plan, the
// placement and the counters set here. Pages are recorded with add(), the job values with
// jic_FillJobValues, and pass() then reads the text.
class JobInfoComment : public ::testing::Test {
protected:
    void SetUp() override
    {
        pdev_ = pdev_Create();
        ASSERT_NE(pdev_, nullptr);
        // The reset creates the builder; until then adding, filling and writing are refused.
        ASSERT_EQ(jic_Reset(pdev_), 0);
        pdev_->job.plan.protocol_version = 0x3010000;
        pdev_->job.plan.copies = 1;
        pdev_->job.placement.pages_per_sheet = 1;
        pdev_->job.placement.poster_columns = pdev_->job.placement.poster_rows = 1;
        paper(2100, 2970);
        // Kind 2 stands for a page with content and 0 for a blank side, which is listed as EMPTY.
        pdev_->job.state.page_start_kind = 2;
        pdev_->job.state.page_input_tray = 7;
    }
    void TearDown() override
    {
        // The builder is reached through the device, so it has to go first.
        jic_Destroy(pdev_);
        pdev_Free(pdev_);
    }
    void paper(SHORT width, SHORT height)
    {
        pdev_->job.placement.output_paper.width = width;
        pdev_->job.placement.output_paper.height = height;
    }
    void add(DWORD colour_kind = 2, int custom = 0)
    {
        // jic_AddPage reads the page from the job state at the time of the call, so paper, tray
        // and colour must be set before it. Later changes affect only the pages added after them.
        pdev_->job.state.page_colour_kind = colour_kind;
        ASSERT_EQ(jic_AddPage(pdev_, custom), 0);
    }
    // One whole pass of the writer, checking each piece.
    std::string pass()
    {
        std::string text;
        // The 16 spare bytes keep buffer[n] inside the array even when a piece fills the whole
        // buffer.
        BYTE buffer[jic_BufferSize + 16];
        int more = 1;
        // The limit on calls ends the loop if the writer never reports its last piece.
        for (int call = 0; more && call < 10000; ++call) {
            // Refilled before each call, so that the byte behind a short piece is the marker and
            // not the rest of a longer piece before it.
            std::memset(buffer, 0xEE, sizeof buffer);
            const int n = jic_Write(pdev_, buffer, &more);
            EXPECT_GT(n, 0);
            if (n <= 0)
                break;
            EXPECT_LE(n, static_cast<int>(jic_BufferSize));
            EXPECT_EQ(buffer[n - 1], '\n') << "only whole lines";
            EXPECT_EQ(buffer[n], 0xEE) << "nothing past the bytes counted";
            text.append(reinterpret_cast<char*>(buffer), static_cast<size_t>(n));
        }
        return text;
    }
    static std::size_t count(const std::string& text, const std::string& what)
    {
        std::size_t n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }

    PDEV* pdev_ = nullptr;
};

// Pins the whole text, and so the order of its lines. Colour kind 2 is listed as COLOR and 1 as
// MONOCHROME, which has no COLORS part; 2100 tenths are printed as 210.0 millimetres.
TEST_F(JobInfoComment, ThreeA4PagesInAutomaticColour)
{
    add(2);
    add(1);
    add(2);
    pdev_->job.state.pages_sent = 3;
    pdev_->job.state.physical_sheets = 3;
    ASSERT_EQ(jic_FillJobValues(pdev_), 0);
    const std::string page = "PAGEINFO=SIZE[210.0X297.0]:MODE[";
    const std::string rest = "]:INTRAY[0]:DUPLEX[SIMPLEX]\n";
    EXPECT_EQ(pass(), kKey + "VERSION=1.1.0\n" + kKey + "BEGIN\n" + kKey + "PDLTYPE=PDL[QMPL]:VERSION[1.0.0]\n" + kKey +
                          "JOBTYPE=PRINT\n" + kKey + "STOREDJOBTYPE=IMMEDIATE\n" + kKey + "JOBCOPIES=1\n" + kKey +
                          "PAGECOPIES=1\n" + kKey + "DUPLEXTYPE=SIMPLEX\n" + kKey + "NUP=1\n" + kKey + "POSTER=1\n" +
                          kKey + "BOOKLETTYPE=TYPE[NOBOOKLET]\n" + kKey + "PAGEORDER=1TON\n" + kKey +
                          "SLIPSHEET=NOSLIPSHEET\n" + kKey + "TONERSAVE=OFF\n" + kKey + "PHYSICALPAGES=3\n" + kKey +
                          "LOGICALPAGES=3\n" + kKey + "ESTIMATEDSHEETS=3\n" + kKey + "PAGEINFOBEGIN\n" + kKey + page +
                          "COLOR]:COLORS[0" + rest + kKey + page + "MONOCHROME" + rest + kKey + page + "COLOR]:COLORS[0" +
                          rest + kKey +
                          "PAGEINFOEND\n" + kKey + "END\n");
}

TEST_F(JobInfoComment, PageSizesModesAndColours)
{
    // Wider than high, yet listed with the short edge first, as 100.0X148.0. The custom flag of
    // the next call only adds the star.
    paper(1480, 1000);
    add(2, 1);
    pdev_->job.state.page_start_kind = 0;  // a blank side of the sequencer's
    add(2);
    pdev_->job.state.page_start_kind = 2;
    // The fixed mode wins over the page: it is added with colour kind 2 and still listed as
    // MONOCHROME.
    pdev_->job.plan.colour_mode = 1;  // fixed monochrome
    add(2);
    pdev_->job.plan.colour_mode = 0;
    pdev_->job.plan.colour_analysis = 1;
    // The number appears in COLORS only while the analysis is on; the colour page above, added
    // without it, shows 0.
    pdev_->job.state.colour_count = 5;
    add(2);
    ASSERT_EQ(jic_FillJobValues(pdev_), 0);
    const std::string text = pass();
    EXPECT_NE(text.find("PAGEINFO=SIZE[*100.0X148.0]:MODE[COLOR]:COLORS[0]:INTRAY[0]"), std::string::npos) << text;
    EXPECT_NE(text.find("PAGEINFO=SIZE[100.0X148.0]:MODE[EMPTY]:INTRAY"), std::string::npos);
    EXPECT_NE(text.find("PAGEINFO=SIZE[100.0X148.0]:MODE[MONOCHROME]:INTRAY"), std::string::npos);
    EXPECT_NE(text.find("MODE[COLOR]:COLORS[5]:INTRAY[0]"), std::string::npos);
    EXPECT_NE(text.find("PHYSICALPAGES=3\n"), std::string::npos) << "the blank side is no physical page";
}

TEST_F(JobInfoComment, TraysOfTheComment)
{
    const struct {
        SHORT bin;
        const char* tray;
    } rows[] = {{7, "0"},     {272, "1"},   {271, "2"},   {261, "3"},   {262, "4"},
                {260, "5"},   {265, "201"}, {266, "202"}, {267, "203"}, {999, "32768"}};
    for (const auto& row : rows) {
        // The paper sources map to tray codes in no regular way, so each is listed. The unlisted
        // 999 falls to the default 32768.
        pdev_->job.state.page_input_tray = row.bin;
        add();
    }
    const std::string text = pass();
    // The search moves on through the text, so the trays are also checked in the order in which
    // the pages were added.
    std::size_t at = 0;
    for (const auto& row : rows) {
        at = text.find("INTRAY[", at);
        ASSERT_NE(at, std::string::npos);
        EXPECT_EQ(text.substr(at + 7, text.find(']', at) - at - 7), row.tray) << row.bin;
        // Steps past the match; otherwise the next search would find the same entry again.
        ++at;
    }
}

TEST_F(JobInfoComment, JobValuesFromThePlan)
{
    JobPlan& plan = pdev_->job.plan;
    plan.copies = 3;
    // Collated copies are repeated as whole jobs, so 3 goes to JOBCOPIES and PAGECOPIES is 1.
    // Without collation the two values change places, as the second part shows.
    plan.collate = 1;
    plan.reverse_order = 1;
    plan.slip_sheets = 2;
    plan.toner_save = 1;
    plan.job_kind = 3;
    pdev_->job.placement.duplex_kind = 2;
    // Without a booklet the estimate is the sheets times the copies: 4 * 3 = 12.
    pdev_->job.state.physical_sheets = 4;
    ASSERT_EQ(jic_FillJobValues(pdev_), 0);
    std::string text = pass();
    for (const char* line : {"JOBCOPIES=3\n", "PAGECOPIES=1\n", "STOREDJOBTYPE=PERSONALBOX\n", "DUPLEXTYPE=DUPLEX\n",
                             "PAGEORDER=NTO1\n", "SLIPSHEET=COPY\n", "TONERSAVE=ON\n", "ESTIMATEDSHEETS=12\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    EXPECT_EQ(text.find("PHYSICALPAGES"), std::string::npos) << "no page: no page lines";
    EXPECT_EQ(text.find("PAGEINFO"), std::string::npos);

    plan.collate = 0;
    plan.booklet = 1;
    plan.booklet_division = 1;
    plan.division_size = 0;
    // For a booklet the estimate comes from the sides instead: (6 + 3) / 4 is 2 in whole numbers,
    // and 3 copies make 6.
    pdev_->job.state.sheet_sides = 6;
    // The values are a snapshot of the plan, so each change of the plan needs a new fill before
    // the next pass.
    ASSERT_EQ(jic_FillJobValues(pdev_), 0);
    text = pass();
    EXPECT_NE(text.find("JOBCOPIES=1\n" + kKey + "PAGECOPIES=3\n"), std::string::npos);
    EXPECT_NE(text.find("DUPLEXTYPE=TUMBLE\n"), std::string::npos);
    EXPECT_NE(text.find("\n" + kKey + "\n" + kKey + "PAGEORDER"), std::string::npos)
        << "an automatic division without a size leaves the booklet line bare";
    EXPECT_NE(text.find("ESTIMATEDSHEETS=6\n"), std::string::npos) << "3 copies of (6 + 3) / 4 sheets";
    plan.booklet_division = 2;
    plan.division_size = 2;
    ASSERT_EQ(jic_FillJobValues(pdev_), 0);
    EXPECT_NE(pass().find("BOOKLETTYPE=TYPE[MANUALDIVIDE]:THRESHOLD[2]\n"), std::string::npos);

    // When the driver repeats the pages itself, both counts must be 1, or the printer would
    // multiply the copies again.
    plan.driver_collates = 1;
    ASSERT_EQ(jic_FillJobValues(pdev_), 0);
    text = pass();
    EXPECT_NE(text.find("JOBCOPIES=1\n" + kKey + "PAGECOPIES=1\n"), std::string::npos);
}

TEST_F(JobInfoComment, TwoPassesOfSmallPiecesAreTheSameText)
{
    // Every third page from the first is monochrome: indices 0 to 2499 hold 834 multiples of 3.
    for (int i = 0; i < 2500; ++i)  // past the first block of the page list
        add(i % 3 == 0 ? 1 : 2);
    pdev_->job.state.pages_sent = 2500;
    ASSERT_EQ(jic_FillJobValues(pdev_), 0);
    const std::string first = pass();
    // No reset stands between the passes: a completed pass goes back to the start by itself. A
    // block sized by one pass and filled by the next depends on both being equal.
    const std::string second = pass();
    EXPECT_EQ(first, second);
    EXPECT_EQ(count(first, kKey + "PAGEINFO=SIZE"), 2500u);
    EXPECT_EQ(count(first, "MODE[MONOCHROME]"), 834u);
    EXPECT_NE(first.find("PHYSICALPAGES=2500\n"), std::string::npos);
    // The last END line must finish the text: its prefix and four bytes are all that follows.
    // PAGEINFOEND cannot match, because the prefix has to stand right before END.
    EXPECT_EQ(first.rfind(kKey + "END\n"), first.size() - kKey.size() - 4);
}

TEST_F(JobInfoComment, AFormRegistrationKeepsItsFirstPage)
{
    pdev_->job.plan.form_registration = 1;
    add();
    // The second page is accepted with 0 like the first, but gets no entry.
    add();
    ASSERT_EQ(jic_FillJobValues(pdev_), 0);
    const std::string text = pass();
    EXPECT_EQ(count(text, "PAGEINFO=SIZE"), 1u);
    EXPECT_NE(text.find("JOBTYPE=FORMREGISTRATION\n"), std::string::npos);
    EXPECT_NE(text.find("ESTIMATEDSHEETS=0\n"), std::string::npos);
}

TEST_F(JobInfoComment, WithoutABuilder)
{
    // Leaves the device without its builder; each call must then return -1 instead of reaching for
    // it.
    jic_Destroy(pdev_);
    BYTE buffer[jic_BufferSize];
    int more = 0;
    EXPECT_EQ(jic_Write(pdev_, buffer, &more), -1);
    EXPECT_EQ(jic_AddPage(pdev_, 0), -1);
    EXPECT_EQ(jic_FillJobValues(pdev_), -1);
    // A reset makes a new builder, so the refusal below is due to the missing buffer. TearDown
    // destroys this one.
    ASSERT_EQ(jic_Reset(pdev_), 0);
    EXPECT_EQ(jic_Write(pdev_, nullptr, &more), -1);
}

}  // namespace
