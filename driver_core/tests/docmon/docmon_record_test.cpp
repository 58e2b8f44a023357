// The job description for the document-monitor client, from the job's settings.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "driver_core/docmon/docmon.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/tests/base/runtime_fixture.h"
#include "settings_items/fax_block.h"
#include "settings_items/item_engine.h"

namespace {

using runtime_test::string_item;

// Fixture for job records. It builds a job context over a zeroed devmode and settings block; a
// test then changes single items or context fields and has the record filled from them. The
// context keeps raw pointers into the vectors, so these must not be resized once SetUp has run.
class DocmonRecord : public runtime_test::DriverDirectory {
protected:
    void SetUp() override
    {
        DriverDirectory::SetUp();
        install({string_item(5139, u" +%d"), string_item(5140, u" and %d more"), string_item(5141, u"..."),
                 string_item(5142, u" etc."), string_item(5143, u"G:"), string_item(5144, u" No.")});
        devmode_.assign(kDevmodeBufferSize, 0);
        block_.assign(kSettingsBlockSize, 0);
        context_ = DocMonJobContext{};
        // The handle comes from the driver directory just installed, so install has to run first.
        // The suffixes and the group prefix of the fax texts are among its strings.
        context_.resource_module = GetResourceModule();
        context_.devmode_buffer = devmode_.data();
        context_.settings_block = block_.data();
        context_.port_name = u"USB001";
        context_.printer_name = u"Office";
        context_.document_name = u"Report";
        context_.user_name = u"carol";
    }
    void set_number(WORD func_id, LONG value)
    {
        // Straight into the item's cell: the linked rules of a write are not what is tested here.
        ItemLocation at{};
        ASSERT_EQ(dma_FindItem(func_id, devmode_.data(), block_.data(), &at), 0) << func_id;
        ASSERT_GT(at.stored_width, 0) << func_id;
        // Copies only as many bytes as the item stores. These are the low bytes of the value,
        // which come first in memory on a little-endian machine.
        std::memcpy(at.address, &value, static_cast<std::size_t>(at.stored_width));
    }
    void set_text(WORD func_id, const std::u16string& text)
    {
        const WCHAR* p = text.c_str();
        // The text is handed over as the address of a pointer, with its length in bytes including
        // the terminator: "Box1" gives 10.
        ASSERT_EQ(dma_SetValue(func_id, devmode_.data(), block_.data(), VALUE_WTEXT,
                               static_cast<LONG>((text.size() + 1) * 2), &p),
                  0)
            << func_id;
    }
    DocMonJobRecord fill(DocMonJobParams& params)
    {
        DocMonJobRecord record;
        EXPECT_EQ(docmon_FillJobRecord(&context_, &record, &params), 1);
        return record;
    }
    // A fax block with the given entries {kind, number, name}.
    void fax_block(const std::vector<std::tuple<WORD, std::u16string, std::u16string>>& entries)
    {
        // The block is one header followed by entries of fixed size. Filling it with zeros also
        // supplies the terminators, because the copies below leave them out.
        fax_.assign(kFaxBlockHeaderSize + kFaxEntrySize * entries.size(), 0);
        const WORD count = static_cast<WORD>(entries.size());
        std::memcpy(fax_.data() + kFaxCountOffset, &count, 2);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            BYTE* e = fax_.data() + kFaxBlockHeaderSize + kFaxEntrySize * i;
            const auto& [kind, number, name] = entries[i];
            std::memcpy(e, &kind, 2);
            std::memcpy(e + 2, number.c_str(), number.size() * 2);
            // The name starts at 262, after 2 bytes of kind and 260 bytes, or 130 units, for the
            // number.
            std::memcpy(e + 262, name.c_str(), name.size() * 2);
        }
        // The context points into fax_, so each further call replaces the block it sees.
        context_.fax_block = fax_.data();
    }
    std::vector<BYTE> devmode_, block_, fax_;
    DocMonJobContext context_{};
};

