// The PIN and password edits of our printer's sheets, as a user types into them through
// PrinterPropertiesW and DocumentPropertiesW on a model with the long codes: what is typed is
// kept only in its stored form (base64 of the scrambled text), which outside programs read as
// it is through the items' plain ids.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "driver_core/model/ddd_context.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/stored_settings/pd_docprop.h"
#include "driver_core/stored_settings/pd_settings_block.h"
#include "driver_core/user_store/usr_store.h"
#include "driver_ui/module/testing/obscured_text.h"
#include "driver_ui/module/tests/spooler_calls_fixture.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_script.h"
#include "settings_items/item_types.h"
#include "settings_items/user_setting_info.h"

namespace {

using namespace shell_test;
using ::testing::IsEmpty;

constexpr const char16_t* kSecurePrinter = u"Secure Colour";
constexpr DWORD kLongCodesMask = 0x40000000, kOwnerDialogMask = 0x2000000;
// The device tab's owner settings: send the owner, the printer's set, a named owner.
constexpr WORD FUNC_SEND_OWNER = 5203, FUNC_OWNER_SET = 5163, FUNC_OWNER_KIND = 5127, FUNC_OWNER_NAME = 5121;
constexpr WORD FUNC_USE_COMPONENT = 5186, FUNC_ACCOUNT = 5179;
constexpr WORD FUNC_LONG_PASSCODE = 5160, FUNC_ACCOUNT_PASSWORD = 5181;
constexpr LONG kOwnerKindNamed = 7;
constexpr int kOwnerDialogButton = 3581, kOwnerDialog = 3520, kOwnerDialogOk = 3534;
constexpr int kPasscodeEdit = 1347, kAccountPasswordEdit = 3532;
// The layout tab's job type and its dialogs with a code.
constexpr WORD FUNC_JOB_CODE = 5159, FUNC_BOX_CODE = 1858, FUNC_DOC_PROP_FILE = 374;
constexpr int kJobTypeList = 1699, kJobTypeSettings = 3833, kLockedJobTemplate = 533, kBoxJobTemplate = 3400;
constexpr int kUserNameEdit = 1549, kJobCodeEdit = 1550, kBoxCodeEdit = 1558, kJobCommentEdit = 1552, kBoxNumberEdit = 1557;
constexpr int kDialogOk = 1092;

using obscured_text::plain_of;

class SecretEdits : public SpoolerCalls {
protected:
    void SetUp() override
    {
        SpoolerCalls::SetUp();
        if (HasFatalFailure())
            return;
        printer_ = add_model_variant("long_codes", kSecurePrinter, [](json& model) {
            model["info"]["26"] = model["info"]["26"].get<DWORD>() | kLongCodesMask | kOwnerDialogMask;
        });
        ASSERT_NE(printer_, nullptr) << GetLastError();
        application_ = CreateWindowExW(0, WC_DIALOG, u"Printers", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr,
                                       nullptr, nullptr, nullptr);
        ASSERT_NE(application_, nullptr);
        become_administrator();
    }
    void TearDown() override
    {
        if (application_ != nullptr)
            DestroyWindow(application_);
        if (printer_ != nullptr)
            ClosePrinter(printer_);
        SpoolerCalls::TearDown();
    }
    // The printer's settings block, changed and stored again when a change is given.
    std::vector<BYTE> settings_block(const std::function<void(BYTE*)>& change = nullptr)
    {
        DddContext* model = ddd_OpenContext(printer_);
        std::vector<BYTE> block(kSettingsBlockSize, 0);
        EXPECT_TRUE(model != nullptr && LoadSettingsBlock(printer_, block.data(), model));
        if (model != nullptr && change) {
            change(block.data());
            EXPECT_EQ(SaveSettingsBlock(printer_, block.data(), model, 1), 1);
        }
        if (model != nullptr)
            ddd_CloseContext(model);
        return block;
    }

