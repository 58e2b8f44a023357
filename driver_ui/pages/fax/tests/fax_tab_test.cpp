// The fax tab on a fax model of our printer: the phone-book and defaults buttons by their
// settings, and the phone book: its folder kept in the key's default value, the library called
// with the tab and the key, nothing called for a folder too long, a message for a missing
// library.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "driver_ui/pages/fax/fax_tab.h"
#include "driver_ui/pages/layout/tests/layout_fixture.h"
#include "driver_ui/sheet/setting_states.h"
#include "driver_ui/sheet/sheet_framework.h"
#include "outside/phonebook/phonebook.h"
#include "platform/ui/draw_png.h"
#include "platform/ui/ui_script.h"
#include "platform/win32/module.h"
#include "platform/win32/registry.h"
#include "platform/win32/state_dir.h"
#include "platform/win32/system_info.h"
#include "platform/win32/wide_string.h"

namespace {

using layout_test::LayoutFixture;
using json = ddd_writer::json;

constexpr WORD FUNC_JOB_TYPE = 334;
const char16_t kDocuments[] = u"c:\\Users\\Public\\Documents";

// The settings of the fax tab, with options of their own, on a class-4 model of our printer.
void make_fax_model(json& model)
{
    model["info"]["23"] = 3;
    json& settings = model["records"]["4"];
    json& options = model["records"]["14"];
    // Option ids run on through all the settings, because the lambda holds the counter by
    // reference. Resolution gets 5900 to 5903, Speed 5904 to 5906 and Cover Note 5907 and 5908, so
    // no two options share an id.
    WORD next_option = 5900;
    // A check box's list has its ticked option (1) first; it starts unticked.
    auto add_setting = [&](WORD func_id, const char* name, int count, bool check = false) {
        json items = json::array();
        for (int n = 0; n < count; ++n) {
            // A check box counts downwards: with two options, n = 0 gives value 1 and n = 1 gives
            // value 0. Other settings take n itself as the value.
            const int value = check ? count - 1 - n : n;
            options.push_back({{"id", next_option}, {"name", std::string(name) + " " + std::to_string(value)},
                               {"target_kind", 0}, {"target", 0}, {"size_range", 0}, {"rules7", json::array()},
                               {"rules8", json::array()}, {"value", {{"type", 3}, {"value", value}}}, {"icon", 0}});
            // The counter moves on only here, after the option record has used the same id, so the
            // setting's item list and the option records agree.
            items.push_back(next_option++);
        }
        // The default is a position counted from 1, not a value. A check box takes 2, its second
        // item with value 0, and the others take 1, their first item, which also has value 0.
        settings.push_back({{"id", func_id}, {"name", name}, {"value_type", 3}, {"default", check ? 2 : 1}, {"size_range", 0},
                            {"items", items}, {"rules7", json::array()}, {"rules8", json::array()}, {"icon", 0},
                            {"text2", nullptr}});
    };
    add_setting(1803, "Fax Resolution", 4);
    add_setting(1860, "Fax Speed", 3);
    add_setting(1859, "Fax Cover Note", 2, true);
}

// The fixture puts the fax model under every test and gives access to what a press of the
// phone-book button leaves behind: the library's call records, the registry value and the folders
// on the state directory's drive C.
class FaxTab : public LayoutFixture {
protected:
    void SetUp() override
    {
        LayoutFixture::SetUp();
        // A fatal failure in the base set-up only leaves that function, so it has to be asked for
        // here. Otherwise the model would be changed on a fixture that was never finished.
        if (HasFatalFailure())
            return;
        use_model("fax", make_fax_model);
        win32::set_folder_path(CSIDL_COMMON_DOCUMENTS, kDocuments);
    }
    void TearDown() override
    {
        // One test points this folder at long names, so it is put back before the next test can
        // see it.
        win32::set_folder_path(CSIDL_COMMON_DOCUMENTS, kDocuments);
        LayoutFixture::TearDown();
    }
    // This is the same folder that calls() names as C:\driver when it loads the library.
    std::filesystem::path driver_directory() const { return std::filesystem::path(state_) / "drives/c/driver"; }
    void install_phone_book()
    {
        // Without the overwrite option, copy_file would throw if a library were already there
        // under that name.
        std::filesystem::copy_file(PHONEBOOK_LIBRARY_FILE, driver_directory() / "dvphone.dll",
                                   std::filesystem::copy_options::overwrite_existing);
    }
    // The library's records of its calls since the last take.
    std::vector<PhonebookCall> calls()
    {
        // The library is loaded here only to reach its own record-keeping entry. A missing library
        // or entry gives an empty list, just like a library that was not called, so a test that
        // expects no call needs a neighbouring case that expects one.
        std::vector<PhonebookCall> taken;
        HMODULE library = LoadLibraryW(u"C:\\driver\\dvphone.dll");
        if (library == nullptr)
            return taken;
        if (auto take = win32::proc_as<PhonebookTakeCalls>(GetProcAddress(library, "phonebook_TakeCalls")))
            take(&taken);
        FreeLibrary(library);
        return taken;
    }
    std::u16string key_name()
    {
        // The key's path is read from the same resource string by its id, so the tests need no
        // copy of it. The text stays empty if the string is missing.
        WCHAR text[261] = {};
        LoadStringW(GetResourceInstance(), kPhoneBookKeyString, text, 261);
        return text;
    }
    // A missing key or value comes back as a text in parentheses, so a failed comparison prints
    // what was absent.
    std::u16string default_value(const std::u16string& key_path)
    {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, key_path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return u"(no key)";
        WCHAR value[512] = {};
        // The size offered is one character less than the buffer, 1022 of 1024 bytes. Data stored
        // without a closing zero is therefore still ended by the zero from the initialiser.
        DWORD type = 0, size = sizeof(value) - sizeof(WCHAR);
        const LSTATUS status = RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
        RegCloseKey(key);
        return status == ERROR_SUCCESS && type == REG_SZ ? std::u16string(value) : u"(no value)";
    }
    // Hidden is asked first, since a control that is not visible may still be enabled.
    SHORT look(int id) { return !visible(id) ? STATE_HIDDEN : enabled(id) ? STATE_AVAILABLE : STATE_DISABLED; }
};

TEST_F(FaxTab, TheButtonsFollowThePhoneBookSwitchAndTheJobType)
{
    struct Case {
        LONG phone_book, job_type;
        SHORT phone_book_button, defaults_button;
    };
    // The four rows are all combinations of the two settings. They show that each button follows
    // its own setting and ignores the other: the phone book follows 4125, and button 1090 follows
    // job type 5.
    const Case cases[] = {{0, 1, STATE_DISABLED, STATE_DISABLED},
                          {1, 1, STATE_AVAILABLE, STATE_DISABLED},
                          {0, 5, STATE_DISABLED, STATE_AVAILABLE},
                          {1, 5, STATE_AVAILABLE, STATE_AVAILABLE}};
    open_tab(&kTabFax);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "4125 = " << c.phone_book << ", 334 = " << c.job_type);
        set_current(FUNC_PHONE_BOOK_ON, c.phone_book);
        set_current(FUNC_JOB_TYPE, c.job_type);
        // The tab is opened once for all rows, so activating it again after both settings have
        // changed is what brings the buttons up to date.
        activate();
        EXPECT_EQ(look(kPhoneBookButton), c.phone_book_button);
        EXPECT_EQ(look(1090), c.defaults_button);
    }
}

