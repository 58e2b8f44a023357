// A document printed through GDI on our printer whose stored settings ask for the job's entries:
// the user-interface module's entry dialog comes up at StartDoc, a scripted user answers it, and
// after OK the job reaches the simulated printer and the user's record keeps the entries; after
// Cancel StartDoc fails and nothing is spooled.
#include <algorithm>
#include <string>
#include <vector>

#include "driver_core/model/ddd_context.h"
#include "driver_core/user_store/usr_store.h"
#include "platform/ui/controls.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_script.h"
#include "render/testing/road_entries.h"
#include "render/tests/document_road_fixture.h"
#include "settings_items/user_setting_info.h"

namespace {

using namespace render_test;

constexpr int kEntryDialogTemplate = 3550, kFirstEntry = 1343, kSecretEntry = 1347, kThirdEntry = 3523;
constexpr WORD kFirstItem = 5174, kSecretItem = 5175, kThirdItem = 5176;

class EntryRoad : public DocumentRoad {
protected:
    // A text of the user's own record of the printer.
    std::u16string user_text(WORD item)
    {
        std::u16string name = kRoadQueue;
        HANDLE printer = nullptr;
        if (!OpenPrinterW(name.data(), &printer, nullptr))
            return u"?";
        DddContext* model = ddd_OpenContext(printer);
        std::vector<BYTE> record(kUserSettingInfoSize, 0), block(kSettingsBlockSize, 0);
        const bool read = model != nullptr && usr_LoadUserSettingInfo(printer, model, record.data(), USI_SAVE_WHOLE, 0) &&
                          usr_ApplyUserSettingInfo(block.data(), record.data(), 0);
        if (model != nullptr)
            ddd_CloseContext(model);
        ClosePrinter(printer);
        return read ? dm_TextOf(item, nullptr, block.data()) : u"?";
    }
};

TEST_F(EntryRoad, TheAnsweredEntriesGoWithTheJobToThePrinter)
{
    ASSERT_TRUE(render_testing::road_ask_for_entries(kRoadQueue));
    create();
    int job = 0;
    {
        ui::Script user;
        user.expect_dialog(kEntryDialogTemplate)
            .type(kFirstEntry, u"alice")
            .type(kSecretEntry, u"4711")
            .type(kThirdEntry, u"monthly")
            .ok();
        job = start_doc(u"Entries");
        for (const std::string& fault : user.faults())
            ADD_FAILURE() << fault;
    }
    ASSERT_GT(job, 0) << GetLastError();
    blank_pages(1);
    ASSERT_GT(EndDoc(dc_), 0) << GetLastError();
    const std::string spool = spooled(static_cast<DWORD>(job));
    EXPECT_EQ(spool.find("4711"), std::string::npos) << "the secret never travels in the clear";
    std::vector<printer_sim::DecodedPage> pages;
    print_job(static_cast<DWORD>(job), &pages);
    EXPECT_EQ(pages.size(), 1u);

    // The caller keeps the accepted entries in the user's own record, the secret only obscured.
    EXPECT_EQ(user_text(kFirstItem), u"alice");
    EXPECT_EQ(user_text(kThirdItem), u"monthly");
    const std::u16string secret = user_text(kSecretItem);
    EXPECT_FALSE(secret.empty());
    EXPECT_NE(secret, u"4711");
}

TEST_F(EntryRoad, ACancelledEntryDialogStartsNoDocumentAndSpoolsNothing)
{
    ASSERT_TRUE(render_testing::road_ask_for_entries(kRoadQueue));
    create();
    win32::message_box_script({IDOK});
    win32::message_box_take();
    {
        ui::Script user;
        user.expect_dialog(kEntryDialogTemplate).type(kFirstEntry, u"alice").cancel();
        EXPECT_EQ(start_doc(u"Entries"), SP_ERROR);
        for (const std::string& fault : user.faults())
            ADD_FAILURE() << fault;
    }
    EXPECT_EQ(win32::message_box_take().size(), 1u) << "Cancel tells why the document does not start";
    EXPECT_TRUE(jobs().empty()) << "no job is queued";
    EXPECT_EQ(printer_sim::pages_decoded(sim_), 0u);
}

}  // namespace
