// Paper frames of a PDEV on our printer's model data: the rules of frame A in turn, model
// papers by size, no margins, landscape, the custom paper's margins and the form database,
// and frame B from the output paper, frame A or the default paper.
#include <string>

#include "driver_core/base/runtime_locale.h"
#include "driver_core/model/ddd_locale.h"
#include "platform/win32/devmode.h"
#include "render/base/module_helpers.h"
#include "render/base/units.h"
#include "render/frontend/paper_frames.h"
#include "render/setting_ids.h"
#include "render/tests/render_core_fixture.h"

namespace {

using render_test::OnOurPrinter;

// A frame's geometry in tenths of a millimetre, as the model data gives papers and margins.
struct Tenths {
    LONG width, height, left, top, right, bottom;  // margins, not edges
};

// Right and bottom are subtracted in units first and converted afterwards, so each margin is
// rounded once: 3047 units are 41.99 tenths and give 42.
Tenths tenths_of(const PaperFrame& f)
{
    return Tenths{UnitsToTenths(f.width), UnitsToTenths(f.height), UnitsToTenths(f.left), UnitsToTenths(f.top),
                  UnitsToTenths(f.width - f.right), UnitsToTenths(f.height - f.bottom)};
}

// The checks do not stop at the first difference, so one run shows the whole geometry that is
// wrong; what names the case, as several cases pass through here.
void expect_tenths(const PaperFrame& f, const Tenths& want, const std::string& what)
{
    const Tenths got = tenths_of(f);
    EXPECT_EQ(got.width, want.width) << what;
    EXPECT_EQ(got.height, want.height) << what;
    EXPECT_EQ(got.left, want.left) << what << ": left margin";
    EXPECT_EQ(got.top, want.top) << what << ": top margin";
    EXPECT_EQ(got.right, want.right) << what << ": right margin";
    EXPECT_EQ(got.bottom, want.bottom) << what << ": bottom margin";
}

// The model's fixed papers used here have the same margin of 4.2 mm on each side.
constexpr Tenths kA4{2100, 2970, 42, 42, 42, 42};
constexpr Tenths kLetter{2159, 2794, 42, 42, 42, 42};
constexpr Tenths kA5{1480, 2100, 42, 42, 42, 42};

class Frames : public OnOurPrinter {
protected:
    void SetUp() override
    {
        OnOurPrinter::SetUp();
        rt_InstallLocaleServices();
        // Tests that fall back to the default paper depend on this region; under region 1 the same
        // request gives Letter.
        rt_SetPaperRegion(2);  // the metric region: the model's default paper is A4
        pdev_->trailer.trailerSize = sizeof(DcDevmodeTrailer);
    }
    void TearDown() override
    {
        // The region is set outside the PDEV, so it is reset here to keep it from reaching the
        // next test.
        rt_ResetLocaleCache();
        OnOurPrinter::TearDown();
    }
    // Writes each value on every call, so nothing is left over from an earlier request; fields
    // alone says which of them count. The paper numbers are the DMPAPER values: 1 is Letter, 9 A4
    // and 11 A5.
    void ask(DWORD fields, const std::u16string& form = u"", SHORT width = 0, SHORT length = 0, SHORT paper = 9)
    {
        set(FUNC_DM_FIELDS, static_cast<LONG>(fields));
        set_text(FUNC_DM_FORM_NAME, form);
        set(FUNC_DM_PAPER_WIDTH, width);
        set(FUNC_DM_PAPER_LENGTH, length);
        set(FUNC_DM_PAPER_SIZE, paper);
    }
    // Frees each frame's paper record before the frames are filled again, since a frame owns its
    // record. A result of 1 is success.
    int resolve()
    {
        // A second resolution starts from fresh frames, as every PDEV does.
        for (PaperFrame* f : {&pdev_->frame_a, &pdev_->frame_b})
            if (f->paper)
                ddd_FreeRecordByKind(&f->paper, 10);
        return pf_ResolveFrames(pdev_);
    }
    std::u16string name_a() const { return pdev_->frame_a.form_name; }
    std::u16string name_b() const { return pdev_->frame_b.form_name; }
};

TEST_F(Frames, AFormTheSpoolerDoesNotKnowFallsThroughEachRuleInTurn)
{
    // The cases carry values that would lead elsewhere if the wrong rule won. The first has paper
    // size 1, Letter, beside the name A4. The second's 2165 by 2790 is 6 and 4 tenths off Letter,
    // with paper size 9 unused. The last holds paper size 11, but without DM_PAPERSIZE it is not
    // read and the default A4 serves.
    const struct {
        const char* what;
        DWORD fields;
        const char16_t* form;
        SHORT width, length, paper;
        const char16_t* name;
        Tenths geometry;
    } cases[] = {
        {"a known form", DM_FORMNAME, u"A4", 0, 0, 1, u"A4", kA4},
        {"an explicit size next", DM_FORMNAME | DM_PAPERWIDTH | DM_PAPERLENGTH, u"No Such Form", 2165, 2790, 9,
         u"Letter", kLetter},
        {"then dmPaperSize", DM_FORMNAME | DM_PAPERSIZE, u"No Such Form", 0, 0, 11, u"A5", kA5},
        {"then the default paper", DM_FORMNAME, u"No Such Form", 0, 0, 11, u"A4", kA4},
    };
    for (const auto& c : cases) {
        ask(c.fields, c.form, c.width, c.length, c.paper);
        ASSERT_EQ(resolve(), 1) << c.what;
        EXPECT_EQ(name_a(), c.name) << c.what;
        expect_tenths(pdev_->frame_a, c.geometry, c.what);
        EXPECT_NE(pdev_->frame_a.paper, nullptr) << c.what << ": made from a model paper";
        EXPECT_EQ(pdev_->frame_a.landscape, 0) << c.what;
    }
}

TEST_F(Frames, ASizeWithinAMillimetreOfAFixedPaperTakesThatPaper)
{
    // Both sides are 5 tenths off A4, one over and one under, and the frame takes the paper's
    // exact size, not the one asked for.
    ask(DM_PAPERWIDTH | DM_PAPERLENGTH, u"", 2105, 2965);
    ASSERT_EQ(resolve(), 1);
    EXPECT_EQ(name_a(), u"A4");
    expect_tenths(pdev_->frame_a, kA4, "A4 within a millimetre");
    // The frame in units, as the surface and GDIINFO take it.
    EXPECT_EQ(pdev_->frame_a.width, 152390);
    // Tenths become units by 18432 / 254 with the fraction dropped: 2970 gives 215523.8 and so
    // 215523, and a margin of 42 gives 3047.8 and so 3047.
    EXPECT_EQ(pdev_->frame_a.height, 215523);
    EXPECT_EQ(pdev_->frame_a.left, 3047);
    EXPECT_EQ(pdev_->frame_a.right, 152390 - 3047);
}

TEST_F(Frames, NoMarginsMakesTheWholePaperImageable)
{
    set(FUNC_NO_MARGINS, 1);
    ask(DM_PAPERSIZE);
    ASSERT_EQ(resolve(), 1);
    expect_tenths(pdev_->frame_a, Tenths{2100, 2970, 0, 0, 0, 0}, "A4 without margins");
}

TEST_F(Frames, LandscapeTurnsFrameAOnlyWithItsField)
{
    ask(DM_PAPERSIZE | DM_ORIENTATION);
    set(FUNC_DM_ORIENTATION, DMORIENT_LANDSCAPE);
    ASSERT_EQ(resolve(), 1);
    const PaperFrame& a = pdev_->frame_a;
    EXPECT_EQ(a.landscape, 1);
    // The sides change places, and the right and bottom edges are measured from the turned sides.
    EXPECT_EQ(a.width, 215523);
    EXPECT_EQ(a.height, 152390);
    EXPECT_EQ(a.left, 3047);
    EXPECT_EQ(a.top, 3047);
    EXPECT_EQ(a.right, 215523 - 3047);
    EXPECT_EQ(a.bottom, 152390 - 3047);
    EXPECT_EQ(pdev_->frame_b.landscape, 0) << "the printed paper is not turned";

    // The orientation setting still says landscape from the request above; only its field bit is
    // gone.
    ask(DM_PAPERSIZE);
    ASSERT_EQ(resolve(), 1);
    EXPECT_EQ(pdev_->frame_a.landscape, 0) << "without DM_ORIENTATION the orientation is not read";
    EXPECT_EQ(pdev_->frame_a.width, 152390);
}

TEST_F(Frames, APaperOfNoModelSizeTakesTheCustomPapersMargins)
{
    // For 1500 the remainder by 8 is 4, so the top margin is 46; 1000 leaves none. A width of 2975
    // is 5 tenths too wide, split into 3 on the left and 2 on the right, and its remainder of 7
    // also goes right: 42 + 2 + 7 = 51. The height of 4600 is 28 too long, split evenly, and has
    // no remainder.
    const struct {
        const char* what;
        SHORT width, length;
        Tenths geometry;
    } cases[] = {
        // The model aligns to 8 tenths: the right and top margins take the remainders.
        {"within the printable range", 1000, 1500, {1000, 1500, 42, 42 + 1500 % 8, 42, 42}},
        // Beyond the largest printable size the margins grow, left and bottom taking the odd tenth.
        {"beyond it", 2975, 4600, {2975, 4600, 42 + 3, 42 + 14, 42 + 2 + 2975 % 8, 42 + 14}},
    };
    for (const auto& c : cases) {
        ask(DM_PAPERWIDTH | DM_PAPERLENGTH, u"", c.width, c.length);
        ASSERT_EQ(resolve(), 1) << c.what;
        EXPECT_EQ(name_a(), u"") << c.what;
        // No fixed paper matched, so the frame has neither a name nor a record, and users of the
        // frame must expect null here.
        EXPECT_EQ(pdev_->frame_a.paper, nullptr) << c.what;
        expect_tenths(pdev_->frame_a, c.geometry, c.what);
    }
}

TEST_F(Frames, TheFormDatabaseGivesAUsersFormItsOwnImageableArea)
{
    // The area's top and bottom come the wrong way round; the frame puts the smaller on top.
    add_form(u"Banner", SIZEL{120000, 180000}, RECTL{5000, 170000, 115000, 10000});
    // The form's values are thousandths of a millimetre: 120000 is 1200 tenths. The right margin
    // is 120000 - 115000, or 50 tenths, and with the area's ends exchanged the top is 10000 and
    // the bottom 180000 - 170000, 100 tenths each.
    pdev_->trailer.formDb = 1;
    ask(DM_PAPERWIDTH | DM_PAPERLENGTH, u"", 1200, 1800);
    ASSERT_EQ(resolve(), 1);
    EXPECT_EQ(name_a(), u"Banner");
    expect_tenths(pdev_->frame_a, Tenths{1200, 1800, 50, 100, 50, 100}, "the Banner form");
    // The form stays in the spooler and the request is the same, so the lost name is due to this
    // switch alone.
    pdev_->trailer.formDb = 0;
    ASSERT_EQ(resolve(), 1);
    EXPECT_EQ(name_a(), u"") << "without the form database the custom paper serves";
}

TEST_F(Frames, FrameBFollowsTheOutputPaperFrameAOrTheDefault)
{
    ask(DM_PAPERSIZE, u"", 0, 0, 11);
    set(FUNC_OUTPUT_PAPER, kOutputPaperOfDocument);
    ASSERT_EQ(resolve(), 1);
    EXPECT_EQ(name_b(), u"A5") << "the document's paper";
    expect_tenths(pdev_->frame_b, kA5, "frame B as frame A");
    EXPECT_EQ(pdev_->frame_b.default_paper, 0);
    EXPECT_NE(pdev_->frame_b.paper, nullptr);
    // Each record is freed through its own frame, so a shared one would be freed twice.
    EXPECT_NE(pdev_->frame_b.paper, pdev_->frame_a.paper) << "each frame holds a record of its own";

    set(FUNC_OUTPUT_PAPER, 1);
    ASSERT_EQ(resolve(), 1);
    EXPECT_EQ(name_b(), u"Letter") << "an output paper of its own";
    expect_tenths(pdev_->frame_b, kLetter, "the Letter output paper");
    // The output paper changes frame B only.
    EXPECT_EQ(name_a(), u"A5");

    ask(DM_PAPERWIDTH | DM_PAPERLENGTH, u"", 1000, 1500);
    set(FUNC_OUTPUT_PAPER, kOutputPaperOfDocument);
    ASSERT_EQ(resolve(), 1);
    EXPECT_EQ(name_b(), u"A4") << "no model paper takes a custom frame A: the default paper";
    // This flag tells a fallback from a paper that was chosen; it was 0 when frame B followed the
    // document.
    EXPECT_EQ(pdev_->frame_b.default_paper, 1);
}

TEST_F(Frames, TheDefaultPaperFollowsThePaperRegion)
{
    // No field is set, so the paper size 9 that ask writes is not read, and Letter can come only
    // from the region.
    ask(0);
    rt_SetPaperRegion(1);
    ASSERT_EQ(resolve(), 1);
    EXPECT_EQ(name_a(), u"Letter");
    rt_SetPaperRegion(2);
    ASSERT_EQ(resolve(), 1);
    EXPECT_EQ(name_a(), u"A4");
    DddRecord* paper = pf_DefaultPaper(pdev_);
    ASSERT_NE(paper, nullptr);
    PaperFrame frame{};
    ASSERT_EQ(pf_FrameFromPaper(paper, &frame, 1), 1);
    expect_tenths(frame, Tenths{2100, 2970, 0, 0, 0, 0}, "the default paper alone, without margins");
    // The frame keeps the very record it was given, so the record is freed once, through the
    // frame.
    EXPECT_EQ(frame.paper, paper);
    ddd_FreeRecordByKind(&frame.paper, 10);
}

}  // namespace
