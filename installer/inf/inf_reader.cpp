// The INF reader: values through the profile functions, the models-section choice by the
// running system's table, a driver's install section and description.
#include "installer/inf/inf_reader.h"

#include <strings.h>

#include <vector>

#include "installer/base/os_code.h"
#include "platform/win32/profile.h"

namespace {

// Finds a driver's install section and description through a chain of ini lookups in its INF.
// inst_DriverDescription calls inst_InstallSection, which calls inst_ModelsSection, which picks a
// section by matching the OS code and platform class in InfState against a rule table. The names
// read from [Manufacturer] are left in the state on the way. Values are cleaned of comments,
// blanks and quotes, while key names stay as listed because a second lookup needs them in that
// form. A missing section or key comes back as an empty string, and "NULL" says that no models
// section fits the system.
constexpr const char* kManufacturerSection = "Manufacturer";
constexpr const char* kStringsSection = "Strings";
constexpr const char* kOemUrlsSection = "OEM URLS";
constexpr DWORD kKeyListSize = 4096;

// How a decorated section is looked for: a listed name that contains the undecorated name, a
// full stop and the decoration, or one that equals it without regard to case.
enum class Test { none, contains, equals };
struct SectionTest {
    Test test;
    const char* decoration;
};

// The models-section choice: the OsCode range, the platform classes (a bit per class, 0 for
// any), the tests in order and whether no match gives the undecorated name or "NULL".
struct ModelsRule {
    LONG first_code;
    LONG last_code;
    unsigned classes;
    // Rows with fewer than three tests leave the rest zero-initialised, which gives Test::none and
    // a null decoration. Test::none must therefore stay the first enumerator, as it ends the list.
    SectionTest tests[3];
    bool undecorated_fallback;
};
constexpr unsigned kAnyClass = 0;
// The shift is defined for 0 to 31 only, so a class from outside needs a range check first, as in
// rule_for.
constexpr unsigned class_bit(LONG platform_class) { return 1u << platform_class; }

// first, last, classes, tests, fallback
static const ModelsRule kModelsRules[] = {
    {1, 3, kAnyClass, {{Test::none, ""}}, true},
    {12, 14, kAnyClass, {{Test::none, ""}}, true},
    {15, 17, class_bit(3), {{Test::contains, "NTx86.5"}, {Test::equals, "NTx86"}, {Test::equals, "NT"}}, true},
    {15, 17, class_bit(0) | class_bit(2), {{Test::none, ""}}, true},
    {18, 22, kAnyClass, {{Test::contains, "NTx86.6"}, {Test::equals, "NTx86"}, {Test::equals, "NT"}}, true},
    {101, 103, class_bit(6), {{Test::contains, "NTamd64.5"}, {Test::equals, "NTamd64"}}, false},
    {101, 103, class_bit(3), {{Test::contains, "NTx86.5"}, {Test::equals, "NTx86"}, {Test::equals, "NT"}}, true},
    {101, 103, class_bit(0) | class_bit(2), {{Test::none, ""}}, true},
    {107, 108, kAnyClass, {{Test::contains, "NTamd64.6"}, {Test::equals, "NTamd64"}}, false},
    {111, 112, kAnyClass, {{Test::contains, "NTamd64.6"}, {Test::equals, "NTamd64"}}, false},
    {115, 116, kAnyClass, {{Test::contains, "NTamd64.6"}, {Test::equals, "NTamd64"}}, false},
};

// The first row that fits wins. Code 16 with class 3 gets the "NTx86.5" row, while code 16 with
// class 6 fits no row and gives null, which inst_ModelsSection turns into "NULL".
const ModelsRule* rule_for(LONG os_code, LONG platform_class)
{
    for (const ModelsRule& r : kModelsRules) {
        const bool classed = r.classes == kAnyClass ||
                             (platform_class >= 0 && platform_class < 32 && (r.classes & class_bit(platform_class)) != 0);
        if (os_code >= r.first_code && os_code <= r.last_code && classed)
            return &r;
    }
    return nullptr;
}

bool contains_nocase(const std::string& text, const std::string& part)
{
    // Adding to the left side, rather than subtracting the sizes, keeps the unsigned arithmetic
    // from wrapping when part is longer than text.
    for (std::size_t at = 0; at + part.size() <= text.size(); ++at)
        if (strncasecmp(text.c_str() + at, part.c_str(), part.size()) == 0)
            return true;
    return false;
}

// The names of a zero-separated list.
std::vector<std::string> names_of(const char* list, DWORD length)
{
    std::vector<std::string> out;
    // For "A", zero, "BC", zero with length 5, the names start at 0 and 2, and the next position,
    // 5, ends the loop. An empty name also ends it.
    for (DWORD at = 0; at < length && list[at] != 0;) {
        out.emplace_back(list + at);
        at += static_cast<DWORD>(out.back().size()) + 1;
    }
    return out;
}

// A null key makes the profile function list the section's key names, each ended by a zero. Names
// beyond kKeyListSize bytes are cut off, and a missing section gives an empty list.
std::vector<std::string> key_names(const std::string& inf_path, const char* section)
{
    std::vector<char> list(kKeyListSize);
    const DWORD length =
        GetPrivateProfileStringA(section, nullptr, "", list.data(), static_cast<DWORD>(list.size()), inf_path.c_str());
    return names_of(list.data(), length);
}

}  // namespace

