// The file lists of a driver's "CopyFiles", their target folders by target type and
// [DestinationDirs], and the colour profile among them.
#include "installer/inf/file_lists.h"

#include <strings.h>

#include <cstdlib>
#include <vector>

#include "installer/base/os_code.h"
#include "installer/file_copy/file_paths.h"
#include "installer/inf/cdll.h"
#include "platform/win32/profile.h"

namespace {

constexpr const char* kDestinationDirsSection = "DestinationDirs";
constexpr const char* kCopyFilesKey = "CopyFiles";
constexpr const char* kMonitorItem = "MONITOR";  // the system INF's monitor section, not ours
constexpr const char* kPnpSection = " ";
constexpr LONG kOsCodeWindows95 = 1;

// [DestinationDirs] ids.
constexpr long kDirSystem = 11;
constexpr long kDirColour = 23;
constexpr long kDirMonitor = 66002;
constexpr long kDirIcm = 66003;

// The three places a listed file can go. The [DestinationDirs] id of a file section picks one,
// with the driver folder as the default; the language monitor file goes to the system folder
// whatever its id.
struct TargetFolders {
    std::string driver;
    std::string colour;
    std::string system;
};

bool same_nocase(const std::string& a, const std::string& b)
{
    return strcasecmp(a.c_str(), b.c_str()) == 0;
}

std::string cms_colour_directory()
{
    char folder[kInfValueSize] = {};
    DWORD size = sizeof folder;
    const CDllCms cms;
    // The path is copied into a string before the library is released with cms. An empty result
    // stands for failure, which folders_for passes on.
    return cms.GetColorDirectory(folder, &size) ? std::string(folder) : std::string();
}

bool folders_for(const InfState& state, int type, TargetFolders& folders)
{
    const std::string& base = state.driver_directory;
    switch (type) {
    case INF_TARGET_OWN: folders.driver = base; break;
    // Sibling folders are reached through the leading "..\" rule of inst_JoinPath: the base
    // "C:\d\x64" gives "C:\d\WIN40" here and "C:\d\W32X86\3" for INF_TARGET_NT_X86_V3.
    case INF_TARGET_WIN40: folders.driver = inst_JoinPath(base, "..\\WIN40"); break;
    case INF_TARGET_NT_X86_V2:
        folders.driver = state.saved_platform_class == PLATFORM_CLASS_X64 ? inst_JoinPath(base, "..\\W32X86") : base;
        break;
    case INF_TARGET_NT_X86_V3: folders.driver = inst_JoinPath(base, "..\\W32X86\\3"); break;
    default: return false;
    }
    // For the other target types all files are gathered in one folder, whatever their ids; only
    // INF_TARGET_OWN goes on to replace the system folder and, where the class has colour
    // profiles, the colour folder.
    folders.colour = folders.driver;
    folders.system = folders.driver;
    if (type != INF_TARGET_OWN)
        return true;
    folders.system = state.system_directory;
    if (inst_ClassHasColourProfiles(state.platform_class)) {
        // On Windows 95 the folder is derived from the driver folder, so the colour-management
        // library is not loaded there.
        folders.colour = state.os_code == kOsCodeWindows95 ? inst_JoinPath(folders.driver, "Color") : cms_colour_directory();
        if (folders.colour.empty())
            return false;
    }
    return true;
}

std::vector<std::string> section_lines(const std::string& inf_path, const std::string& section, DWORD size)
{
    std::vector<char> buffer(size);
    const DWORD length = GetPrivateProfileSectionA(section.c_str(), buffer.data(), size, inf_path.c_str());
    std::vector<std::string> out;
    // The buffer holds zero-terminated lines one after another. For "a.dll" and "b.dll" the length
    // is 12, and the position goes 0, 6, 12 and stops.
    for (DWORD at = 0; at < length && buffer[at] != 0;) {
        const std::string line(buffer.data() + at);
        at += static_cast<DWORD>(line.size()) + 1;
        out.push_back(inst_CleanInfValue(line));
    }
    return out;
}

std::vector<std::string> copy_items(const std::string& inf_path, const std::string& install, DWORD size, bool& present)
{
    std::vector<char> value(size);
    // The default "\x01" tells a missing key from an empty one: a missing key returns exactly that
    // character, an empty value returns length 0 and counts as present.
    const DWORD length = GetPrivateProfileStringA(install.c_str(), kCopyFilesKey, "\x01", value.data(), size, inf_path.c_str());
    present = !(length == 1 && value[0] == '\x01');
    if (!present)
        return {};
    return inst_CleanedItems(inst_CleanInfValue(std::string_view(value.data(), length)));
}

long destination_id(const std::string& inf_path, const std::string& section)
{
    // strtol stops at the first character that is not a digit, so "66003,sub" gives 66003. Text
    // without a leading number gives 0, which matches none of the known ids and so means the
    // driver folder.
    return std::strtol(inst_InfValue(inf_path, kDestinationDirsSection, section).c_str(), nullptr, 10);
}

// Appends the "CopyFiles" items of an install section; `folder_of` gives a file section's
// folder from its [DestinationDirs] id. False at the first name that is not plain.
template <typename FolderOf>
bool append_items(const std::string& inf_path, const std::vector<std::string>& items, const std::string& monitor_file,
                  const TargetFolders& folders, bool twice_for_monitor, FolderOf folder_of, InfFileLists& lists)
{
    // Both lists grow together, so folders[i] belongs to files[i]; the name is checked before
    // either is touched.
    auto add = [&](const std::string& file, const std::string& folder) {
        if (!inst_PlainInfName(file))
            return false;
        lists.files.push_back(file);
        lists.folders.push_back(folder);
        return true;
    };
    for (const std::string& item : items) {
        // An item with "@" names a file directly; any other item names a section that lists files.
        if (!item.empty() && item.front() == '@') {
            const std::string file = item.substr(1);
            const bool monitor = !monitor_file.empty() && same_nocase(file, monitor_file);
            if (!add(file, monitor ? folders.system : folders.driver))
                return false;
            // With the flag set, "@mon.dll" as the monitor file gives two entries: one in the
            // system folder and one in the driver folder. Monitor files found in a file section
            // are listed once.
            if (monitor && twice_for_monitor && !add(file, folders.driver))
                return false;
            continue;
        }
        if (item.empty() || same_nocase(item, kMonitorItem))
            continue;
        // The id belongs to the section, so it is looked up once for all its lines.
        const std::string folder = folder_of(destination_id(inf_path, item));
        for (const std::string& line : section_lines(inf_path, item, kInfListSize)) {
            if (line.empty())
                continue;
            const bool monitor = !monitor_file.empty() && same_nocase(line, monitor_file);
            if (!add(line, monitor ? folders.system : folder))
                return false;
        }
    }
    return true;
}

bool fail(InfFileLists& lists)
{
    // Entries added before the bad name are dropped, so a caller does not see a partial list.
    lists = InfFileLists{};
    return false;
}

}  // namespace

