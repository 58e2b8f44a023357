// Reading and checking the printer profile: the file is outside input, so its size is
// checked before anything is read, and LittleCMS checks its structure as it opens it.
#include "outside/colour_library/vlx_profile.h"

#include "outside/colour_library/vlx_library.h"
#include "platform/win32/file_io.h"
#include "platform/win32/handle.h"

namespace {

// The 128-byte header and the tag count: nothing shorter can be a profile.
constexpr LONGLONG kMinProfileBytes = 132;

// How sRGB reaches the printer (as it would print a photograph), and how the printer's
// colours come back to sRGB (its paper white as white).
constexpr cmsUInt32Number kPrintIntent = INTENT_PERCEPTUAL;
constexpr cmsUInt32Number kProofIntent = INTENT_RELATIVE_COLORIMETRIC;

}  // namespace

bool vlx_ReadProfileFile(const WCHAR* path, std::vector<BYTE>* bytes, std::string* reason)
{
    if (path == nullptr || path[0] == 0) {
        *reason = "no profile path";
        return false;
    }
    // Never a FIFO or a device, which could hold the document start forever.
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_REGULAR_FILE_ONLY, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        *reason = "the profile cannot be opened as a regular file";
        return false;
    }
    bool done = false;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file, &size))
        *reason = "the profile's size cannot be read";
    else if (size.QuadPart < kMinProfileBytes)
        *reason = "the profile is too short (" + std::to_string(size.QuadPart) + " bytes)";
    else if (size.QuadPart > LONGLONG{kVlxMaxProfileBytes})
        *reason = "the profile is too large (" + std::to_string(size.QuadPart) + " bytes)";
    else {
        bytes->resize(static_cast<std::size_t>(size.QuadPart));
        DWORD read = 0;
        if (!ReadFile(file, bytes->data(), static_cast<DWORD>(bytes->size()), &read, nullptr) ||
            read != bytes->size())
            *reason = "the profile cannot be read whole";
        else
            done = true;
    }
    CloseHandle(file);
    return done;
}

cmsHTRANSFORM vlx_BuildProofing(cmsContext context, const BYTE* bytes, std::size_t size, std::string* reason)
{
    if (size > kVlxMaxProfileBytes) {
        *reason = "the profile is too large (" + std::to_string(size) + " bytes)";
        return nullptr;
    }
    cmsHPROFILE printer = cmsOpenProfileFromMemTHR(context, bytes, static_cast<cmsUInt32Number>(size));
    if (printer == nullptr) {
        *reason = "LittleCMS cannot read the profile";
        return nullptr;
    }
    cmsHTRANSFORM proof = nullptr;
    if (cmsGetDeviceClass(printer) != cmsSigOutputClass) {
        *reason = "not a printer profile";
    } else {
        cmsHPROFILE srgb = cmsCreate_sRGBProfileTHR(context);
        if (srgb == nullptr)
            *reason = "no memory for the sRGB profile";
        else {
            proof = cmsCreateProofingTransformTHR(context, srgb, TYPE_BGR_8, srgb, TYPE_BGR_8, printer, kPrintIntent,
                                                  kProofIntent, cmsFLAGS_SOFTPROOFING);
            if (proof == nullptr)
                *reason = "LittleCMS cannot build a proofing transform from the profile";
            cmsCloseProfile(srgb);
        }
    }
    cmsCloseProfile(printer);
    return proof;
}