std::string inst_CleanInfValue(std::string_view value)
{
    // The comment goes first, so that the blanks before it become trailing ones: ' "abc" ; note'
    // turns into '"abc"' and then 'abc'.
    const std::size_t semicolon = value.find(';');
    if (semicolon != std::string_view::npos)
        value = value.substr(0, semicolon);
    const std::size_t first = value.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    value = value.substr(first, value.find_last_not_of(" \t\r\n") - first + 1);
    // A last quote is dropped only after a leading one. Blanks inside the quotes survive, since
    // trimming is already done. The second empty test covers a value that is a single quote.
    if (!value.empty() && value.front() == '"') {
        value.remove_prefix(1);
        if (!value.empty() && value.back() == '"')
            value.remove_suffix(1);
    }
    return std::string(value);
}

DWORD inst_ReadInfValue(const char* section, const char* key, const char* fallback, char* buffer, DWORD size,
                        const std::string& inf_path)
{
    const DWORD length = GetPrivateProfileStringA(section, key, fallback, buffer, size, inf_path.c_str());
    // A key list holds zeros between its names and must not be cleaned as one value. The size test
    // also protects the "size - 1" below from wrapping.
    if (key == nullptr || length == 0 || size == 0)
        return length;
    const std::string cleaned = inst_CleanInfValue(std::string_view(buffer, length));
    const DWORD kept = static_cast<DWORD>(cleaned.size() < size ? cleaned.size() : size - 1);
    // The copy writes no terminator, so the zero is set by hand. Cleaning works on a separate
    // string, so writing back into the buffer it came from is no overlap.
    cleaned.copy(buffer, kept);
    buffer[kept] = 0;
    return kept;
}

std::string inst_InfValue(const std::string& inf_path, const std::string& section, const std::string& key)
{
    char value[kInfValueSize];
    const DWORD length = inst_ReadInfValue(section.c_str(), key.c_str(), "", value, sizeof value, inf_path);
    return std::string(value, length);
}

// Replaces a value only when it is one token from end to end: "%MON%" is looked up, but
// "%MON%,a.dll" comes back as it is. A key that [Strings] lacks leaves the value with its percent
// signs.
std::string inst_SubstituteInfString(const std::string& inf_path, const std::string& value)
{
    if (value.size() < 2 || value.front() != '%' || value.back() != '%')
        return value;
    const std::string key = value.substr(1, value.size() - 2);
    char found[kInfValueSize];
    // A key given without a value reads as the fallback, so a missing one is told apart.
    const char* kMissing = "\x01";
    const DWORD length = inst_ReadInfValue(kStringsSection, key.c_str(), kMissing, found, sizeof found, inf_path);
    if (length == 1 && found[0] == kMissing[0])
        return value;
    return std::string(found, length);
}

// Empty items are kept, so positions hold: "a,,b" gives "a", "" and "b". Even an empty value gives
// one empty item, which is why callers may use front() without a test.
std::vector<std::string> inst_CleanedItems(std::string_view value)
{
    std::vector<std::string> out;
    std::size_t at = 0;
    while (true) {
        const std::size_t comma = value.find(',', at);
        out.push_back(inst_CleanInfValue(value.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at)));
        if (comma == std::string_view::npos)
            return out;
        at = comma + 1;
    }
}

bool inst_ClassHasColourProfiles(LONG platform_class)
{
    return platform_class == PLATFORM_CLASS_WIN40 || platform_class == PLATFORM_CLASS_NT_X86 ||
           platform_class == PLATFORM_CLASS_X64;
}

bool inst_PlainInfName(std::string_view name)
{
    // The ".." test looks anywhere in the name, so "a..b" is refused too.
    return !name.empty() && name.find_first_of("\\/:") == std::string_view::npos &&
           name.find("..") == std::string_view::npos;
}

std::string inst_ModelsSection(InfState& state, const std::string& inf_path)
{
    const std::vector<std::string> manufacturers = key_names(inf_path, kManufacturerSection);
    if (manufacturers.empty())
        return {};
    const std::string first = manufacturers.front().substr(0, manufacturers.front().find(','));
    char raw[kInfValueSize];
    // Read without cleaning, because inst_CleanedItems cleans item by item after the split.
    const DWORD length = GetPrivateProfileStringA(kManufacturerSection, first.c_str(), "", raw, sizeof raw, inf_path.c_str());
    if (length == 0)
        return {};
    const std::vector<std::string> items = inst_CleanedItems(std::string(raw, length));
    state.models_section = items.front();
    state.models_sections.assign(1, items.front());
    // "Model,NTx86.5,NTamd64" gives "Model", "Model.NTx86.5" and "Model.NTamd64".
    for (std::size_t i = 1; i < items.size(); ++i)
        state.models_sections.push_back(items.front() + "." + items[i]);

    const ModelsRule* rule = rule_for(state.os_code, state.platform_class);
    if (rule == nullptr)
        return kInfNoSection;
    // The tests form the outer loop, so the rule's order of preference beats the order in the INF.
    // With code 16 and class 3, "Model.NTx86.5.1" contains "Model.NTx86.5" and is taken even if
    // "Model.NTx86" is listed before it.
    for (const SectionTest& t : rule->tests) {
        if (t.test == Test::none)
            break;
        const std::string wanted = state.models_section + "." + t.decoration;
        for (const std::string& listed : state.models_sections) {
            const bool found = t.test == Test::contains ? contains_nocase(listed, wanted)
                                                        : strcasecmp(listed.c_str(), wanted.c_str()) == 0;
            if (found)
                return listed;
        }
    }
    // With code 107 and only "Model.NTx86" listed, both tests fail and the answer is "NULL"; with
    // code 20 that section matches the second test.
    return rule->undecorated_fallback ? state.models_section : std::string(kInfNoSection);
}

