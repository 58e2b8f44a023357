// Two users of two printers: each keeps settings, favourites, margins and stamps of their own,
// and all of it is read back after the process starts again.
#include <cstring>
#include <string>
#include <vector>

#include "driver_core/settings/dm_settings.h"
#include "driver_core/stored_settings/fav_presets.h"
#include "driver_core/tests/user_store/user_store_fixture.h"
#include "platform/win32/devmode.h"
#include "platform/win32/system_info.h"
#include "settings_items/item_types.h"
#include "settings_items/user_setting_info.h"

namespace user_store_test {
namespace {

constexpr const WCHAR* kSeedBase = u"Software\\QUARN\\QX-M470";

// keep_everything writes a settings record, a favourite, a margin and a stamp as one user on one
// printer; expect_own reads the same four back and compares them with that place's number and
// mark. Both set the user name before their first call into the store, because the name selects
// whose keys are used. The handles and the context come from UserStore.
class TwoUsers : public UserStore {
protected:
    void TearDown() override
    {
        // The user name lives outside the fixture object, so it is replaced here and does not
        // carry over into the next test.
        win32::set_user_name(u"");
        UserStore::TearDown();
    }
    struct Place {
        const char16_t* user;
        HANDLE printer;
        LONG number;  // what this user keeps on this printer
        // Alice on the first printer gives "alice-11". The text differs at all four places, so it
        // can stand as job-owner name, favourite name and stamp name.
        std::u16string mark() const { return std::u16string(user) + u"-" + win32::utf8_to_wide(std::to_string(number)); }
    };
    std::vector<Place> places()
    {
        // The tens digit follows the user and the ones digit the printer, so a wrong number in a
        // failure tells which of the two was mixed up.
        return {{u"alice", printer, 11}, {u"alice", other, 12}, {u"bob", printer, 21}, {u"bob", other, 22}};
    }
    std::vector<BYTE> default_devmode(std::vector<BYTE>* block)
    {
        std::vector<BYTE> devmode(kDevmodeBufferSize, 0);
        block->assign(kSettingsBlockSize, 0);
        // EXPECT is used because an ASSERT needs a function returning void. The block is zeroed
        // and sized first, since the call gets only a bare pointer to it.
        EXPECT_EQ(BuildDefaultDevmode(context, devmode.data(), block->data(), kFirstPrinter), 1);
        return devmode;
    }
    static std::u16string text_at(const std::vector<BYTE>& r, size_t offset)
    {
        // The offset counts bytes, not characters, and the text runs to its first zero character.
        return std::u16string(reinterpret_cast<const char16_t*>(r.data() + offset));
    }
    void keep_everything(const Place& p)
    {
        win32::set_user_name(p.user);
        std::vector<BYTE> block;
        std::vector<BYTE> devmode = default_devmode(&block);
        const std::u16string mark = p.mark();
        const WCHAR* text = mark.c_str();
        // The length is in bytes with the terminator: "alice-11" has 8 characters, so (8 + 1) * 2
        // = 18. The call takes the address of the pointer, not the text itself.
        ASSERT_EQ(dm_SetValue(5150, nullptr, block.data(), VALUE_WTEXT, static_cast<LONG>((mark.size() + 1) * 2), &text),
                  ITEM_DONE);
        std::vector<BYTE> record(kUserSettingInfoSize, 0);
        ASSERT_EQ(usr_BuildUserSettingInfo(context, block.data(), record.data()), 1);
        ASSERT_EQ(usr_SaveUserSettingInfo(p.printer, context, record.data(), USI_SAVE_WHOLE), 1);

        // The copy count carries the number into the favourite. Favourite 1 is written at all four
        // places, so only user and printer keep them apart.
        reinterpret_cast<DEVMODEW*>(devmode.data())->dmCopies = static_cast<short>(p.number);
        const DWORD flag = 1;
        ASSERT_EQ(fav_WriteFavorite(p.printer, context, 1, devmode.data(), mark.c_str(), u"mine", &flag), 1);

        // Bob on the first printer stores 21, 22, 23, 24. Neighbouring places overlap in some
        // values, but their first ones differ.
        const LONG margin[4] = {p.number, p.number + 1, p.number + 2, p.number + 3};
        ASSERT_EQ(mrg_StoreUserMargin(p.printer, context, kSeedBase, 9, margin), 1);

        std::vector<BYTE> stamp(kStampRecordBytes, 0);
        // The terminator is not copied; the zeroed record supplies it.
        std::memcpy(stamp.data(), mark.c_str(), mark.size() * 2);
        ASSERT_EQ(stamp_WriteStamp(p.printer, stamp.data(), context, kSeedBase), STAMP_DONE);
    }
    void expect_own(const Place& p)
    {
        win32::set_user_name(p.user);
        const std::string where = win32::wide_to_utf8(p.mark());
        std::vector<BYTE> block;
        std::vector<BYTE> devmode = default_devmode(&block);
        std::vector<BYTE> record(kUserSettingInfoSize, 0);
        // This record is built from fresh defaults that were never given the mark, so a match
        // after the load must come from the store.
        ASSERT_EQ(usr_BuildUserSettingInfo(context, block.data(), record.data()), 1);
        ASSERT_EQ(usr_LoadUserSettingInfo(p.printer, context, record.data(), USI_SAVE_WHOLE, 0), 1);
        EXPECT_EQ(text_at(record, 432), p.mark()) << where << ": the user's job-owner name";

        std::vector<BYTE> favorite(kDevmodeBufferSize, 0);
        WCHAR name[kFavoriteNameChars] = {};
        ASSERT_EQ(fav_ReadFavorite(p.printer, context, devmode.data(), block.data(), 1, favorite.data(), name, nullptr,
                                   nullptr, 8),
                  1)
            << where;
        EXPECT_EQ(std::u16string(name), p.mark()) << where;
        EXPECT_EQ(reinterpret_cast<const DEVMODEW*>(favorite.data())->dmCopies, p.number) << where;

        LONG margin[4] = {};
        ASSERT_EQ(mrg_ReadUserMargin(p.printer, context, kSeedBase, 9, margin), 1) << where;
        EXPECT_EQ(margin[0], p.number) << where;
        EXPECT_EQ(margin[3], p.number + 3) << where;

        // Each place asks for all four stamps and must find just its own. The users are compared
        // by address, not by text, so both sides have to come from places().
        for (const Place& q : places())
            EXPECT_EQ(stamp_Exists(p.printer, q.mark().c_str(), context, kSeedBase),
                      q.printer == p.printer && q.user == p.user ? 1 : 0)
                << where << " sees the stamp of " << win32::wide_to_utf8(q.mark());
    }
};

TEST_F(TwoUsers, EachKeepsTheirOwnAcrossARestart)
{
    // All four places are written before one is read, so a later write landing on an earlier
    // place's data would show.
    for (const Place& p : places())
        keep_everything(p);
    restart();
    for (const Place& p : places())
        expect_own(p);
    // A third user starts from nothing on either printer.
    win32::set_user_name(u"carol");
    // The data of the other two users is still stored on both printers here, so finding nothing
    // shows that it is not handed to a new user.
    for (HANDLE h : {printer, other}) {
        EXPECT_EQ(usr_HasUserSettingInfo(h, context), 0);
        LONG margin[4] = {};
        // A margin that was never stored reads as -2, while the settings and favourite calls
        // report missing as 0.
        EXPECT_EQ(mrg_ReadUserMargin(h, context, kSeedBase, 9, margin), -2);
        WCHAR name[kFavoriteNameChars] = {};
        EXPECT_EQ(fav_ReadFavoriteValues(h, context, 1, name, nullptr, nullptr), 0);
    }
}

}  // namespace
}  // namespace user_store_test