// The tab as a person sees it, among the demo's pictures when the tests run from the build
// tree.
TEST_F(FaxTab, TheTabIsDrawnWithItsGroupsAndButtons)
{
    set_current(FUNC_PHONE_BOOK_ON, 1);
    open_tab(&kTabFax);
    const char* bin = std::getenv("PACKAGE_BIN_DIR");
    // Without the variable, the picture goes into the test's own state directory. The same happens
    // below when the demo folder cannot be made.
    std::string dir = bin != nullptr ? std::string(bin) + "/../demo" : std::string(state_);
    if (!win32::make_directories(dir))
        dir = state_;
    const std::string path = dir + "/property_sheet_fax.png";
    // This must be an assertion that stops the test, because file_size throws for a file that does
    // not exist.
    ASSERT_TRUE(ui::draw_png(page, path));
    EXPECT_GT(std::filesystem::file_size(path), 0u);
    for (int id : {6001, 6006, 6009, kPhoneBookButton})
        EXPECT_TRUE(visible(id)) << id;
}

TEST_F(FaxTab, TheVariantHasNoSpeedGroup)
{
    open_tab(&kTabFaxVariant);
    EXPECT_EQ(FindCtrlInfo(page, 52, 6006), nullptr);
    // Finding 6001 shows that the lookup works on this page, so the null for 6006 above really
    // means that the control is absent.
    EXPECT_NE(FindCtrlInfo(page, 52, 6001), nullptr);
    const int* help = kFaxTableVariant.help_pairs;
    // The list holds pairs of control id and help id, ended by a zero control. Steps of two look
    // at the control ids alone, so a help id between 6005 and 6008 would not be taken for a
    // control.
    for (int i = 0; help[i] != 0; i += 2)
        EXPECT_TRUE(help[i] < 6005 || help[i] > 6008) << help[i];
}

