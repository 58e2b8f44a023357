// The package INF reader: fields, quotes, comments, continued lines and [Strings].
#include <gtest/gtest.h>

#include "platform/setup/inf_file.h"

namespace {

// Feeds INF text to setup_ParseInf and compares the fields it stores with the expected lists. This
// helper looks a line up by section and key and answers "<missing>" when there is none, which
// keeps a missing key apart from a key with an empty value. The cases cover splitting and quoting,
// substitution from [Strings], and malformed text.
std::vector<std::string> fields_of(const SetupInf& inf, const char* section, const char* key)
{
    const SetupInfLine* line = setup_InfLine(setup_InfSection(inf, section), key);
    return line != nullptr ? line->fields : std::vector<std::string>{"<missing>"};
}

TEST(SetupInf, FieldsAreSplitUnquotedAndCutAtComments)
{
    const SetupInf inf = setup_ParseInf(
        "\xEF\xBB\xBF[Version]\r\n"
        "Signature=\"$Windows NT$\"\r\n"
        "[Models.NTamd64]\r\n"
        "  \"QUARN QX-M470\"  =  Install_Hb , QUARNQX-M470 ; the model\r\n"
        "[Install_Hb]\r\n"
        "CopyFiles = A,\"B; with, comma\" , C\r\n"
        "Quoted = \"say \"\"hi\"\"\"\r\n"
        "Empty =\r\n"
        "Joined = first, \\\r\n"
        "   second\r\n"
        "[install_hb]\r\n"
        "More = 1\r\n");
    using V = std::vector<std::string>;
    EXPECT_EQ(fields_of(inf, "Version", "Signature"), V{"$Windows NT$"});
    // The lookup uses other case than the text for both section and key. The extra parentheses
    // keep the commas in the braces from splitting the macro's arguments.
    EXPECT_EQ(fields_of(inf, "models.ntamd64", "quarn qx-m470"), (V{"Install_Hb", "QUARNQX-M470"}));
    EXPECT_EQ(fields_of(inf, "Install_Hb", "CopyFiles"), (V{"A", "B; with, comma", "C"}));
    EXPECT_EQ(fields_of(inf, "Install_Hb", "Quoted"), V{"say \"hi\""});
    // Nothing after the equals sign still gives one field, an empty one.
    EXPECT_EQ(fields_of(inf, "Install_Hb", "Empty"), V{""});
    EXPECT_EQ(fields_of(inf, "Install_Hb", "Joined"), (V{"first", "second"}));
    // A section named twice is one section.
    EXPECT_EQ(fields_of(inf, "INSTALL_HB", "More"), V{"1"});
    // Four headers give three sections, because [Install_Hb] and [install_hb] fold together.
    EXPECT_EQ(inf.sections.size(), 3u);
}

TEST(SetupInf, StringsAreSubstitutedInsideFieldsAndKeys)
{
    // [Strings] stands last, so its values must also reach lines that come before it.
    const SetupInf inf = setup_ParseInf(
        "[Manufacturer]\n%MFG%=%MFG%,NTamd64\n"
        "[Install]\nLanguageMonitor=%LM%\nPercent=100%%\nUnknown=%NONE%\nInside=x%MFG%y\n"
        "[Strings]\nMFG=\"QUARN\"\nLM=\"Mon Name,monfile.dll\"\n");
    using V = std::vector<std::string>;
    EXPECT_EQ(fields_of(inf, "Manufacturer", "QUARN"), (V{"QUARN", "NTamd64"}));
    // A substituted comma is text, not a field separator.
    EXPECT_EQ(fields_of(inf, "Install", "LanguageMonitor"), V{"Mon Name,monfile.dll"});
    EXPECT_EQ(fields_of(inf, "Install", "Percent"), V{"100%"});
    // A name that [Strings] does not define stays as written, percent signs included.
    EXPECT_EQ(fields_of(inf, "Install", "Unknown"), V{"%NONE%"});
    EXPECT_EQ(fields_of(inf, "Install", "Inside"), V{"xQUARNy"});
}

TEST(SetupInf, LinesOutsideSectionsAndBrokenHeadersDoNotCrash)
{
    // In turn: a key before any section, a header without its bracket, an empty header, a bare
    // equals sign, an open quote, and a final backslash with no line to continue.
    const SetupInf inf = setup_ParseInf("orphan=1\n[Open\nkey=v\n[]\n=\n\"unterminated\n\\");
    EXPECT_EQ(setup_InfValue(setup_InfSection(inf, "Open"), "key"), "v");
    EXPECT_EQ(setup_InfValue(setup_InfSection(inf, "Open"), "missing", "fallback"), "fallback");
    EXPECT_EQ(setup_InfSection(inf, "orphan"), nullptr);
}

}  // namespace