TEST_F(DocmonRecord, OwnerRules)
{
    DocMonJobParams p;
    EXPECT_EQ(std::string(fill(p).owner), "carol");
    // Item 5127 selects the source of the owner: 0 takes the user name of the job, 1 the text of
    // item 5121. When the selected source yields no text, a fixed name stands in.
    set_number(5127, 1);
    set_text(5121, u"Accounting");
    EXPECT_EQ(std::string(fill(p).owner), "Accounting");
    set_number(5127, 5);
    set_text(5150, u"");
    EXPECT_EQ(std::string(fill(p).owner), "UnknownUser") << "no text can be had";
    set_number(5127, 0);
    // With no user name in the context, the name of the current system user is taken.
    context_.user_name = nullptr;
    win32::set_user_name(u"dave");
    EXPECT_EQ(std::string(fill(p).owner), "dave");
    win32::set_user_name(u"");
    const DocMonJobRecord r = fill(p);
    EXPECT_EQ(std::string(r.port_name), "USB001");
    EXPECT_EQ(std::string(r.printer_name), "Office");
    EXPECT_EQ(std::string(r.document_name), "Report");
    EXPECT_EQ(p.owner, r.owner);
}

TEST_F(DocmonRecord, PrintJobTypes)
{
    set_number(320, 1);
    struct Case {
        LONG item336, item334;
        WORD type;
        DWORD flag320;
    };
    // Item 334 selects the type as long as item 336 is 0. In the last row 336 is set and wins: the
    // job is stored although 334 asks for a delayed one, and the flag from item 320 is reported as
    // 0.
    const Case cases[] = {{0, 0, DOCMON_JOB_PRINT, 1}, {0, 1, DOCMON_JOB_SECURE, 1}, {0, 2, DOCMON_JOB_PROOF, 1},
                          {0, 3, DOCMON_JOB_BOX, 1},   {0, 4, DOCMON_JOB_DELAYED, 1}, {1, 4, DOCMON_JOB_STORED, 0}};
    // The delay time and the box name are present in every case but are checked only for the type
    // that uses them.
    set_number(451, 8);
    set_number(452, 30);
    set_text(338, u"Box1");
    for (const Case& c : cases) {
        set_number(336, c.item336);
        set_number(334, c.item334);
        // Fresh parameters for each case, so that no field can pass with a value left by the one
        // before.
        DocMonJobParams p;
        const DocMonJobRecord r = fill(p);
        EXPECT_EQ(p.destination_kind, 0);
        EXPECT_EQ(p.job_type, c.type) << c.item336 << " " << c.item334;
        EXPECT_EQ(p.staple_flag, c.flag320) << c.item336 << " " << c.item334;
        if (c.type == DOCMON_JOB_DELAYED) {
            EXPECT_EQ(p.delay_hour, 8);
            EXPECT_EQ(p.delay_minute, 30);
        }
        if (c.type == DOCMON_JOB_STORED) {
            EXPECT_EQ(std::string(r.job_text), "Box1");
        }
    }
}

TEST_F(DocmonRecord, FaxRecipientTexts)
{
    context_.fax_job = 1;
    set_number(1800, 1);
    // The first and third entries are of kind 0; the second is of kind 1, whose number gets the
    // "G:" prefix. The long texts are there to reach the length limits.
    fax_block({{0, u"0123456789", u"Bob"},
               {1, u"Sales", u"ABCDEFGHIJKLMNOPQRSTUVWX"},
               {0, u"012345678901234567890123456789", u"A very long recipient name here"}});
    struct Case {
        WORD index;
        SHORT count;
        const char* name;
        const char* number;
    };
    // The index picks the entry that is shown and the count tells how many recipients there are.
    // Names are cut to 20 characters and numbers to 25. Two further recipients read " and 2 more"
    // and a single one " +1". A number that was cut ends in "..." and does not get " etc." as
    // well.
    const Case cases[] = {
        {0, 1, "Bob", "0123456789"},
        {0, 3, "Bob and 2 more", "0123456789 etc."},
        {1, 3, "ABCDEFGHIJKLMNOPQRST and 2 more", "G:Sales etc."},
        {2, 2, "A very long recipien +1", "0123456789012345678901234..."},
    };
    for (const Case& c : cases) {
        context_.destination_index = c.index;
        context_.destination_count = c.count;
        DocMonJobParams p;
        const DocMonJobRecord r = fill(p);
        EXPECT_EQ(p.destination_kind, 1);
        EXPECT_EQ(p.job_type, DOCMON_JOB_FAX_TIMED);
        EXPECT_EQ(std::string(r.fax_name), c.name) << c.index;
        EXPECT_EQ(std::string(r.fax_number), c.number) << c.index;
    }
    // The context still describes a fax job, so this shows that the item overrides it.
    set_number(381, 1);
    DocMonJobParams p;
    fill(p);
    EXPECT_EQ(p.destination_kind, 0) << "item 381 = 1 reports a print job";
}

}  // namespace