    HANDLE printer_ = nullptr;
    HWND application_ = nullptr;
};

TEST_F(SecretEdits, ThePasscodeAndAccountPasswordOfTheOwnerDialogAreStoredScrambled)
{
    settings_block([](BYTE* block) {
        const struct {
            WORD item;
            LONG value;
        } numbers[] = {{FUNC_SEND_OWNER, 1}, {FUNC_OWNER_SET, 0}, {FUNC_OWNER_KIND, kOwnerKindNamed},
                       {FUNC_USE_COMPONENT, 0}};
        for (const auto& n : numbers) EXPECT_TRUE(dm_WriteNumber(n.item, nullptr, block, n.value)) << n.item;
        EXPECT_TRUE(dm_WriteText(FUNC_OWNER_NAME, nullptr, block, u"Pat"));
        EXPECT_TRUE(dm_WriteText(FUNC_ACCOUNT, nullptr, block, u"4711"));
    });
    ui::Script user;
    user.expect_caption(std::u16string(kSecurePrinter) + u" Properties").click(kOwnerDialogButton).click(IDOK);
    user.expect_dialog(kOwnerDialog)
        .type(kPasscodeEdit, u"246813579")
        .type(kAccountPasswordEdit, u"0815")
        .click(kOwnerDialogOk);
    EXPECT_TRUE(PrinterPropertiesW(application_, printer_));
    EXPECT_THAT(user.faults(), IsEmpty());

    const std::vector<BYTE> block = settings_block();
    const struct {
        WORD item;
        const char16_t* typed;
    } secrets[] = {{FUNC_LONG_PASSCODE, u"246813579"}, {FUNC_ACCOUNT_PASSWORD, u"0815"}};
    for (const auto& s : secrets) {
        const std::u16string stored = dm_TextOf(s.item, nullptr, block.data());
        EXPECT_NE(stored, s.typed) << s.item;
        EXPECT_EQ(plain_of(stored), s.typed) << s.item;
    }
}

// The job types' codes: the locked job's code is the user's own setting and reaches the user's
// record of the printer, the box job's code the document's own data; both in their stored form.
TEST_F(SecretEdits, TheJobCodesAreStoredScrambled)
{
    const struct {
        const char16_t* job_type;
        int dialog;
        std::vector<std::pair<int, const char16_t*>> needed;  // what the dialog asks for beside the code
        int edit;
        WORD item;
        bool users_record;
    } cases[] = {
        {u"Normal Print", kLockedJobTemplate, {{kUserNameEdit, u"pat"}}, kJobCodeEdit, FUNC_JOB_CODE, true},
        {u"Hold Print", kBoxJobTemplate, {{kBoxNumberEdit, u"7"}, {kJobCommentEdit, u"Q3"}}, kBoxCodeEdit,
         FUNC_BOX_CODE, false},
    };
    const std::u16string typed = u"135792468";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        std::u16string name = kSecurePrinter;
        ui::Script user;
        user.expect_caption(name + u" Properties").choose(kJobTypeList, c.job_type).click(kJobTypeSettings).click(IDOK);
        ui::ScriptWindow& dialog = user.expect_dialog(c.dialog);
        for (const auto& [edit, text] : c.needed) dialog.type(edit, text);
        dialog.type(c.edit, typed).click(kDialogOk);
        std::vector<BYTE> out(kDevmodeBufferSize, 0);
        EXPECT_EQ(DocumentPropertiesW(application_, printer_, name.data(), reinterpret_cast<DEVMODEW*>(out.data()),
                                      nullptr, DM_IN_PROMPT | DM_OUT_BUFFER),
                  1);
        EXPECT_THAT(user.faults(), IsEmpty());

        DddContext* model = ddd_OpenContext(printer_);
        ASSERT_NE(model, nullptr);
        std::vector<BYTE> record(kUserSettingInfoSize, 0), block(kSettingsBlockSize, 0);
        if (c.users_record) {
            EXPECT_TRUE(usr_LoadUserSettingInfo(printer_, model, record.data(), USI_SAVE_WHOLE, 0));
            EXPECT_TRUE(usr_ApplyUserSettingInfo(block.data(), record.data(), 0));
        } else {
            // The sheet of an application keeps the document's extension in the file the DEVMODE names.
            const std::u16string file = dm_TextOf(FUNC_DOC_PROP_FILE, out.data(), nullptr);
            EXPECT_EQ(ReadDocPropData(printer_, model, file.c_str(), 0, nullptr, nullptr, out.data() + 1576, nullptr,
                                      nullptr),
                      1)
                << win32::wide_to_utf8(file);
        }
        ddd_CloseContext(model);
        const std::u16string stored = dm_TextOf(c.item, out.data(), block.data());
        EXPECT_NE(stored, typed);
        EXPECT_EQ(plain_of(stored), typed);
    }
}

}  // namespace
