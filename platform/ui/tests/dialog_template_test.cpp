// The dialog template format: what is written reads back, and damaged blocks are refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/dialog_template.h"

namespace {

// Builds a template block, parses it back, then damages copies of a good block and checks that
// each is refused with its own reason. sample() feeds both tests with values that a careless
// format would lose: a negative x, an accented caption, an id above 16 bits and an empty text. The
// damage is done at fixed offsets, so a change to the header's layout must be followed there.
ui::DialogTemplate sample()
{
    ui::DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION;
    t.x = -3;
    t.cx = 180;
    t.cy = 90;
    t.point_size = 8;
    t.caption = u"Réglages";
    t.font = u"MS Shell Dlg";
    t.controls.push_back({WS_CHILD | BS_AUTOCHECKBOX, 0, 5, 6, 70, 10, 1002, u"BUTTON", u"&Tick"});
    t.controls.push_back({WS_CHILD | ES_PASSWORD, WS_EX_CLIENTEDGE, 5, 20, 70, 12, 0x10001, u"EDIT", u""});
    return t;
}

TEST(DialogTemplate, WhatIsBuiltReadsBack)
{
    const std::vector<BYTE> bytes = ui::dialog_template_build(sample());
    ui::DialogTemplate t;
    std::string error;
    ASSERT_TRUE(ui::dialog_template_parse(bytes.data(), bytes.size(), t, &error)) << error;
    EXPECT_EQ(t.x, -3);
    EXPECT_EQ(t.caption, u"Réglages");
    EXPECT_EQ(t.font, u"MS Shell Dlg");
    ASSERT_EQ(t.controls.size(), 2u);
    EXPECT_EQ(t.controls[0].text, u"&Tick");
    EXPECT_EQ(t.controls[1].id, 0x10001u);
    EXPECT_EQ(t.controls[1].ex_style, WS_EX_CLIENTEDGE);
    // Strings are a 2-byte count and 2 bytes a character, without terminator or padding: 8 letters
    // of caption make 16, 12 of font make 24, BUTTON 12, &Tick 10, EDIT 8 and the empty text 0.
    EXPECT_EQ(bytes.size(), sizeof(DialogTemplateHeader) + 2 + 16 + 2 + 24 +
                                2 * sizeof(DialogControlHeader) + (2 + 12 + 2 + 10) + (2 + 8 + 2));
}

TEST(DialogTemplate, DamageIsRefusedWithItsReason)
{
    const std::vector<BYTE> good = ui::dialog_template_build(sample());
    struct Case {
        const char* what;
        std::vector<BYTE> bytes;
        const char* error;
    };
    std::vector<BYTE> magic = good;
    magic[3] = '3';
    std::vector<BYTE> longer = good;
    longer.push_back(0);
    std::vector<BYTE> many = good;
    many[22] = 0xFF;  // the control count
    many[23] = 0xFF;
    std::vector<BYTE> caption = good;
    // The count now claims 255 characters where 8 were written.
    caption[24] = 0xFF;  // the caption's count
    // The builder accepts a control without a class, so the parser has to catch it.
    std::vector<BYTE> no_class = ui::dialog_template_build([] {
        ui::DialogTemplate t = sample();
        t.controls[1].class_name.clear();
        return t;
    }());
    // The header-only case still claims two controls, and that is reported before the missing
    // caption. The cut of 3 bytes removes the last text's count and one byte of EDIT.
    const Case cases[] = {
        {"empty", {}, "shorter than a template header"},
        {"header only", std::vector<BYTE>(good.begin(), good.begin() + 24), "more controls than the template holds"},
        {"another magic", magic, "not a dialog template"},
        {"a byte too many", longer, "bytes after the last control"},
        {"a count beyond the bytes", many, "more controls than the template holds"},
        {"a caption beyond the bytes", caption, "caption or font runs past the end"},
        {"cut inside a control", std::vector<BYTE>(good.begin(), good.end() - 3),
         "control class or text runs past the end"},
        {"a control without a class", no_class, "control without a class"},
    };
    for (const Case& c : cases) {
        ui::DialogTemplate t;
        std::string error;
        EXPECT_FALSE(ui::dialog_template_parse(c.bytes.data(), c.bytes.size(), t, &error)) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
    }
}

}  // namespace
