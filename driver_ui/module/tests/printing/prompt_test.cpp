// The print-time entry at STARTDOC: the job-owner check and its message, the entries asked
// through the installed component (defined fields, the answer read into the settings) or the
// entry dialog, and what a refused answer or a Cancel does to the document.
#include "driver_ui/module/testing/obscured_text.h"
#include "driver_ui/module/tests/printing/printing_fixture.h"
#include "outside/entry_prompt/entry_prompt.h"
#include "platform/ui/ui_script.h"
#include "platform/win32/global_memory.h"
#include "platform/win32/message_box.h"
#include "platform/win32/registry.h"
#include "platform/win32/resource.h"

namespace {

using namespace printing_test;

// Starts documents on a printer DC and checks whether the job starts and which entries end up in
// the peer's DEVMODE and settings block. A test first stores the settings that ask for a prompt,
// then opens the DC, and scripts the component's answer, the dialog or the message box before
// start_doc, because the prompt runs inside StartDocW. The fixture adds the entry component to the
// printer setup. The component stays loaded in component_ for the test's whole run, so its call
// record can be read afterwards.
constexpr WORD kJobType = 334, kUserName = 5129, kPrompt = 5203, kUseComponent = 5186, kPromptPersonal = 5164;
constexpr WORD kFirst = 5174, kSecret = 5175, kThird = 5176, kEntryMode = 5183;
constexpr const char16_t* kEntryPrinter = u"Entry Printer";

// Reads the expected text from the built resource module, so the tests compare with what that
// module holds, not with a copy of the wording. A missing module or string gives an empty text.
std::u16string resource_string(UINT id)
{
    HMODULE resources = LoadLibraryExW(in_bin("dorvkzir.xrs").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    // Room for 260 characters and the terminator. The zero fill makes the result empty when
    // nothing is loaded.
    WCHAR text[261] = {};
    if (resources) {
        LoadStringW(resources, id, text, 261);
        FreeLibrary(resources);
    }
    return text;
}

using obscured_text::plain_of;

// Tests that don't call install_component run without the component registered, and one of them
// depends on that.
class Prompt : public Printing {
protected:
    using Answer = void (*)(const char*, unsigned, HRESULT);
    void TearDown() override
    {
        // Released before the base class takes down the state directory. It is null in tests that
        // never loaded the component.
        if (component_)
            FreeLibrary(component_);
        Printing::TearDown();
    }
    // The component registered in process and loaded here too, so that its record outlives
    // each use.
    void install_component()
    {
        const std::u16string path = in_bin("entry_prompt.dll");
        HKEY key = nullptr;
        // COM finds an in-process server through the default value of this key, which is why the
        // value written next has no name.
        ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, u"CLSID\\{F2A5AEC9-686E-4C95-BD6D-DD58DD40E3A7}\\InprocServer32",
                                  0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  0);
        RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                       static_cast<DWORD>((path.size() + 1) * 2));
        RegCloseKey(key);
        component_ = LoadLibraryW(path.c_str());
        ASSERT_NE(component_, nullptr);
        // Clears the component's record, so that the calls compared later belong to this test.
        call<void (*)()>("entry_prompt_reset")();
    }
    template <typename F>
    F call(const char* name)
    {
        // Looks up an export and returns it without calling it, hence the second pair of
        // parentheses at the call sites. F must match the export's real signature, and component_
        // must be loaded.
        return win32::proc_as<F>(GetProcAddress(component_, name));
    }
    // A printer of our model with the component's capability flag (and the secret kept
    // obscured when asked), its settings asking for the prompt.
    void install_entry_printer(bool obscured)
    {
        // 5 | (1 << 11) is 2053, so bit 11 is added to the 5. The obscured variant also sets bit
        // 30 of entry 26. Neither lambda captures anything, as install_model takes a plain
        // function pointer.
        install_model(kEntryPrinter, obscured ? [](json& m) {
            m["info"]["39"][0] = 5 | (1 << 11);
            m["info"]["26"] = 4194305 | 0x40000000;
        } : [](json& m) { m["info"]["39"][0] = 5 | (1 << 11); });
        // The printer has to exist before its settings can be stored, so this follows
        // install_model.
        store_settings(kEntryPrinter, [](BYTE* block) {
            put(block, kPrompt, 1);
            put(block, kUseComponent, 1);
        });
    }
    // A document on the entry printer whose prompt the component answers with three entries.
    void print_with_answer(bool obscured)
    {
        install_component();
        install_entry_printer(obscured);
        // The entries are separated by zero bytes. sizeof also counts the literal's own
        // terminator, so the 39 bytes end with two zeros.
        const char answer[] = "UserID=alice\0JobName=monthly\0PIN=4711\0";
        // The answer is set before start_doc because the component is asked during that call.
        call<Answer>("entry_prompt_answer")(answer, sizeof answer, S_OK);
        ASSERT_NE(create(nullptr, kEntryPrinter), nullptr);
        ASSERT_GT(start_doc(), 0);
    }
    HMODULE component_ = nullptr;
};

