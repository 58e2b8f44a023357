// The TempFile operations over the file wrappers, the register and the temporary names.
#include "render/base/temp_file.h"

#include <cstring>

#include "driver_core/base/runtime_messages.h"
#include "platform/ui/window.h"
#include "platform/win32/resource.h"
#include "platform/win32/wsprintf.h"
#include "render/base/file_access.h"
#include "render/base/temp_names.h"
#include "render/base/temp_register.h"

namespace {

// Keeps a record's path, handle, position and size in step over the raw file calls. Writes and
// reads first seek to the record's own position, so where the handle's pointer was left does not
// matter. tmpf_Init has to come first, because tmpf_Create and tmpf_Delete act on whatever path
// and handle they find. A failing write loops through tmpf_AskRetry; a cancel clears `valid`, and
// usable() then refuses the record until it is deleted or created anew.
constexpr WCHAR kFallbackCaption[] = u"Error";
constexpr WCHAR kFallbackWriteFailed[] =
    u"Unable to write to print file. \nCheck that you have sufficient disk space on %c drive. \n\n"
    u"Click \"OK\" to try again or \n\"Cancel\" to stop printing.";
constexpr int kCaptionChars = 15;
constexpr int kTextChars = 255;
constexpr int kFormattedChars = 1024;  // what wsprintfW may write

// The handle is set after the clearing because zero is not the mark for no file. Nothing is closed
// here, so an open file must be closed before.
void reset(TempFile* file)
{
    const HMODULE module = file->module;
    std::memset(file, 0, sizeof *file);
    file->module = module;
    file->file = INVALID_HANDLE_VALUE;
}

bool usable(const TempFile* file)
{
    return file && file->valid && file->file != INVALID_HANDLE_VALUE;
}

}  // namespace

int tmpf_Init(TempFile* file, int cleanup, HMODULE module)
{
    if (!file)
        return -1;
    if (cleanup)
        tmpf_CleanupStale();
    // Stored before reset(), which carries the module over from a record that may hold nothing
    // valid yet.
    file->module = module;
    reset(file);
    return 0;
}

int tmpf_Create(TempFile* file)
{
    if (!file)
        return -1;
    if (file->path[0])
        tmpf_Delete(file);
    reset(file);
    WCHAR path[MAX_PATH];
    if (MakeDefaultTempFileName(path) != 0)
        return -1;
    const HANDLE handle = file_Open(path, FILE_OPEN_CREATE);
    if (handle == INVALID_HANDLE_VALUE) {
        // Making the name has already created the file, and no key names it yet, so the cleanup
        // would not find it.
        DeleteFileW(path);
        return -1;
    }
    std::memcpy(file->path, path, sizeof path);
    file->file = handle;
    tmpf_Register(file->path);
    file->valid = 1;
    return 0;
}

int tmpf_Delete(TempFile* file)
{
    if (!file)
        return -1;
    int result = 0;
    // `valid` is not asked, so a cancelled record is deleted too. Closing comes first, since the
    // file cannot be deleted while this unshared handle is open.
    if (file->file != INVALID_HANDLE_VALUE && !file_Close(file->file))
        result = -1;
    if (file->path[0]) {
        if (!DeleteFileW(file->path))
            result = -1;
        tmpf_Unregister(file->path);
    }
    reset(file);
    return result;
}

int tmpf_IsOpen(const TempFile* file)
{
    return usable(file) ? 1 : -1;
}

int tmpf_Write(TempFile* file, const void* bytes, DWORD length)
{
    // The length must fit the int answer, and the end must fit a DWORD: at position 0xFFFFFFF0 a
    // write of 15 bytes passes and one of 16 is refused.
    if (!usable(file) || (!bytes && length) || length > 0x7FFFFFFF || file->position > 0xFFFFFFFF - length)
        return -1;
    const BYTE* from = static_cast<const BYTE*>(bytes);
    DWORD done = 0;
    while (done < length) {
        DWORD written = 0;
        // Seeking in each round puts a retry where the last one stopped: if 4096 of 10000 bytes
        // were written, the next round writes 5904 bytes at position + 4096.
        const bool placed = file_SeekSet(file->file, file->position + done) == file->position + done;
        const bool ok = placed && file_Write(file->file, from + done, length - done, &written);
        done += placed ? written : 0;
        if (ok)
            continue;
        if (tmpf_AskRetry(file) != 1) {
            file->valid = 0;
            return -1;
        }
    }
    // Moved only once all bytes are written. Rewriting inside the file keeps the size: 300 bytes
    // at 200 of 1000 give position 500, size 1000.
    file->position += length;
    if (file->position > file->size)
        file->size = file->position;
    return static_cast<int>(length);
}

int tmpf_Read(TempFile* file, void* buffer, DWORD length)
{
    if (!usable(file) || (!buffer && length) || length > 0x7FFFFFFF)
        return -1;
    // With size 1000 and position 900, a request for 300 bytes becomes one for 100.
    const DWORD left = file->position < file->size ? file->size - file->position : 0;
    const DWORD wanted = length < left ? length : left;
    if (file_SeekSet(file->file, file->position) != file->position)
        return -1;
    DWORD read = 0;
    if (!file_Read(file->file, buffer, wanted, &read))
        return -1;
    file->position += read;
    return static_cast<int>(read);
}

int tmpf_Seek(TempFile* file, DWORD offset)
{
    if (!usable(file) || offset > file->size || offset > 0x7FFFFFFF)
        return -1;
    file->position = offset;
    return static_cast<int>(offset);
}

int tmpf_SeekEnd(TempFile* file)
{
    return usable(file) ? tmpf_Seek(file, file->size) : -1;
}

DWORD tmpf_GetSize(const TempFile* file)
{
    return usable(file) ? file->size : 0;
}

int tmpf_AskRetry(const TempFile* file)
{
    if (!file)
        return 2;
    const WCHAR drive = file->path[0] && file->path[1] == u':'
                            ? static_cast<WCHAR>(file->path[0] >= u'a' && file->path[0] <= u'z' ? file->path[0] - 32
                                                                                                 : file->path[0])
                            : u' ';
    WCHAR caption[kCaptionChars + 1];
    if (LoadStringW(file->module, TMPF_STR_CAPTION, caption, kCaptionChars + 1) <= 0)
        std::memcpy(caption, kFallbackCaption, sizeof kFallbackCaption);
    WCHAR format[kTextChars + 1];
    const WCHAR* used = format;
    if (LoadStringW(file->module, TMPF_STR_WRITE_FAILED, format, kTextChars + 1) <= 0)
        used = kFallbackWriteFailed;
    WCHAR text[kFormattedChars + 1];
    wsprintfW(text, used, drive);
    text[kTextChars] = 0;
    const int answer = ShowMessage(GetActiveWindow(), text, caption, MB_SETFOREGROUND | MB_ICONINFORMATION | MB_OKCANCEL);
    // Any answer but OK counts as cancel, so a box that cannot be shown ends the write loop.
    return answer == IDOK ? 1 : 2;
}
