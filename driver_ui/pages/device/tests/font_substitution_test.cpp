// The font substitution table as the scripted user edits it from our printer's device tab: the
// faces matched to the stored table, the double click that cycles a face's printer font, the
// combo, the defaults, and OK that writes the table or says that it could not.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "driver_core/printer_data/pd_blob.h"
#include "driver_core/printer_data/pd_fonts_forms.h"
#include "driver_ui/pages/device/tests/device_fixture.h"
#include "driver_ui/pages/font_substitution/font_substitution.h"
#include "platform/gdi/gdi_fonts.h"
#include "platform/spooler/printer_data.h"
#include "platform/ui/ui_script.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Edits a printer's stored font table through the real dialog and compares what the list showed
// with what is stored afterwards. The fixture fixes the installed faces, writes and reads the
// table through the driver's own functions, and opens the editor from the device tab with the
// steps queued beforehand. Printer font names come from the model, so tests ask printer_fonts
// first and stop when there are too few. List lines are captured while the dialog is open, stored
// pairs after it has closed.
constexpr int kFontSubstitutionTemplate = 513;

// A table of (face, printer font) pairs as stored.
std::vector<WCHAR> table_of(const std::vector<std::pair<std::u16string, std::u16string>>& pairs)
{
    std::vector<WCHAR> list;
    for (const auto& [face, font] : pairs) {
        list.insert(list.end(), face.begin(), face.end());
        list.push_back(0);
        list.insert(list.end(), font.begin(), font.end());
        list.push_back(0);
    }
    // Each string ends with a zero and the list with one more, so the pair (A, B) is stored as A 0
    // B 0 0. Without pairs this zero is the whole list.
    list.push_back(0);
    return list;
}

// Returns the strings flat, face and font in turn, so pair n stands at 2n and 2n + 1. A null list
// and an empty one both give an empty vector, and an empty string inside the list would end the
// reading there.
std::vector<std::u16string> pairs_of(const WCHAR* list)
{
    std::vector<std::u16string> out;
    for (const WCHAR* p = list; p != nullptr && *p != 0; p += std::char_traits<WCHAR>::length(p) + 1)
        out.emplace_back(p);
    return out;
}

// Keeps the installed faces and the user's rights under the tests' control, and puts both back
// afterwards because they are set outside the fixture object.
class FontSubstitution : public device_test::DeviceFixture {
protected:
    void SetUp() override
    {
        DeviceFixture::SetUp();
        // Symbol has a 0 that the others lack and must not be listed. That leaves the line numbers
        // the tests rely on: 0 Arial, 1 Courier New, 2 Times New Roman.
        gdi::set_installed_fonts({{u"Arial", u"Regular", u"Arial"},
                                  {u"Courier New", u"Regular", u"Courier New"},
                                  {u"Symbol", u"Regular", u"Symbol", 0},
                                  {u"Times New Roman", u"Regular", u"Times New Roman"}});
    }
    void TearDown() override
    {
        // Repeated here for a test that ends early, which would otherwise leave its restricted
        // user to the next one.
        spooler::set_user_is_administrator(true);
        gdi::use_system_fonts();
        DeviceFixture::TearDown();
    }
    void store(const std::vector<std::pair<std::u16string, std::u16string>>& pairs)
    {
        const std::vector<WCHAR> list = table_of(pairs);
        // A failed assertion returns from store alone and the calling test goes on, so its later
        // comparisons can fail as a consequence.
        ASSERT_TRUE(WriteFontSubTable(printer, list.data()));
    }
    std::vector<std::u16string> stored()
    {
        WCHAR* list = ReadFontSubTableBlob(printer);
        // The strings are copied out before the block is freed; the caller gets no pointer into
        // it.
        std::vector<std::u16string> out = pairs_of(list);
        std::free(list);
        return out;
    }
    // The model's printer fonts, as the combo lists them after its first entry.
    std::vector<std::u16string> printer_fonts()
    {
        FontSubstitutionState* made = nullptr;
        // Not an ASSERT, because that needs a function returning void. The loop below therefore
        // checks the pointer itself.
        EXPECT_TRUE(CreateFontSubstitutionState(printer, context, &made));
        std::vector<std::u16string> fonts;
        // Fonts count from 1, since index 0 means that the face has no printer font.
        for (int i = 1; made != nullptr && i <= PrinterFontCount(made); ++i)
            fonts.emplace_back(PrinterFontName(made, i));
        // The free function takes the state through a sheet, so an otherwise zeroed one carries
        // the pointer to it.
        SheetState holder{};
        holder.font_substitution = made;
        FreeFontSubstitutionState(&holder);
        return fonts;
    }
    // The editor opened from the tab's button; `steps` run in it before `last` closes it.
    template <typename Steps>
    std::vector<std::string> edit(Steps steps, int last = kSubstitutionOk)
    {
        open_device_tab();
        ui::Script user;
        ui::ScriptWindow& window = user.expect_dialog(kFontSubstitutionTemplate);
        steps(window);
        // Queued after the caller's steps, so these need not close the dialog themselves. Nothing
        // runs until press opens it.
        window.click(last);
        press(kFontSubstitutionButton);
        return user.faults();
    }
};

