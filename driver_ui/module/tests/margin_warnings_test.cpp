// Paper margins that must leave room on their paper, the reset of those that do not, and the
// warning texts a sheet shows after its settings were adjusted.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "driver_core/settings/dm_devmode.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/stored_settings/dm_printer_default.h"
#include "driver_core/stored_settings/pd_settings_block.h"
#include "driver_core/user_store/usr_store.h"
#include "driver_ui/common/margin_checks.h"
#include "driver_ui/common/margin_texts.h"
#include "driver_ui/common/resource_texts.h"
#include "driver_ui/common/setting_warnings.h"
#include "driver_ui/module/tests/services_fixture.h"
#include "platform/ui/window.h"
#include "platform/win32/global_memory.h"
#include "settings_items/item_types.h"

namespace {

using namespace shell_test;

// Portrait or landscape, written through set(). It decides which paper dimension an edited margin
// side is measured against.
constexpr WORD kOrientation = 7;
// Slot n is paper kFirstSlot + n, so slot 1 is 263 and slot 4 is 266. The number 262 in the poster
// settings further down goes through set() and is a setting id there, not a paper.
constexpr WORD kFirstSlot = 262;  // custom paper slot 0

// Keeps a sheet's settings in two byte buffers, with ctx pointing into both. The helpers write to
// the buffers and the checks read them through ctx, so a set() between two checks takes effect
// without rebuilding anything.
class MarginChecks : public ShellServices {
protected:
    void SetUp() override
    {
        ShellServices::SetUp();
        load(printer, context);
    }
    // The printer's settings as a sheet holds them; every custom slot 210 x 297 mm.
    void load(HANDLE on, DddContext* model)
    {
        load_settings(on, model, devmode, settings);
        // Widths take ids 5889 to 5908, lengths 5909 to 5928 and names start at 5929, so the
        // ranges adjoin. A slot number of 20 would write its width to 5909, the length of slot 0.
        for (int slot = 0; slot < 20; ++slot)
            set_slot(slot, 2100, 2970);
        set(1863, 2100);  // the free size
        set(1864, 2970);
        // Built after load_settings has filled the vectors: ctx holds raw pointers, and a vector
        // that grew later would leave them dangling.
        ctx = RuleContext{model, devmode.data(), settings.data()};
    }
    // A failed ASSERT returns from this helper, not from the calling test, which carries on with
    // the failure recorded.
    void set(WORD func_id, LONG value) { ASSERT_TRUE(dm_WriteNumber(func_id, devmode.data(), settings.data(), value)); }
    void set_slot(int slot, LONG width, LONG length)
    {
        set(static_cast<WORD>(5889 + slot), width);
        set(static_cast<WORD>(5909 + slot), length);
        // The visible number is one above the slot: slot 0 is "Slot 1". The expected texts below
        // use this number.
        const std::u16string name = u"Slot " + win32::utf8_to_wide(std::to_string(slot + 1));
        const WCHAR* text = name.c_str();
        // The size is in bytes and counts the terminator: "Slot 1" gives (6 + 1) * 2 = 14. The
        // value is passed as the address of the string pointer, not as the pointer itself.
        ASSERT_EQ(dm_SetValue(static_cast<WORD>(5929 + slot), devmode.data(), settings.data(), 6,
                              static_cast<LONG>((name.size() + 1) * sizeof(WCHAR)), &text),
                  0);
    }
    // Edits one side while the other three stay at 46 tenths of a millimetre. No stored margins
    // are passed, because MARGIN_EDIT is judged from the quad. The answer is 1 for a fit, -1 for
    // none and 0 when the question cannot be answered.
    int edit_margin(int side, LONG value)
    {
        LONG quad[4] = {46, 46, 46, 46};
        quad[side] = value;
        return CheckMarginFit(printer, &ctx, kFirstSlot, side, quad, 0, nullptr, 0, MARGIN_EDIT);
    }
    // Takes ownership: the text is copied before it is freed, so the caller's pointer is dead
    // afterwards. A null text becomes "(none)", which makes a comparison fail readably.
    static std::u16string take(WCHAR* text)
    {
        std::u16string out = text != nullptr ? text : u"(none)";
        GlobalFree(text);
        return out;
    }
    std::vector<BYTE> devmode, settings;
    RuleContext ctx{};
};

TEST_F(MarginChecks, AnEditedMarginMustLeaveRoomOnThePaper)
{
    struct Case {
        LONG orientation;
        int side;
        LONG value;
        int fit;
    };
    // The edited side and the one opposite must add up to strictly less than the paper. Along the
    // length, 46 + 2900 = 2946 is below 2970, while 46 + 2924 = 2970 leaves nothing. In landscape
    // side 0 is held against 2970, so 2054, refused in portrait, now fits.
    const Case cases[] = {
        {DMORIENT_PORTRAIT, 0, 2053, 1},    // 46 + 2053 < 2100
        {DMORIENT_PORTRAIT, 0, 2054, -1},   // 46 + 2054 = 2100 leaves nothing
        {DMORIENT_PORTRAIT, 2, 2054, -1},
        {DMORIENT_PORTRAIT, 1, 2900, 1},    // sides 1 and 3 lie along the length
        {DMORIENT_PORTRAIT, 3, 2924, -1},
        {DMORIENT_LANDSCAPE, 0, 2054, 1},   // landscape: side 0 against the length
        {DMORIENT_LANDSCAPE, 0, 2924, -1},
        {DMORIENT_LANDSCAPE, 1, 2054, -1},  // and side 1 against the width
        {DMORIENT_PORTRAIT, 0, INT_MAX, -1},  // a sum past 32 bits does not wrap into a fit
    };
    for (const Case& c : cases) {
        set(kOrientation, c.orientation);
        EXPECT_EQ(edit_margin(c.side, c.value), c.fit) << c.orientation << " side " << c.side << " " << c.value;
    }
    // Sides 0 and 2 are both INT_MAX. Added in 32 bits they would wrap to -2, which is below 2100
    // and would look like a fit. The side given is 4, one past the quad's last index.
    LONG huge[4] = {INT_MAX, 46, INT_MAX, 46};
    set(kOrientation, DMORIENT_PORTRAIT);
    EXPECT_EQ(CheckMarginFit(printer, &ctx, kFirstSlot, 4, huge, 0, nullptr, 0, MARGIN_EDIT), -1);
    LONG quad[4] = {46, 46, 46, 46};
    // Zero is a third answer, neither fit nor misfit: given for an unknown paper and, in the next
    // check, for a missing context. A caller that tests for nonzero would take -1 for a fit.
    EXPECT_EQ(CheckMarginFit(printer, &ctx, 999, 0, quad, 0, nullptr, 0, MARGIN_EDIT), 0) << "no such paper";
    EXPECT_EQ(CheckMarginFit(printer, nullptr, kFirstSlot, 0, quad, 0, nullptr, 0, MARGIN_EDIT), 0);
}

TEST_F(MarginChecks, AnEditedSizeMustLeaveRoomForTheStoredMargins)
{
    // The printer's margins of slot 0 in the store's order: 10, 20 along the length, 30, 40
    // across the width.
    MarginArray* array = mrg_LoadMarginArray(printer);
    ASSERT_NE(array, nullptr);
    const LONG stored[4] = {10, 20, 30, 40};
    // The store pairs opposite margins as 0 with 1 and 2 with 3, whereas the quad of a margin edit
    // pairs 0 with 2 and 1 with 3. Passing one order where the other is expected mixes width and
    // length.
    ASSERT_EQ(mrg_StoreArrayMargin(array, kFirstSlot, stored), 1);
    struct Case {
        LONG orientation;
        int axis;
        LONG size;
        int fit;
    };
    // The size must exceed the sum of its two margins, so 71 passes against 30 + 40 and 70 does
    // not. Orientation makes no difference here: in landscape a length of 31 still passes against
    // 10 + 20, where the width's sum of 70 would refuse it.
    const Case cases[] = {
        {DMORIENT_PORTRAIT, AXIS_WIDTH, 71, 1},   {DMORIENT_PORTRAIT, AXIS_WIDTH, 70, -1},  // 30 + 40
        {DMORIENT_PORTRAIT, AXIS_LENGTH, 31, 1},  {DMORIENT_PORTRAIT, AXIS_LENGTH, 30, -1},  // 10 + 20
        {DMORIENT_LANDSCAPE, AXIS_WIDTH, 70, -1}, {DMORIENT_LANDSCAPE, AXIS_LENGTH, 30, -1},
        {DMORIENT_LANDSCAPE, AXIS_LENGTH, 31, 1},
    };
    for (const Case& c : cases) {
        set(kOrientation, c.orientation);
        // SIZE_EDIT takes the axis in the argument that holds the side for a margin edit, the new
        // size after it and the margins from the array. The quad is therefore null.
        EXPECT_EQ(CheckMarginFit(printer, &ctx, kFirstSlot, c.axis, nullptr, c.size, array, 0, SIZE_EDIT), c.fit)
            << c.orientation << " axis " << c.axis << " " << c.size;
    }
    mrg_FreeMarginArray(array);
}

TEST_F(MarginChecks, TextsOfTheMarginNote)
{
    // The lambda turns the out-parameter into a return value, so that take() can copy the text and
    // free it. The default margin of 46 tenths is shown as 4.6 mm.
    EXPECT_EQ(take([&] {
                  WCHAR* t = nullptr;
                  DefaultMarginText(GetResourceInstance(), &t);
                  return t;
              }()),
              u"4.6 mm");
    WCHAR* text = nullptr;
    ASSERT_EQ(PaperSizeText(GetResourceInstance(), &ctx, kFirstSlot + 1, &text), 1);
    EXPECT_EQ(take(text), u"Slot 2 (210 x 297mm) paper");
    // Paper 256 is the free size. Its text leaves the dimensions out, although load() has set them
    // to 210 x 297 mm.
    ASSERT_EQ(PaperSizeText(GetResourceInstance(), &ctx, 256, &text), 1);
    EXPECT_EQ(take(text), u"Custom Size paper");
    EXPECT_EQ(PaperSizeText(GetResourceInstance(), &ctx, 9, &text), 0) << "not a user-defined paper";

    WORD papers[kMisfitListSize] = {};
    WCHAR* note = nullptr;
    // The return value reports success, not that there is a text: an empty list gives 1 and a null
    // note. Callers have to test the pointer as well.
    ASSERT_EQ(MarginNoteText(GetResourceInstance(), &ctx, TEXT_GIVEN, papers, &note, FALSE), 1);
    EXPECT_EQ(note, nullptr) << "nothing to say";
    // The list is indexed by candidate place and 0 marks an empty entry. The higher place is
    // filled first to show that the lines follow the index, not the order of writing.
    papers[5] = kFirstSlot + 4;
    papers[2] = kFirstSlot + 1;
    ASSERT_EQ(MarginNoteText(GetResourceInstance(), &ctx, TEXT_GIVEN, papers, &note, FALSE), 1);
    const std::u16string lines = u"Slot 2 (210 x 297mm) paper: 4.6 mm\nSlot 5 (210 x 297mm) paper: 4.6 mm\n";
    EXPECT_EQ(std::u16string(note), lines);
    // With TRUE the new text is appended to the note passed in, so the first note must still be
    // allocated here and is freed once, by the take() below. Text 711 puts its heading before the
    // new lines, while TEXT_GIVEN above added none.
    ASSERT_EQ(MarginNoteText(GetResourceInstance(), &ctx, 711, papers, &note, TRUE), 1);
    EXPECT_EQ(take(note), lines + u"These settings were changed as well:\n" + lines);
}

// Our model with the five custom slots 0 to 4 among its papers, after the free size: the
// user-defined papers in the model's order are 256 and slots 0 to 4.
class MisfitPapers : public MarginChecks {
protected:
    void SetUp() override
    {
        // The base fixture runs first and loads its own printer. The load() at the end then
        // replaces the buffers and ctx with those of the Slots printer.
        MarginChecks::SetUp();
        json base = model_source("dvc_base.json");
        json model = model_source("dvc5200.json");
        for (int slot = 0; slot < 5; ++slot) {
            // Each slot is a copy of the base model's first paper record with another id and name,
            // so everything else in the record is inherited.
            json paper = base["records"]["10"][0];
            paper["id"] = kFirstSlot + slot;
            paper["name"] = {{"text", "Custom slot " + std::to_string(slot + 1)}};
            model["records"]["10"].push_back(paper);
        }
        install_model("slots", base, model, u"Slots");
        slots_printer = open(u"Slots");
        ASSERT_NE(slots_printer, nullptr);
        slots_model = ddd_OpenContext(slots_printer);
        ASSERT_NE(slots_model, nullptr);
        load(slots_printer, slots_model);
        set(kOrientation, DMORIENT_PORTRAIT);
        set(kMarginsPerUser, 0);
    }
    void TearDown() override
    {
        // TearDown also runs after an ASSERT has stopped SetUp halfway, hence the null checks. The
        // context is closed before the printer handle it was opened from.
        if (slots_model != nullptr)
            ddd_CloseContext(slots_model);
        if (slots_printer != nullptr)
            ClosePrinter(slots_printer);
        MarginChecks::TearDown();
    }
    // Returns 1 when the candidate papers fit and -1 when some do not, with those listed in
    // papers. The array parameter is really a pointer, so the caller must supply kMisfitListSize
    // entries.
    int find(WORD papers[kMisfitListSize], int per_user = 0)
    {
        return FindMisfitPapers(slots_printer, devmode.data(), settings.data(), slots_model, per_user, papers);
    }
    HANDLE slots_printer = nullptr;
    DddContext* slots_model = nullptr;
};

TEST_F(MisfitPapers, PapersThatNoLongerFitKeepTheirPlaces)
{
    WORD papers[kMisfitListSize];
    // Filled with nonzero bytes, so that the zeros checked below can only come from the call.
    std::memset(papers, 0xFF, sizeof papers);
    EXPECT_EQ(find(papers), 1);
    for (WORD p : papers)
        EXPECT_EQ(p, 0) << "a cleared list when all fit";

    // The default side margins take 46 + 46 = 92, the whole width, and nothing is left to print
    // on.
    set_slot(1, 92, 2970);  // candidate 2: as narrow as its default side margins
    set_slot(4, 2100, 90);  // candidate 5: shorter than its margins
    EXPECT_EQ(find(papers), -1);
    // Misfits are not packed to the front: entry 2 holds 263, entry 5 holds 266 and the others
    // stay 0. Candidate 0 is paper 256, so slot n sits at place n + 1.
    for (int i = 0; i < kMisfitListSize; ++i)
        EXPECT_EQ(papers[i], i == 2 ? kFirstSlot + 1 : i == 5 ? kFirstSlot + 4 : 0) << i;

    // Reset printer-wide: the default margins are stored for those papers, and FuncID 463 says where.
    set(kMarginsPerUser, 1);
    const RuleContext slots_ctx{slots_model, devmode.data(), settings.data()};
    // The setting was put to 1 just before, so the 0 read back below shows that the reset itself
    // wrote it. It reaches the buffers through the pointers in slots_ctx.
    ASSERT_EQ(ResetPaperMargins(slots_printer, &slots_ctx, 0, papers), 1);
    LONG where = -1;
    ASSERT_TRUE(dm_ReadNumber(kMarginsPerUser, devmode.data(), settings.data(), &where));
    EXPECT_EQ(where, 0);
    MarginArray* array = mrg_LoadMarginArray(slots_printer);
    LONG stored[4] = {};
    EXPECT_EQ(mrg_GetMargin(array, kFirstSlot + 1, stored), 1);
    EXPECT_EQ(stored[0], 46);
    EXPECT_EQ(mrg_GetMargin(array, kFirstSlot + 4, stored), 1);
    // Here -100 is the answer for a paper without stored margins, as against 1 for one that has
    // them.
    EXPECT_EQ(mrg_GetMargin(array, kFirstSlot, stored), -100) << "a paper that fits is left alone";
    mrg_FreeMarginArray(array);

    // A reset whose store fails is a failure.
    spooler::printer_data_fail_write(1);
    // The list still names the two misfits, so there is something to store and the write failure
    // is really met. The fault is switched off again straight afterwards.
    EXPECT_EQ(ResetPaperMargins(slots_printer, &slots_ctx, 0, papers), 0);
    spooler::printer_data_fail_write(0);
}

TEST_F(MisfitPapers, WarningsCarryTheMarginNoteAndTheConflict)
{
    set_slot(1, 92, 2970);
    set_slot(4, 2100, 90);
    const DWORD units[2] = {0, 0};
    // The request points at the settings buffers, so it is reused below after further set() calls.
    // The last three values stand for no page, no title and no kind flags.
    SettingWarningRequest request{GetResourceInstance(), slots_printer, slots_model, devmode.data(), settings.data(),
                                  1, 0, TRUE, 711, units, nullptr, nullptr, 0};
    // The sizes in the note are whole millimetres with the tenths dropped: 92 shows as 9, and so
    // does 90.
    const std::u16string note = u"These settings were changed as well:\nSlot 2 (9 x 297mm) paper: 4.6 mm\n"
                                u"Slot 5 (210 x 9mm) paper: 4.6 mm\n";
    // Without a page the margins are checked only while they are the user's.
    TextPair* pair = nullptr;
    ASSERT_EQ(BuildSettingWarnings(request, &pair), 1);
    EXPECT_EQ(pair, nullptr) << "printer-wide margins: no check, nothing to say";

    set(kMarginsPerUser, 1);
    ASSERT_EQ(BuildSettingWarnings(request, &pair), 1);
    ASSERT_NE(pair, nullptr);
    int status = -1;
    EXPECT_EQ(std::u16string(TextPairGet(pair, 0, &status)), note);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(TextPairGet(pair, 1, &status), nullptr);
    // Index 1 is the empty second text and index 2 is out of range. Both give null, so the status
    // of 1 is what tells a bad index.
    EXPECT_EQ(TextPairGet(pair, 2, &status), nullptr);
    EXPECT_EQ(status, 1);
    // Takes the address of the pointer so that it can clear it. The same variable can then be
    // handed to the next build.
    ASSERT_EQ(FreeTextPair(&pair), 1);
    EXPECT_EQ(pair, nullptr);
    EXPECT_EQ(FreeTextPair(nullptr), 0);

    // The consistency pass adjusts settings (envelopes cannot come from tray 1): the note
    // follows its text.
    set(8, 27);
    set(13, 1);
    request.flags = WARN_VALIDATE;
    ASSERT_EQ(BuildSettingWarnings(request, &pair), 1);
    ASSERT_NE(pair, nullptr);
    const std::u16string first = TextPairGet(pair, 0, &status);
    // Proves that something precedes the note, and guards the subtraction below: with a shorter
    // text it would wrap and substr would throw.
    ASSERT_GT(first.size(), note.size());
    // Calling rfind with position 0 is a prefix test. The adjusted settings and the margin note
    // share this heading, so the prefix, the suffix and the greater size together show two parts.
    EXPECT_EQ(first.rfind(u"These settings were changed as well:\n", 0), 0u) << win32::wide_to_utf8(first);
    EXPECT_EQ(first.substr(first.size() - note.size()), note);
    FreeTextPair(&pair);

    // A poster that does not fit its paper: with only the conflict asked for, it is the first text.
    set_slot(1, 2100, 2970);
    // Both slots get their full size back, so that no margin note can take the first place from
    // the conflict text.
    set_slot(4, 2100, 2970);
    for (const auto& [id, value] : std::vector<std::pair<WORD, LONG>>{
             {321, 1}, {1281, 1}, {296, 0x0202}, {263, 250}, {8, 9}, {262, 267}})
        set(id, value);
    request.flags = WARN_CONFLICT;
    ASSERT_EQ(BuildSettingWarnings(request, &pair), 1);
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(std::u16string(TextPairGet(pair, 0, &status)).rfind(u"The poster does not fit the paper with:\n", 0),
              0u);
    EXPECT_EQ(TextPairGet(pair, 1, &status), nullptr);
    FreeTextPair(&pair);
    // A null pair gives null with status 0, unlike the out-of-range index above, which gave 1.
    EXPECT_EQ(TextPairGet(nullptr, 0, &status), nullptr);
    EXPECT_EQ(status, 0);
}


TEST_F(MisfitPapers, WithAPageTheSheetsHostDecidesWhereAResetGoes)
{
    set_slot(1, 92, 2970);
    const DWORD units[2] = {0, 0};
    HWND top = CreateWindowExW(0, u"STATIC", u"Monthly report - Print", WS_POPUP | WS_CAPTION, 0, 0, 400, 300, nullptr,
                               nullptr, nullptr, nullptr);
    HWND page = CreateWindowExW(0, u"STATIC", u"Layout", WS_CHILD, 0, 0, 300, 200, top, nullptr, nullptr, nullptr);
    ASSERT_NE(page, nullptr);
    WCHAR* key = nullptr;
    // The key is allocated for the caller and released with std::free below, not with GlobalFree
    // as the margin texts are.
    ASSERT_EQ(ddd_GetRegistryKeyName(&slots_model->primary, 0, &key), DDD_OK);
    struct Case {
        DWORD kind_flags;
        bool per_user;  // where the reset goes
    };
    // An application's printing preferences are the user's own; preferences under a title the
    // driver does not know are the printer's.
    const Case cases[] = {{0x21, true}, {0x11, false}};
    // The first case leaves the setting at 1, so it goes back to 0 at the start of each round.
    for (const Case& c : cases) {
        set(kMarginsPerUser, 0);  // printer-wide margins: with a page they are checked all the same
        SettingWarningRequest request{GetResourceInstance(), slots_printer, slots_model, devmode.data(),
                                      settings.data(), 1, 0, TRUE, 711, units, page, u"Slots", c.kind_flags};
        TextPair* pair = nullptr;
        ASSERT_EQ(BuildSettingWarnings(request, &pair), 1) << c.kind_flags;
        ASSERT_NE(pair, nullptr) << c.kind_flags;
        FreeTextPair(&pair);
        LONG where = -1, stored[4] = {};
        ASSERT_TRUE(dm_ReadNumber(kMarginsPerUser, devmode.data(), settings.data(), &where));
        EXPECT_EQ(where, c.per_user ? 1 : 0) << c.kind_flags;
        // Both stores are read in each case: the user's must hold the margins exactly when the
        // printer's answers -100. A reset that wrote to both, or to the wrong one, would fail.
        EXPECT_EQ(mrg_ReadUserMargin(slots_printer, slots_model, key, kFirstSlot + 1, stored) == 1, c.per_user)
            << c.kind_flags;
        MarginArray* array = mrg_LoadMarginArray(slots_printer);
        EXPECT_EQ(mrg_GetMargin(array, kFirstSlot + 1, stored), c.per_user ? -100 : 1) << c.kind_flags;
        mrg_FreeMarginArray(array);
        // Clears what this round stored. The second case expects no user margin for the paper and
        // would otherwise find the one left by the first.
        mrg_ResetMargins(slots_printer, slots_model, 1, key);
    }
    std::free(key);
    // The child goes first, because destroying the top window also destroys its children and would
    // leave page a dead handle.
    DestroyWindow(page);
    DestroyWindow(top);
}

}  // namespace
