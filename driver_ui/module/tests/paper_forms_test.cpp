// AddMissingForms over our model and over one with papers the spooler does not know.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "driver_ui/module/paper_forms.h"
#include "driver_ui/module/tests/services_fixture.h"

namespace {

using namespace shell_test;

// The printer's forms by name.
std::map<std::u16string, FORM_INFO_1W> forms_of(HANDLE printer, std::vector<BYTE>& buffer)
{
    // The first call has no buffer, so it only reports the byte count in needed. The second fills
    // a buffer of that size and sets count. If it fails, count is expected to stay 0 and the map
    // comes back empty.
    DWORD needed = 0, count = 0;
    EnumFormsW(printer, 1, nullptr, 0, &needed, &count);
    buffer.assign(needed, 0);
    EnumFormsW(printer, 1, buffer.data(), needed, &needed, &count);
    std::map<std::u16string, FORM_INFO_1W> out;
    for (DWORD i = 0; i < count; ++i) {
        // Copying the FORM_INFO_1W copies the pName pointer, not the name, and that pointer leads
        // into buffer. The caller must therefore keep buffer unchanged for as long as it reads
        // pName from the map. The map's own keys are separate strings and don't depend on it.
        const FORM_INFO_1W& f = reinterpret_cast<FORM_INFO_1W*>(buffer.data())[i];
        out[f.pName] = f;
    }
    return out;
}

class PaperForms : public ShellServices {
protected:
    // Our model with three more papers: a postcard of its own size, custom slot 0 and one
    // whose size is none, so the spooler refuses its form.
    void install_model_with_more_papers()
    {
        json base = model_source("dvc_base.json");
        json model = model_source("dvc5200.json");
        // Sizes here are in tenths of a millimetre, while a form holds thousandths, so 1000 x 1480
        // must come out as 100000 x 148000. The a and b values are the same, so the postcard has
        // one size whichever is read.
        base["records"]["17"].push_back({{"id", 150}, {"a", {1000, 1480}}, {"b", {1000, 1480}}});
        base["records"]["17"].push_back({{"id", 151}, {"a", {0, 0}}, {"b", {0, 0}}});
        // The sizes stand in full in the base, and the model lists the same ids with from_base.
        // The papers below are split between the two sources in the same way.
        for (int size : {150, 151})
            model["records"]["17"].push_back({{"id", size}, {"from_base", true}});
        json postcard = base["records"]["10"][0];
        postcard["id"] = 350;
        postcard["name"] = {{"text", "Postcard"}};
        postcard["size"] = 150;
        postcard["size3"] = 150;
        postcard["margins"] = 2;  // 5 mm on every side
        json custom = base["records"]["10"][0];
        custom["id"] = 262;
        custom["name"] = {{"text", "Custom slot"}};
        // This copy is taken after the postcard is complete, so it differs from it in id, name and
        // size alone. A refusal then comes down to size record 151, which is 0 x 0.
        json broken = postcard;
        broken["id"] = 400;
        broken["name"] = {{"text", "No Size"}};
        broken["size"] = 151;
        for (const json& paper : {postcard, custom, broken}) {
            base["records"]["10"].push_back(paper);
            model["records"]["10"].push_back({{"id", paper["id"]}, {"from_base", true}});
        }
        install_model("model", base, model, u"More Papers");
    }
};

TEST_F(PaperForms, OurModelsPapersAreAllBuiltInForms)
{
    std::vector<BYTE> before_buffer, after_buffer;
    const auto before = forms_of(printer, before_buffer);
    EXPECT_TRUE(AddMissingForms(printer, context));
    EXPECT_EQ(forms_of(printer, after_buffer).size(), before.size());
    // A null printer handle must give false, even with a context that has just worked.
    EXPECT_FALSE(AddMissingForms(nullptr, context));
}

TEST_F(PaperForms, PapersTheSpoolerLacksBecomePrinterForms)
{
    install_model_with_more_papers();
    HANDLE more = open(u"More Papers");
    DddContext* more_context = ddd_OpenContext(more);
    ASSERT_NE(more_context, nullptr);
    // False here doesn't mean that nothing was added: the postcard and the custom slot are
    // expected among the forms below although one paper was refused.
    EXPECT_FALSE(AddMissingForms(more, more_context)) << "the paper without a size is refused";
    std::vector<BYTE> buffer;
    auto forms = forms_of(more, buffer);
    ASSERT_TRUE(forms.count(u"Postcard"));
    const FORM_INFO_1W& postcard = forms[u"Postcard"];
    EXPECT_EQ(postcard.Flags, FORM_PRINTER);
    EXPECT_EQ(postcard.Size.cx, 100000);
    EXPECT_EQ(postcard.Size.cy, 148000);
    // The imageable area is the sheet less 5 mm, or 5000, on every side: right is 100000 - 5000 =
    // 95000 and bottom is 148000 - 5000 = 143000.
    EXPECT_EQ(postcard.ImageableArea.left, 5000);
    EXPECT_EQ(postcard.ImageableArea.top, 5000);
    EXPECT_EQ(postcard.ImageableArea.right, 95000);
    EXPECT_EQ(postcard.ImageableArea.bottom, 143000);
    // A custom paper code takes the slot's name and the size of A4.
    ASSERT_TRUE(forms.count(u"Custom1"));
    EXPECT_EQ(forms[u"Custom1"].Size.cx, 210000);
    EXPECT_EQ(forms[u"Custom1"].Size.cy, 297000);
    EXPECT_FALSE(forms.count(u"No Size"));
    EXPECT_FALSE(forms.count(u"Custom slot"));

    // Once there, nothing is added again.
    const std::size_t count = forms.size();
    AddMissingForms(more, more_context);
    EXPECT_EQ(forms_of(more, buffer).size(), count);
    ddd_CloseContext(more_context);
    ClosePrinter(more);
}

}  // namespace