TEST_F(Prompt, AJobModeThatNeedsAUserNameFailsWithoutOne)
{
    // The DC is opened before the job type is set, since create would overwrite the peer's
    // DEVMODE.
    ASSERT_NE(create(), nullptr);
    set_number(kJobType, 2);
    win32::message_box_script({IDOK});
    // Empties the box record, so the count below covers start_doc alone.
    win32::message_box_take();
    EXPECT_EQ(start_doc(), SP_ERROR);
    const std::vector<win32::MessageBoxRecord> boxes = win32::message_box_take();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, resource_string(9328));
    EXPECT_EQ(boxes[0].caption, resource_string(6));
    EXPECT_NE(boxes[0].style & MB_SYSTEMMODAL, 0u);
    EXPECT_EQ(boxes[0].owner, nullptr);
    EXPECT_TRUE(peer.of(PRVESC_SET_SETTINGS_BLOCK).empty()) << "the document never starts";

    // With the name stored the same job starts.
    store_settings(kPrinter, [](BYTE* block) { put_text(block, kUserName, u"Pat"); });
    // The same DC is used again: the refused start has not spoiled it, and the name is read from
    // the stored settings at the new start.
    EXPECT_GT(start_doc(), 0);
    EXPECT_TRUE(win32::message_box_take().empty());
}

TEST_F(Prompt, TheComponentDefinesItsFieldsAndItsAnswerFillsTheEntries)
{
    // A fatal failure inside the helper returns from the helper only. This wrapper ends the test
    // as well.
    ASSERT_NO_FATAL_FAILURE(print_with_answer(false));
    EXPECT_EQ(text_of(kFirst, peer.devmode, peer.settings), u"alice");
    EXPECT_EQ(text_of(kThird, peer.devmode, peer.settings), u"monthly");
    // Obscured on a model that does not ask for it too: an outside program reads the stored
    // form of this scrambled item through its plain id.
    EXPECT_NE(text_of(kSecret, peer.devmode, peer.settings), u"4711");
    EXPECT_EQ(plain_of(text_of(kSecret, peer.devmode, peer.settings)), u"4711");
    EXPECT_EQ(number_of(kPromptPersonal, peer.devmode), 1);
    EXPECT_EQ(number_of(kEntryMode, peer.devmode), 0);
    const std::string spec = "CHARS:20-7E,A1-DF,30-39,8140-9FFC";
    const std::string spec2 = "CHARS:20-7E,A1-DF,8140-84BE";
    // The component is created twice: once to see whether it's there, and once to define the three
    // fields, show them and be released.
    EXPECT_EQ(std::string(call<const char* (*)()>("entry_prompt_calls")()),
              "create\nrelease\n"  // the probe
              "create\ndefine UserID [" + spec + "|User ID|Up to 32 characters]\n"
              "define JobName [" + spec2 + "|Job name|Up to 32 characters]\n"
              "define PIN [" + spec2 + "|PIN|Up to 12 digits]\n"
              "show parent=0 [UserID|JobName|PIN]\nrelease\n");
    // No object is left alive, so the creations were matched by releases.
    EXPECT_EQ(call<int (*)()>("entry_prompt_objects")(), 0);
}

TEST_F(Prompt, AModelThatKeepsTheSecretObscuredGetsItObscured)
{
    ASSERT_NO_FATAL_FAILURE(print_with_answer(true));
    // Two checks are needed: the stored text differs from the typed one, and it still turns back
    // into it.
    const std::u16string stored = text_of(kSecret, peer.devmode, peer.settings);
    EXPECT_NE(stored, u"4711");
    EXPECT_EQ(plain_of(stored), u"4711");
}