std::string inst_InstallSection(InfState& state, const std::string& inf_path, const std::string& driver)
{
    const std::string models = inst_ModelsSection(state, inf_path);
    if (models.empty() || models == kInfNoSection)
        return {};
    // The driver name is looked up in quotes, as the models section writes its keys. The install
    // section is the part of the value before the first comma, and the second cleaning removes
    // blanks left in front of that comma.
    const std::string value = inst_InfValue(inf_path, models, "\"" + driver + "\"");
    return inst_CleanInfValue(value.substr(0, value.find(',')));
}

bool inst_DriverDescription(InfState& state, const std::string& inf_path, const std::string& driver, InfDriverInfo& info)
{
    const std::string install = inst_InstallSection(state, inf_path, driver);
    if (install.empty())
        return false;
    // Cleared here so that no field of an earlier driver remains. A later false return leaves the
    // fields partly filled, so they count only on true.
    info = InfDriverInfo{};
    info.data_file = inst_InfValue(inf_path, install, "DataFile");
    if (info.data_file.empty())
        info.data_file = install;
    const std::string data_section = inst_InfValue(inf_path, install, "DataSection");
    if (data_section.empty())
        return false;
    // Assigned either way, so an INF without "Include" clears a flag left by an earlier one.
    state.includes_system_inf = strcasecmp(inst_InfValue(inf_path, install, "Include").c_str(), kInfSystemPrinterInf) == 0;
    std::string monitor = inst_InfValue(inf_path, install, "LanguageMonitor");
    if (!monitor.empty() && monitor.front() == '%')
        monitor = inst_SubstituteInfString(inf_path, monitor);
    // Leading empty items are skipped but later ones keep their place: ",Name,a.dll" gives the
    // name and the file, while "Name,,a.dll" gives an empty file. Without a monitor, parts stays
    // empty and so do both fields.
    std::vector<std::string> parts;
    for (const std::string& item : inst_CleanedItems(monitor))
        if (!item.empty() || !parts.empty())
            parts.push_back(item);
    if (!parts.empty())
        info.monitor_name = parts[0];
    if (parts.size() > 1)
        info.monitor_file = parts[1];
    info.driver_file = inst_InfValue(inf_path, data_section, "DriverFile");
    if (info.driver_file.empty())
        info.driver_file = install;
    info.help_file = inst_InfValue(inf_path, data_section, "HelpFile");
    info.config_file = inst_InfValue(inf_path, data_section, "ConfigFile");
    // Must follow the driver file's own default, since it may take over the install section's name
    // from there.
    if (info.config_file.empty())
        info.config_file = info.driver_file;
    info.default_data_type = inst_InfValue(inf_path, data_section, "DefaultDataType");
    // The help file and the monitor are optional and are checked only when given. The monitor name
    // is not a file name, so just a backslash is refused in it.
    if (!inst_PlainInfName(info.data_file) || !inst_PlainInfName(info.driver_file) || !inst_PlainInfName(info.config_file) ||
        (!info.help_file.empty() && !inst_PlainInfName(info.help_file)) ||
        (!info.monitor_file.empty() && !inst_PlainInfName(info.monitor_file)) ||
        (!info.monitor_name.empty() && info.monitor_name.find('\\') != std::string::npos))
        return false;
    return true;
}

std::string inst_ManufacturerName(const std::string& inf_path)
{
    const std::vector<std::string> manufacturers = key_names(inf_path, kManufacturerSection);
    if (manufacturers.empty())
        return {};
    // Cleaning comes before substitution, because a quote around "%key%" would hide the percent
    // signs.
    return inst_SubstituteInfString(inf_path, inst_CleanInfValue(manufacturers.front()));
}

std::string inst_OemUrl(const std::string& inf_path)
{
    const std::string manufacturer = inst_ManufacturerName(inf_path);
    // Both sides are compared after substitution and with regard to case. The value is then read
    // with the key as listed, not with its cleaned form.
    for (const std::string& key : key_names(inf_path, kOemUrlsSection))
        if (inst_SubstituteInfString(inf_path, inst_CleanInfValue(key)) == manufacturer)
            return inst_InfValue(inf_path, kOemUrlsSection, key);
    return {};
}
