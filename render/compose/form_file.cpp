// The form file and its folders.
#include "render/compose/form_file.h"

#include <string>

#include "driver_core/base/runtime_messages.h"
#include "driver_core/docmon/setting_ids.h"
#include "driver_core/settings/dm_settings.h"
#include "platform/ui/window.h"
#include "platform/win32/file_io.h"
#include "platform/win32/message_box.h"
#include "platform/win32/resource.h"
#include "render/device/device_channel.h"
#include "render/pdev.h"
#include "render/setting_ids.h"

namespace {

// Builds the form file's path from two text settings, makes its folder and brackets the channel's
// file copy that fills it. job_OpenFormFile checks the shape of folder and name, has
// job_EnsureFolderPath create the missing levels, then starts the copy; job_EndFormFile ends it on
// the same channel. A folder that is refused or cannot be made goes to ask_folder_failure, whose
// -1 or -2 decides whether the document prints without the file or fails.
constexpr UINT kFolderFailureText = 2;
constexpr UINT kFormFileWriteText = 4;
constexpr int kCaptionChars = 15;
constexpr int kTextChars = 255;
constexpr char16_t kYen = 0x00A5;
constexpr DWORD kPathChars = 260;

bool separator(char16_t c)
{
    return c == u'\\' || c == u'/' || c == kYen;
}

// Where the first level to create starts: after a drive, or after a network server and share.
std::size_t first_created_level(const std::u16string& path)
{
    std::size_t at = 0;
    if (path.size() >= 2 && separator(path[0]) && separator(path[1])) {
        at = 2;
        // Two rounds pass over server and share with the separators after each: "\\srv\share\a"
        // gives 12, the index of "a". When nothing follows the share the result is the path's
        // length, so nothing gets created.
        for (int part = 0; part < 2 && at < path.size(); ++part) {
            while (at < path.size() && !separator(path[at]))
                ++at;
            while (at < path.size() && separator(path[at]))
                ++at;
        }
        return at;
    }
    if (path.size() >= 2 && path[1] == u':')
        at = 2;
    while (at < path.size() && separator(path[at]))
        ++at;
    return at;
}

int ask_folder_failure(PDEV* pdev)
{
    WCHAR caption[kCaptionChars + 1] = {};
    WCHAR text[kTextChars + 1] = {};
    const HMODULE module = pdev->channel ? pdev->channel->module : nullptr;
    LoadStringW(module, CHAN_STR_CAPTION, caption, kCaptionChars + 1);
    LoadStringW(module, kFolderFailureText, text, kTextChars + 1);
    return ShowMessage(GetActiveWindow(), text, caption, MB_SETFOREGROUND | MB_ICONWARNING | MB_OKCANCEL) == IDOK ? -1
                                                                                                            : -2;
}

bool folder_exists(const std::u16string& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The folder and name come with the document: the folder must be a whole path (a drive or
// a network share) without "." or ".." levels, the name a plain file name.
bool dot_level(const std::u16string& level)
{
    return level == u"." || level == u"..";
}

bool acceptable_folder(const std::u16string& folder)
{
    if (folder.empty())
        return true;
    const bool network = folder.size() >= 2 && separator(folder[0]) && separator(folder[1]);
    const bool drive = folder.size() >= 3 && folder[1] == u':' && separator(folder[2]);
    if (!network && !drive)
        return false;
    std::size_t at = network ? 2 : 3;
    // The loop runs up to and including the length, so an empty last level after a closing
    // separator is looked at and accepted; substr allows that position. "C:\a\.." is taken as "a",
    // then "..", and refused.
    while (at <= folder.size()) {
        std::size_t end = at;
        while (end < folder.size() && !separator(folder[end]))
            ++end;
        const std::u16string level = folder.substr(at, end - at);
        if (dot_level(level) || level.find(u':') != std::u16string::npos)
            return false;
        at = end + 1;
    }
    return true;
}

bool acceptable_name(const std::u16string& name)
{
    if (name.empty() || dot_level(name))
        return false;
    for (char16_t c : name)
        if (separator(c) || c == u':')
            return false;
    return true;
}

}  // namespace

int job_EnsureFolderPath(PDEV* pdev, const WCHAR* folder)
{
    if (!pdev || !folder || !folder[0])
        return 0;
    const std::u16string path = folder;
    std::size_t at = first_created_level(path);
    while (at < path.size()) {
        std::size_t end = at;
        while (end < path.size() && !separator(path[end]))
            ++end;
        // Each level is tested with everything before it: "C:\a\b" gives "C:\a", then "C:\a\b", so
        // a parent exists before its child is made.
        const std::u16string level = path.substr(0, end);
        // The second look covers a level that another process made between the first look and the
        // create call, which then fails although the folder is there.
        if (!folder_exists(level) && !CreateDirectoryW(level.c_str(), nullptr) && !folder_exists(level))
            return ask_folder_failure(pdev);
        at = end;
        while (at < path.size() && separator(path[at]))
            ++at;
    }
    return 0;
}

int job_OpenFormFile(PDEV* pdev)
{
    if (!pdev || !pdev->channel)
        return -1;
    const std::u16string folder = dm_TextOf(FUNC_FORM_FOLDER, pdev->settings_image, pdev->settings_block);
    const std::u16string name = dm_TextOf(FUNC_STORED_JOB_NAME, pdev->settings_image, pdev->settings_block);
    // A place that is not a plain name in a whole folder is one that cannot be made.
    const int made = acceptable_folder(folder) && acceptable_name(name) ? job_EnsureFolderPath(pdev, folder.c_str())
                                                                         : ask_folder_failure(pdev);
    if (made == -2)
        return -1;
    if (made == -1)
        return 0;
    std::u16string path = folder;
    WCHAR short_form[kPathChars] = {};
    // The short form can only be asked for once the folder exists, hence after the creation step.
    // 0 is a failure and 260 or more a buffer too small; both keep the folder as given.
    const DWORD n = folder.empty() ? 0 : GetShortPathNameW(folder.c_str(), short_form, kPathChars);
    if (n > 0 && n < kPathChars)
        path = short_form;
    // An empty folder gets no separator, since "\name.wmq" would point at the drive's root instead
    // of the current folder.
    if (!path.empty() && !separator(path.back()))
        path += u'\\';
    path += name + u".wmq";
    pdev->channel->message_id = kFormFileWriteText;
    return chan_StartFileCopy(pdev->channel, path.c_str()) == 0 ? 1 : -1;
}

int job_EndFormFile(PDEV* pdev)
{
    if (!pdev || !pdev->channel)
        return -1;
    return chan_EndFileCopy(pdev->channel) == 0 ? 0 : -1;
}