TEST_F(FontSubstitution, TheFacesAreMatchedToTheStoredTableAndTheDoubleClickCyclesTheirFont)
{
    const std::vector<std::u16string> fonts = printer_fonts();
    ASSERT_GE(fonts.size(), 2u) << "our model's printer fonts";
    // Unknown Face is not installed and gets no line in the list, yet its pair must still be in
    // the table after OK.
    store({{u"Courier New", fonts[0]}, {u"Unknown Face", fonts[1]}});
    std::vector<std::u16string> lines, cycled;
    int selected = -1;
    auto faults = edit([&](ui::ScriptWindow& window) {
        window.read_entries(kSubstitutionList, &lines, &selected);
        // Arial, the first line, through every printer font and back to none.
        for (std::size_t i = 0; i <= fonts.size(); ++i) {
            // One click more than there are fonts: with two fonts the line shows fonts[0], then
            // fonts[1], then "Send as TrueType" again.
            window.double_click(kSubstitutionList, 0).run([&](HWND dialog) {
                // LB_GETTEXT is given no buffer size, so the buffer must have room for the longest
                // line, face and font together.
                WCHAR text[128] = {};
                SendDlgItemMessageW(dialog, kSubstitutionList, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(text));
                cycled.emplace_back(text);
                return std::string();
            });
        }
    });
    EXPECT_THAT(faults, IsEmpty());
    ASSERT_EQ(lines.size(), 3u) << "the TrueType faces only";
    EXPECT_EQ(lines[0], u"Arial\tSend as TrueType");
    EXPECT_EQ(lines[1], u"Courier New\t" + fonts[0]);
    EXPECT_EQ(lines[2], u"Times New Roman\tSend as TrueType");
    EXPECT_EQ(selected, 0);
    ASSERT_EQ(cycled.size(), fonts.size() + 1);
    for (std::size_t i = 0; i < fonts.size(); ++i)
        EXPECT_EQ(cycled[i], u"Arial\t" + fonts[i]);
    EXPECT_EQ(cycled.back(), u"Arial\tSend as TrueType");
    // Index 0 took Arial's pair out again; the other pairs stay as they were.
    EXPECT_THAT(stored(), ElementsAre(u"Courier New", fonts[0], u"Unknown Face", fonts[1]));
}

TEST_F(FontSubstitution, OkWritesTheTableInPiecesWithItsSize)
{
    const std::vector<std::u16string> fonts = printer_fonts();
    ASSERT_FALSE(fonts.empty());
    // Enough pairs that the table takes more than one piece.
    std::vector<std::pair<std::u16string, std::u16string>> many;
    // The two letters keep the 40 faces distinct: i 0 ends in "Aa", 25 in "Za" and 26 in "Ab".
    for (int i = 0; i < 40; ++i)
        many.emplace_back(u"Stored Face Number " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) +
                              std::u16string(1, static_cast<char16_t>(u'a' + i / 26)),
                          fonts[0]);
    store(many);
    auto faults = edit([&](ui::ScriptWindow& window) { window.double_click(kSubstitutionList, 2); });
    EXPECT_THAT(faults, IsEmpty());
    const std::vector<std::u16string> pairs = stored();
    // The 40 stored pairs and the new one make 41 pairs, or 82 strings. The new pair is added at
    // the end, at 80 and 81.
    ASSERT_EQ(pairs.size(), 82u);
    EXPECT_EQ(pairs[80], u"Times New Roman");
    EXPECT_EQ(pairs[81], fonts[0]);
    DWORD size = 0, type = 0, needed = 0;
    ASSERT_EQ(GetPrinterDataW(printer, const_cast<WCHAR*>(u"FontSubTableSize"), &type,
                              reinterpret_cast<BYTE*>(&size), sizeof size, &needed),
              ERROR_SUCCESS);
    EXPECT_GT(size, 768u);
    BYTE piece[768] = {};
    // GetPrinterDataW fails with ERROR_MORE_DATA when the buffer is too small, so success also
    // shows that neither piece is larger than 768 bytes.
    for (const char16_t* name : {u"FontSubTable1", u"FontSubTable2"})
        EXPECT_EQ(GetPrinterDataW(printer, const_cast<WCHAR*>(name), &type, piece, sizeof piece, &needed),
                  ERROR_SUCCESS)
            << win32::wide_to_utf8(name);
}

