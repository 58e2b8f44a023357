// Reading the setup ini through the ANSI profile functions.
#include "installer/setup_model/setup_ini.h"

#include <cstring>

#include "installer/base/ansi_field.h"
#include "installer/base/install_records.h"
#include "platform/win32/profile.h"

// inst_CollectModelInfPaths walks these in array order for each model, so the order here sets the
// order of its paths.
const char* const kSetupModelTables[4] = {"kwid2bja.ini", "kwid2ben.ini", "kwid2dja.ini", "kwid2den.ini"};

namespace {

struct PdlNameRow {
    LONG pdl_type;
    const char* name;
};

static const PdlNameRow kPdlNames[] = {
    {PDL_PCL,      "PCL"},
    {PDL_PS_COLOR, "PS_COLOR"},
    {PDL_PS_MONO,  "PS_MONO"},
    {PDL_FAX,      "FAX"},
    {PDL_HB,       "HB"},
    {PDL_XPS,      "XPS"},
};

// The list answer of the key names of a section, as one text with zeros between.
std::string key_names(const std::string& ini, const std::string& section)
{
    // Starting size only; the loop doubles it until the whole list fits.
    std::string names(4096, '\0');
    for (;;) {
        // A null key name asks for all key names of the section instead of one value.
        const DWORD n = GetPrivateProfileStringA(section.c_str(), nullptr, "", names.data(),
                                                 static_cast<DWORD>(names.size()), ini.c_str());
        // A cut list is reported as the buffer size less 2, so 4094 from 4096 characters means try
        // again with 8192, while 4093 is complete. At 1 << 20 characters the growth stops and the
        // list is taken as it is.
        if (n + 2 < names.size() || names.size() >= (1u << 20)) {
            names.resize(n);
            return names;
        }
        names.resize(names.size() * 2);
    }
}

bool same_nocase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Setting bit 0x20 turns 'A' (0x41) into 'a' (0x61). Only ASCII letters are folded; other
        // bytes must match exactly, whatever the locale.
        const char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] | 0x20) : a[i];
        const char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] | 0x20) : b[i];
        if (x != y)
            return false;
    }
    return true;
}

}  // namespace

const char* inst_PdlName(LONG pdl_type)
{
    for (const PdlNameRow& row : kPdlNames)
        if (row.pdl_type == pdl_type)
            return row.name;
    return nullptr;
}

std::string inst_ReadIniValue(const std::string& ini, const std::string& section, const std::string& key,
                              const char* fallback)
{
    char value[kInstallTextWidth];
    // A value that does not fit is cut to the buffer without any sign to the caller; an absent
    // section or key gives the fallback.
    GetPrivateProfileStringA(section.c_str(), key.c_str(), fallback, value, sizeof value, ini.c_str());
    // A zero inside the line ends the value, as it ends the text in the buffer.
    return std::string(value, strnlen(value, sizeof value - 1));
}

// Looks through the names, not the value, so a key with an empty value still counts as present.
bool inst_IniKeyPresent(const std::string& ini, const std::string& section, const std::string& key)
{
    const std::string names = key_names(ini, section);
    // Each step jumps over one name and its zero; the string's own terminator closes the last
    // name.
    for (std::size_t at = 0; at < names.size(); at += std::strlen(names.c_str() + at) + 1)
        if (same_nocase(names.c_str() + at, key))
            return true;
    return false;
}

std::vector<std::string> inst_SplitList(std::string_view value)
{
    std::vector<std::string> items;
    while (true) {
        const std::size_t comma = value.find(',');
        const std::string_view item = value.substr(0, comma);
        // The first empty item ends the list: "A,B,,C" gives A and B, "A," gives A, and ",A" or an
        // empty value gives nothing. Blanks are not trimmed.
        if (item.empty())
            return items;
        items.emplace_back(item);
        if (comma == std::string_view::npos)
            return items;
        value.remove_prefix(comma + 1);
    }
}

bool inst_ReadModelList(const std::string& ini, std::vector<std::string>& models)
{
    // Two steps: the list value holds key names, and each of those keys, read from the same
    // section, holds a model.
    const std::vector<std::string> keys = inst_SplitList(inst_ReadIniValue(ini, kSetupSettingSection, kSetupPrinterListKey));
    if (keys.empty())
        return false;
    for (const std::string& key : keys) {
        const std::string model = inst_ReadIniValue(ini, kSetupSettingSection, key);
        if (model.empty())
            return false;
        // Models are appended, so earlier contents stay, and a failure at a later key leaves those
        // already added.
        models.push_back(model);
    }
    return true;
}

bool inst_ModelsOfferPdls(const std::string& ini, const std::vector<std::string>& models)
{
    // An empty model list passes, as no model fails the test.
    for (const std::string& model : models)
        if (inst_ReadIniValue(ini, model, kSetupPdlListKey).empty())
            return false;
    return true;
}

std::string inst_InfPath(const std::string& ini, const std::string& ini_folder, const std::string& model,
                         const std::string& pdl_name, const std::string& suffix)
{
    const std::string folder_key = pdl_name + suffix;
    std::string folder = inst_ReadIniValue(ini, model, folder_key);
    const std::string inf_value = inst_ReadIniValue(ini, model, folder_key + kSetupInfKeyEnd);
    const std::size_t comma = inf_value.find(',');
    // The INF name is the text before the first comma, so a value without a comma, or starting
    // with one, yields no path.
    if (folder.empty() || comma == std::string::npos || comma == 0)
        return {};
    std::string base;
    // Only a drive letter and colon make a folder absolute; anything else is taken relative to
    // ini_folder.
    const bool absolute = folder.size() >= 2 && folder[1] == ':' && ((folder[0] | 0x20) >= 'a' && (folder[0] | 0x20) <= 'z');
    if (!absolute) {
        base = ini_folder;
        // Only leading steps are resolved: "..\..\drv" calls inst_ParentFolder twice and leaves
        // "drv", while a ".." further in stays in the path.
        while (folder.compare(0, 3, "..\\") == 0) {
            base = inst_ParentFolder(base);
            folder.erase(0, 3);
        }
    }
    inst_TrimTrailingSeparators(folder);
    std::string path = absolute ? folder : base;
    // The folder may be used up by now, as with "..\"; the INF then sits directly in base and no
    // second separator is added.
    if (!absolute && !folder.empty())
        path += "\\" + folder;
    path += "\\" + inf_value.substr(0, comma);
    // The strict comparison leaves room for the ending zero in a buffer of kInstallTextWidth; a
    // longer path is dropped, not cut.
    return path.size() < kInstallTextWidth ? path : std::string();
}
