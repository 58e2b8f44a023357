// The label composer with the resource module's access-key marker, keys and suffix.
#include <gtest/gtest.h>

#include <string>

#include "driver_ui/common/page_strings.h"
#include "driver_ui/common/tests/page_fixture.h"
#include "driver_ui/common/value_text.h"

namespace {
// Checks how a label is put together from a source text, a value, an access-key string and a
// suffix, using strings of the real resource module. The key letter is marked inside the source
// where it occurs; otherwise the key string follows the value. The tests then call the variant
// that loads its source by id, and last the capacity limit.
constexpr int kWidthKey = 9214;  // "(&W)"
constexpr int kColon = 466;      // ":"
constexpr int kWidthText = 372;  // "Width"
}  // namespace

class ValueText : public pages_test::PageDirectory {};

TEST_F(ValueText, MarksTheAccessKeyInTheSourceOrAppendsIt)
{
    struct Case {
        const char16_t* source;
        int key, suffix;
        const char16_t* value;
        const char16_t* label;
    };
    // The letter after the marker in (&W) is searched for in the source only. Length has no w, so
    // the whole key string goes after the value and before the suffix.
    const Case cases[] = {
        {u"Paper width", kWidthKey, kColon, u" (90-216)", u"Paper &width (90-216):"},
        {u"Length", kWidthKey, kColon, u" (90-216)", u"Length (90-216)(&W):"},
        {u"WIDE", kWidthKey, kColon, nullptr, u"&WIDE:"},             // either case matches
        {u"Width", PG_NO_STRING, kColon, u" x", u"Width x:"},         // no key string
        {u"Width", kWidthKey, PG_NO_STRING, nullptr, u"&Width"},       // no suffix
        {u"Width", kColon, PG_NO_STRING, nullptr, u"Width:"},          // a key string without the marker
        {u"", kWidthKey, kColon, u"1", u"1(&W):"},
    };
    HINSTANCE resources = GetResourceInstance();
    for (const Case& c : cases) {
        WCHAR out[64];
        ASSERT_TRUE(ComposeValueText(resources, out, 64, c.source, c.key, c.suffix, c.value));
        EXPECT_EQ(std::u16string(out), c.label);
    }
    WCHAR out[64];
    ASSERT_TRUE(ResourceValueText(resources, out, 64, kWidthText, kWidthKey, kColon, u" (90-216)"));
    EXPECT_EQ(std::u16string(out), u"&Width (90-216):");
    // Key and suffix may be left out, but a source is required, so the same no-string id fails
    // here, as does an id that loads no text.
    EXPECT_FALSE(ResourceValueText(resources, out, 64, PG_NO_STRING, kWidthKey, kColon, nullptr));
    EXPECT_FALSE(ResourceValueText(resources, out, 64, 65000, kWidthKey, kColon, nullptr));
}

TEST_F(ValueText, FailsRatherThanWritePastTheCapacity)
{
    HINSTANCE resources = GetResourceInstance();
    // "Paper &width (90-216):" is 22 characters: 23 with its terminator.
    WCHAR out[32];
    // The filler shows any write past the capacity: with 22 the slot at index 22 must keep its
    // mark, and with 23 the slot at index 23.
    for (int i = 0; i < 32; ++i)
        out[i] = u'#';
    EXPECT_FALSE(ComposeValueText(resources, out, 22, u"Paper width", kWidthKey, kColon, u" (90-216)"));
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[22], u'#');
    EXPECT_TRUE(ComposeValueText(resources, out, 23, u"Paper width", kWidthKey, kColon, u" (90-216)"));
    EXPECT_EQ(out[23], u'#');
    EXPECT_FALSE(ComposeValueText(nullptr, out, 23, u"Paper width", kWidthKey, kColon, nullptr));
    EXPECT_FALSE(ComposeValueText(resources, nullptr, 23, u"Paper width", kWidthKey, kColon, nullptr));
}
