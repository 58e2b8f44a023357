// The form list: our printer's papers matched to the spooler's forms, user forms and the queries.
#include <gtest/gtest.h>

#include <vector>

#include "driver_core/model/ddd_context.h"
#include "driver_core/model/dme_config.h"
#include "driver_core/tests/model/ddd_test_support.h"
#include "platform/spooler/drivers_forms.h"
#include "platform/spooler/printer_store.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/state_dir.h"
#include "settings_items/item_engine.h"

using namespace ddd_test;

namespace {

// Checks the list that joins a model's papers with the forms known to the spooler. The fixture
// creates a printer and two user forms in a private state directory, opens a model and switches
// the form database on in the settings block. A test then builds the list on the context and
// queries it by number, name, index or size. The queries need a list built earlier and report its
// absence by a code of their own.
constexpr size_t SETTINGS_BLOCK = 5432;

class DmeForms : public ::testing::Test {
protected:
    // The order counts: the state directory is set before the printer and the forms are stored, so
    // they land there, and the printer is stored before it can be opened by name.
    void SetUp() override
    {
        state = win32::create_temporary_directory("dme_forms");
        ASSERT_FALSE(state.empty());
        win32::set_state_directory(state);
        ddd_SetModuleDirectory(wide(bin_dir().string()));
        spooler::PrinterRecord record;
        record.name = u"Colour Office";
        record.driver = u"QX-M470";
        spooler::store_put_printer(record);
        std::u16string name = record.name;
        ASSERT_TRUE(OpenPrinterW(name.data(), &printer, nullptr));
        add_form(u"Postcard 100x148", 100000, 148000);
        add_form(u"Banner", 330000, 1200000);
        std::u16string path = wide((bin_dir() / "DVC5200.DDD").string());
        context = ddd_OpenContextForFile(path.c_str());
        ASSERT_NE(context, nullptr);
        block.assign(SETTINGS_BLOCK, 0);
        // Function 5201 set to 1 turns the form database on for this block. A zeroed block leaves
        // it off, and then no list is built.
        LONG on = 1;
        ASSERT_EQ(dma_SetValue(5201, nullptr, block.data(), 1, 4, &on), 0);
    }
    void TearDown() override
    {
        ddd_CloseContext(context);
        ClosePrinter(printer);
        // The state directory is unset before its tree is deleted, so that nothing later resolves
        // to a removed path.
        win32::set_state_directory("");
        win32::remove_directory_tree(state);
    }
    void add_form(std::u16string name, LONG width, LONG height)
    {
        // The machine's forms, as its administrator added them.
        ASSERT_TRUE(spooler::store_put_form({name, FORM_USER, {width, height}, {0, 0, width, height}}));
    }
    std::string state;
    HANDLE printer = nullptr;
    DddContext* context = nullptr;
    std::vector<BYTE> block;
};

// Building with the setting off counts as success yet leaves no list, so a caller has to ask
// dme_HasFormList and not rely on the return value.
TEST_F(DmeForms, NoListWithoutTheFormDatabaseSetting)
{
    std::vector<BYTE> off(SETTINGS_BLOCK, 0);
    EXPECT_EQ(dme_GetFormDbSetting(context, off.data()), 0);
    EXPECT_EQ(dme_BuildFormList(printer, context, off.data()), 1);
    EXPECT_FALSE(dme_HasFormList(context));
    WORD count = 0;
    EXPECT_EQ(dme_GetFormCount(context, &count, 3), DME_NO_LIST);
    EXPECT_EQ(dme_GetFormCount(nullptr, &count, 3), DME_NO_CONTEXT);
}

TEST_F(DmeForms, ModelPapersComeFirstThenFittingUserForms)
{
    ASSERT_EQ(dme_GetFormDbSetting(context, block.data()), 1);
    ASSERT_EQ(dme_BuildFormList(printer, context, block.data()), 1);
    ASSERT_TRUE(dme_HasFormList(context));
    WORD model = 0, user = 0, all = 0, without_custom = 0;
    // The last argument selects what is counted: 1 the model's papers, 2 the user forms, 3 both,
    // and 4 both without the custom paper.
    ASSERT_EQ(dme_GetFormCount(context, &model, 1), 1);
    ASSERT_EQ(dme_GetFormCount(context, &user, 2), 1);
    ASSERT_EQ(dme_GetFormCount(context, &all, 3), 1);
    ASSERT_EQ(dme_GetFormCount(context, &without_custom, 4), 1);
    EXPECT_EQ(model, 10);
    EXPECT_GT(user, 0);
    EXPECT_EQ(all, model + user);
    EXPECT_EQ(without_custom, all - 1);
    EXPECT_LE(all, 64);  // the model's capacity

    // A4 is the ninth built-in form.
    WORD paper = 9, index = 0;
    ASSERT_EQ(dme_FindForm(context, DME_FORM_PAPER, &paper, DME_FORM_INDEX, &index), 1);
    EXPECT_EQ(index, 9);
    ULONGLONG size = 0;
    ASSERT_EQ(dme_FindForm(context, DME_FORM_PAPER, &paper, DME_FORM_SIZE, &size), 1);
    // Sizes are in tenths of a millimetre, packed with the width in the low 32 bits and the height
    // in the high ones: 210 by 297 mm is 2100 and 2970.
    EXPECT_EQ(size, 2100u | (2970ull << 32));

    // The custom paper has index 0, the default custom size and the paper's margins.
    WORD custom = 256;
    SIZEL extent{}, printable{};
    POINTL lb{}, rt{};
    ASSERT_EQ(dme_GetFormGeometry(context, custom, &extent, &printable, &lb, &rt), 1);
    EXPECT_EQ(extent.cx, 2100);
    EXPECT_EQ(extent.cy, 2970);
    EXPECT_EQ(lb.x, 42);
    EXPECT_EQ(rt.y, 42);
    // A margin of 42 on both sides leaves 2100 - 84 = 2016.
    EXPECT_EQ(printable.cx, 2100 - 84);
    ASSERT_EQ(dme_FindForm(context, DME_FORM_PAPER, &custom, DME_FORM_INDEX, &index), 1);
    EXPECT_EQ(index, 0);

    std::u16string postcard = u"Postcard 100x148", banner = u"Banner";
    WORD number = 0;
    ASSERT_EQ(dme_FindForm(context, DME_FORM_NAME, postcard.c_str(), DME_FORM_PAPER, &number), 1);
    // User forms get paper numbers from 512 upwards, clear of the model's own numbers such as 9
    // and 256.
    EXPECT_GE(number, 512);
    // The banner, 330 by 1200 mm, is among the spooler's forms but does not fit the model, so it
    // was left out of the list.
    EXPECT_EQ(dme_FindForm(context, DME_FORM_NAME, banner.c_str(), DME_FORM_PAPER, &number), DME_NOT_FOUND);

    void* names = nullptr;
    DWORD bytes = 0;
    WORD custom_position = 999;
    ASSERT_EQ(dme_GetFormNames(context, DME_FORM_NAME, &names, &bytes, FALSE, &custom_position), 1);
    // A name takes a fixed 64 characters, or 128 bytes. With FALSE the custom paper is skipped,
    // and its position variable keeps the 999 it started with.
    EXPECT_EQ(bytes, 128u * without_custom);
    EXPECT_EQ(custom_position, 999);
    EXPECT_EQ(std::u16string(static_cast<WCHAR*>(names)), u"A4");
    std::free(names);
    ASSERT_EQ(dme_GetFormNames(context, DME_FORM_PAPER, &names, &bytes, TRUE, &custom_position), 1);
    EXPECT_EQ(bytes, 2u * all);
    // With TRUE the custom paper is included and its position is reported, which is an index into
    // the array just returned.
    EXPECT_EQ(static_cast<WORD*>(names)[custom_position], 256);
    std::free(names);

    WCHAR first[64] = {};
    ASSERT_EQ(dme_GetFormByIndex(context, 0, DME_FORM_NAME, first), 1);
    EXPECT_EQ(std::u16string(first), u"A4");
    EXPECT_EQ(dme_GetFormByIndex(context, all, DME_FORM_NAME, first), DME_NOT_FOUND);
    // An unknown key kind is an error and gets a different code from a search that finds nothing.
    EXPECT_EQ(dme_FindForm(context, 7, &paper, DME_FORM_NAME, first), DME_FAILED);
}

// A model paper whose name is missing from the spooler's forms fails the whole build instead of
// being skipped.
TEST_F(DmeForms, APaperWithoutItsFormFailsTheList)
{
    TempDir dir;
    json model = small_model();
    model["info"]["41"] = 8;
    model["records"]["17"] = json::array({{{"id", 1}, {"a", {1000, 1000}}, {"b", {1000, 1000}}}});
    model["records"]["10"] = json::array(
        {{{"id", 9}, {"name", "A4"}, {"size", 1}, {"size3", 1}, {"margins", 1}},
         {{"id", 300}, {"name", "Odd Paper"}, {"size", 1}, {"size3", 1}, {"margins", 1}}});
    auto path = wide(dir.write("m.ddd", ddd_writer::compile(model).file).string());
    DddContext* small = ddd_OpenContextForFile(path.c_str());
    ASSERT_NE(small, nullptr);
    auto cfg = wide(dir.write_text("m.cfg", "[DME,1]\nformdb.mode=1\n").string());
    small->dme = dme_LoadDme(cfg.c_str(), 1);
    EXPECT_EQ(dme_BuildFormList(printer, small, block.data()), DME_FAILED);
    EXPECT_FALSE(dme_HasFormList(small));
    // The missing form is added with the paper's size, 1000 tenths or 100 mm square. The build is
    // then repeated on the same context, so a failed attempt must leave it usable.
    add_form(u"Odd Paper", 100000, 100000);
    EXPECT_EQ(dme_BuildFormList(printer, small, block.data()), 1);
    WORD count = 0;
    EXPECT_EQ(dme_GetFormCount(small, &count, 1), 1);
    EXPECT_EQ(count, 2);
    // A capacity below the number of papers fails.
    model["info"]["41"] = 1;
    auto tight = wide(dir.write("t.ddd", ddd_writer::compile(model).file).string());
    DddContext* narrow = ddd_OpenContextForFile(tight.c_str());
    ASSERT_NE(narrow, nullptr);
    narrow->dme = dme_LoadDme(cfg.c_str(), 1);
    // Odd Paper has its form by now, so the capacity of 1 for two papers is what makes this build
    // fail.
    EXPECT_EQ(dme_BuildFormList(printer, narrow, block.data()), DME_FAILED);
    ddd_CloseContext(narrow);
    ddd_CloseContext(small);
}

}  // namespace