TEST_F(FaxTab, ThePhoneBookGetsTheTabAndTheKeyWhoseOldValueIsOverwritten)
{
    install_phone_book();
    const std::u16string key = key_name();
    ASSERT_FALSE(key.empty());
    HKEY existing = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &existing, nullptr),
              ERROR_SUCCESS);
    const char16_t old_value[] = u"D:\\old";
    // The size of the array counts the closing zero, as REG_SZ data should: six characters and the
    // zero, 14 bytes.
    RegSetValueExW(existing, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(old_value), sizeof(old_value));
    RegCloseKey(existing);
    set_current(FUNC_PHONE_BOOK_ON, 1);
    open_tab(&kTabFax);
    // The result is dropped on purpose. Records made before the press are taken away, so the count
    // below belongs to the press alone.
    calls();
    // The script expects nothing, so a message box during the press would show up as a fault.
    ui::Script user;
    press(kPhoneBookButton);
    EXPECT_TRUE(user.faults().empty()) << "no message";
    const std::u16string folder = std::u16string(kDocuments) + u"\\Printer Driver\\Jobs";
    const std::vector<PhonebookCall> made = calls();
    // The test must stop here on another count, since the next lines read the first record.
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].window, page);
    EXPECT_EQ(made[0].key, key);
    EXPECT_EQ(made[0].folder, folder) << win32::wide_to_utf8(made[0].folder);
    EXPECT_EQ(default_value(key), folder);
    // The test itself never makes this folder, so its presence shows that the press created both
    // levels below the documents folder.
    EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::path(state_) / "drives/c/Users/Public/Documents/Printer Driver/Jobs"));
}

TEST_F(FaxTab, AFolderOfTwoHundredSixtyOneCharactersGivesNoCall)
{
    install_phone_book();
    set_current(FUNC_PHONE_BOOK_ON, 1);
    open_tab(&kTabFax);
    calls();
    // "\Printer Driver\Jobs" is 20 characters: a documents folder of 240 makes the whole 260,
    // one of 241 makes it 261.
    for (std::size_t length : {std::size_t{240}, std::size_t{241}}) {
        SCOPED_TRACE(length);
        // The prefix has three characters, so 237 or 238 letters follow it to make exactly 240 or
        // 241.
        const std::u16string documents = u"c:\\" + std::u16string(length - 3, u'd');
        win32::set_folder_path(CSIDL_COMMON_DOCUMENTS, documents);
        ui::Script user;
        press(kPhoneBookButton);
        EXPECT_TRUE(user.faults().empty()) << "quietly";
        // Each look at the records also empties them, so each length counts only its own press.
        // The call at 240 shows that the silence at 241 comes from the length and not from a
        // missing library.
        EXPECT_EQ(calls().size(), length == 240 ? 1u : 0u);
    }
}

TEST_F(FaxTab, AMissingLibraryOrEntryIsSaid)
{
    set_current(FUNC_PHONE_BOOK_ON, 1);
    open_tab(&kTabFax);
    std::filesystem::remove(driver_directory() / "dvphone.dll");
    // The order matters: the first round needs the file just removed to be still missing, and the
    // second puts a library there that loads but has no phone-book entry.
    for (bool present : {false, true}) {
        SCOPED_TRACE(present ? "a library without the entry" : "no library");
        if (present)  // a library of another kind under the name
            std::filesystem::copy_file(driver_directory() / "dorvkzir.xrs", driver_directory() / "dvphone.dll",
                                       std::filesystem::copy_options::overwrite_existing);
        ui::Script user;
        std::u16string text;
        // The answers are laid down before the press, because a message box holds up the press
        // until somebody closes it.
        user.expect_caption(u"Printer Settings").read(ui::kMessageBoxTextId, &text).ok();
        press(kPhoneBookButton);
        // Both failures have to name the library file in their message.
        EXPECT_NE(text.find(u"dvphone.dll"), std::u16string::npos) << win32::wide_to_utf8(text);
        EXPECT_TRUE(user.faults().empty());
    }
}

}  // namespace