bool inst_FileLists(InfState& state, const std::string& inf_path, const std::string& driver, int target_type,
                    InfFileLists& lists)
{
    lists = InfFileLists{};
    InfDriverInfo info;
    TargetFolders folders;
    if (!inst_DriverDescription(state, inf_path, driver, info) || !folders_for(state, target_type, folders))
        return false;
    // Every name later joined to a folder is checked before anything is listed.
    std::string profile;
    if (!inst_PlainInfName(inst_ManufacturerName(inf_path)) || !inst_ColourProfile(state, inf_path, driver, profile))
        return false;
    const std::string install = inst_InstallSection(state, inf_path, driver);
    bool present = false;
    // The present flag is not tested here. Where the class has colour profiles, inst_ColourProfile
    // has already refused a missing "CopyFiles"; for other classes a missing key gives empty lists
    // and success.
    const std::vector<std::string> items = copy_items(inf_path, install, kInfListSize, present);
    const bool twice = target_type == INF_TARGET_OWN && state.platform_class == PLATFORM_CLASS_NT_X86_V2;
    auto folder_of = [&](long id) {
        // Ids 11 and 66002 go to the system folder, 23 and 66003 to the colour folder, and the
        // rest, 0 included, to the driver folder.
        if (id == kDirSystem || id == kDirMonitor)
            return folders.system;
        if (id == kDirColour || id == kDirIcm)
            return folders.colour;
        return folders.driver;
    };
    if (!append_items(inf_path, items, info.monitor_file, folders, twice, folder_of, lists))
        return fail(lists);
    return true;
}

bool inst_ColourProfile(InfState& state, const std::string& inf_path, const std::string& driver, std::string& profile)
{
    profile.clear();
    if (!inst_ClassHasColourProfiles(state.platform_class))
        return true;
    const std::string install = inst_InstallSection(state, inf_path, driver);
    if (install.empty())
        return false;
    bool present = false;
    const std::vector<std::string> items = copy_items(inf_path, install, kInfProfileListSize, present);
    if (!present)
        return false;
    for (const std::string& item : items) {
        // A file named with "@" has no section of its own and so no id to mark it as a profile.
        if (item.empty() || item.front() == '@')
            continue;
        const long id = destination_id(inf_path, item);
        if (id != kDirColour && id != kDirIcm)
            continue;
        // The first section with a colour id decides: its first line is the profile, and an empty
        // section is a failure, not a reason to look further.
        const std::vector<std::string> lines = section_lines(inf_path, item, kInfProfileListSize);
        if (lines.empty() || !inst_PlainInfName(lines.front()))
            return false;
        profile = lines.front();
        return true;
    }
    // No colour section is still a success; the empty profile tells the caller that the driver has
    // none.
    return true;
}

bool inst_PnpFileLists(InfState& state, const std::string& inf_path, const std::string& driver, InfFileLists& lists)
{
    lists = InfFileLists{};
    InfDriverInfo info;
    if (state.driver_directory.empty() || !inst_DriverDescription(state, inf_path, driver, info))
        return false;
    const std::string value = inst_InfValue(inf_path, kPnpSection, "\"" + driver + "\"");
    // The install section is the text before the first comma: "SECT,ID" gives "SECT". Without a
    // comma find returns npos and substr keeps the whole value.
    const std::string install = inst_CleanInfValue(value.substr(0, value.find(',')));
    if (install.empty())
        return false;
    bool present = false;
    const std::vector<std::string> items = copy_items(inf_path, install, kInfListSize, present);
    // All three folders are the same here, so neither an id nor a match with the monitor file
    // changes where a file goes.
    const TargetFolders folders{state.driver_directory, state.driver_directory, state.driver_directory};
    auto folder_of = [&](long) { return folders.driver; };
    if (!append_items(inf_path, items, info.monitor_file, folders, false, folder_of, lists))
        return fail(lists);
    return true;
}