TEST_F(FontSubstitution, TheComboChoosesTheFontAndCancelKeepsTheStoredTable)
{
    const std::vector<std::u16string> fonts = printer_fonts();
    ASSERT_FALSE(fonts.empty());
    store({{u"Courier New", fonts[0]}});
    std::u16string line;
    auto faults = edit(
        [&](ui::ScriptWindow& window) {
            window.choose_index(kSubstitutionList, 2).choose(kPrinterFontCombo, fonts[0]).run([&](HWND dialog) {
                WCHAR text[128] = {};
                SendDlgItemMessageW(dialog, kSubstitutionList, LB_GETTEXT, 2, reinterpret_cast<LPARAM>(text));
                line = text;
                return std::string();
            });
        },
        kSubstitutionCancel);
    EXPECT_THAT(faults, IsEmpty());
    // The line changes at once while the stored table does not: choices stay in the editor's state
    // until OK writes them.
    EXPECT_EQ(line, u"Times New Roman\t" + fonts[0]);
    EXPECT_THAT(stored(), ElementsAre(u"Courier New", fonts[0]));
    EXPECT_EQ(state->font_substitution, nullptr) << "freed with the editor";
}

TEST_F(FontSubstitution, EscClosesTheEditorWithoutWritingAndFreesItsState)
{
    const std::vector<std::u16string> fonts = printer_fonts();
    ASSERT_FALSE(fonts.empty());
    store({{u"Courier New", fonts[0]}});
    open_device_tab();
    ui::Script user;
    // Leaves through the dialog's cancel path and not through a click on its Cancel button, and
    // the state has to be freed on this way out too.
    user.expect_dialog(kFontSubstitutionTemplate).double_click(kSubstitutionList, 0).cancel();
    press(kFontSubstitutionButton);
    EXPECT_THAT(user.faults(), IsEmpty());
    EXPECT_THAT(stored(), ElementsAre(u"Courier New", fonts[0]));
    EXPECT_EQ(state->font_substitution, nullptr);
}

TEST_F(FontSubstitution, WithoutAStoredTableTheEditorOpensOnTheModelsAndDefaultsBringItBack)
{
    WCHAR* model_table = ddd_BuildStringList(context);
    const std::vector<std::u16string> defaults = pairs_of(model_table);
    std::free(model_table);
    ASSERT_FALSE(defaults.empty()) << "our model's table";
    // With a stored table the editor would not open on the model's, and the comparison at the end
    // would prove nothing.
    ASSERT_EQ(stored(), std::vector<std::u16string>{}) << "a fresh printer has none";
    const std::vector<std::u16string> fonts = printer_fonts();
    ASSERT_FALSE(fonts.empty());
    auto faults = edit([&](ui::ScriptWindow& window) {
        // Arial is changed first so that the defaults have something to discard; the OK that
        // edit() adds then writes the result.
        window.double_click(kSubstitutionList, 0).click(kSubstitutionDefaults);
    });
    EXPECT_THAT(faults, IsEmpty());
    EXPECT_EQ(stored(), defaults) << "Arial's change went with the defaults";
}

TEST_F(FontSubstitution, ATableThatCannotBeWrittenIsSaidSoAndTheEditorStaysOpen)
{
    // A user who may not change the printer.
    spooler::set_user_is_administrator(false);
    std::u16string message;
    open_device_tab();
    ui::Script user;
    // The failed write leaves the editor open, so the script needs a second click to close it. The
    // message box comes up between the two clicks.
    user.expect_dialog(kFontSubstitutionTemplate)
        .double_click(kSubstitutionList, 0)
        .click(kSubstitutionOk)
        .click(kSubstitutionCancel);
    user.expect_caption(u"Printer Settings").read(ui::kMessageBoxTextId, &message).ok();
    press(kFontSubstitutionButton);
    EXPECT_THAT(user.faults(), IsEmpty());
    EXPECT_EQ(message, u"The font substitution table could not be saved.");
    // The rights come back before the table is read, so the empty result tells of the write and
    // not of the restricted user.
    spooler::set_user_is_administrator(true);
    EXPECT_EQ(stored(), std::vector<std::u16string>{});
}

// Index 0 is none and 1 to count are the fonts, so with three fonts 2 goes to 3 and 3 to 0. No
// fonts at all, or an index past the count such as 5 of 3, also gives 0.
TEST(FontIndexes, TheNextIndexWrapsToNoneAfterTheLastFont)
{
    const struct {
        int index, count, next;
    } cases[] = {{0, 3, 1}, {2, 3, 3}, {3, 3, 0}, {0, 0, 0}, {5, 3, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(NextFontIndex(c.index, c.count), c.next) << c.index << " of " << c.count;
}

}  // namespace