TEST_F(Prompt, ARefusedOrFailedAnswerFailsTheDocument)
{
    install_component();
    install_entry_printer(false);
    const char no_equals[] = "UserID=alice\0JobNamemonthly\0PIN=4711\0";
    const char unterminated[1024] = {'U', 'I', 'D', '='};
    struct Case {
        const char* what;
        const char* bytes;
        unsigned size;
        HRESULT result;
    };
    // 1024 bytes starting with "A=" and holding no zero at all, so the text has no end within the
    // answer.
    std::vector<char> full(1024, 'x');
    full[0] = 'A';
    full[1] = '=';
    const Case cases[] = {
        {"a text without '='", no_equals, sizeof no_equals, S_OK},
        {"texts that run past the answer", full.data(), 1024, S_OK},
        {"a failed prompt", unterminated, 8, E_FAIL},
    };
    // One DC serves the three cases, so a refused start must also leave it fit for the next
    // attempt.
    ASSERT_NE(create(nullptr, kEntryPrinter), nullptr);
    for (const Case& c : cases) {
        call<Answer>("entry_prompt_answer")(c.bytes, c.size, c.result);
        EXPECT_EQ(start_doc(), SP_ERROR) << c.what;
    }
}

TEST_F(Prompt, WithoutTheComponentTheEntryDialogAsks)
{
    // The settings ask for the component, but this test never registers it, so the entry dialog
    // has to take over.
    store_settings(kPrinter, [](BYTE* block) {
        put(block, kPrompt, 1);
        put(block, kUseComponent, 1);
        put(block, kPromptPersonal, 1);
    });
    ASSERT_NE(create(), nullptr);
    {
        ui::Script user;
        user.expect_dialog(3550).type(1343, u"bob").type(1347, u"1234").type(3523, u"weekly").ok();
        ASSERT_GT(start_doc(), 0);
        // The streamed message is evaluated only when the check fails, so front() isn't called on
        // an empty list.
        EXPECT_TRUE(user.faults().empty()) << user.faults().front();
    }
    EXPECT_EQ(text_of(kFirst, peer.devmode, peer.settings), u"bob");
    EXPECT_EQ(text_of(kThird, peer.devmode, peer.settings), u"weekly");
    EXPECT_EQ(plain_of(text_of(kSecret, peer.devmode, peer.settings)), u"1234") << "the dialog keeps it obscured";
    // The first document is ended before the second start on the same DC.
    ASSERT_GT(EndDoc(dc_), 0);
    {
        // Answers the message box that follows the cancelled dialog, and the take below drops
        // earlier records.
        win32::message_box_script({IDOK});
        win32::message_box_take();
        ui::Script user;
        user.expect_dialog(3550).cancel();
        EXPECT_EQ(start_doc(), SP_ERROR) << "a cancelled prompt starts no document";
        const std::vector<win32::MessageBoxRecord> boxes = win32::message_box_take();
        ASSERT_EQ(boxes.size(), 1u) << "Cancel tells why the document does not start";
        EXPECT_EQ(boxes[0].text, resource_string(5192));
        for (const std::string& f : user.faults()) ADD_FAILURE() << f;
    }
}

// The entry dialog ended any way but OK (IDCANCEL as the window system ends a dialog, or any
// other result) starts no document and keeps nothing typed.
TEST_F(Prompt, OnlyOkFromTheEntryDialogStartsTheDocument)
{
    store_settings(kPrinter, [](BYTE* block) {
        put(block, kPrompt, 1);
        put(block, kPromptPersonal, 1);
    });
    ASSERT_NE(create(), nullptr);
    for (INT_PTR ended : {INT_PTR{IDCANCEL}, INT_PTR{IDABORT}}) {
        SCOPED_TRACE(ended);
        ui::Script user;
        // A name is typed before the dialog is ended, so the check on the first entry can tell
        // whether typed text was kept. The empty string returned reports no fault.
        user.expect_dialog(3550).type(1343, u"bob").run([ended](HWND dialog) {
            EndDialog(dialog, ended);
            return std::string();
        });
        EXPECT_EQ(start_doc(), SP_ERROR);
        EXPECT_TRUE(peer.of(PRVESC_SET_SETTINGS_BLOCK).empty()) << "the document never starts";
        EXPECT_NE(text_of(kFirst, peer.devmode, peer.settings), u"bob");
        for (const std::string& f : user.faults()) ADD_FAILURE() << f;
    }
}

}  // namespace
