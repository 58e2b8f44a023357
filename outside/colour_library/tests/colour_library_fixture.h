// What the colour library's tests share: the library loaded as the rendering module loads it
// (by the names the model data gives, through LoadLibraryW and GetProcAddress), profiles
// written to order, pictures, and LittleCMS's own proofing transform to compare with.
#pragma once

#include <gtest/gtest.h>
#include "outside/colour_library/vlx_lcms.h"

#include <string>
#include <vector>

#include "outside/colour_library/vlx_library.h"
#include "platform/win32/module.h"

// File-name string `number` of a model-data file in the driver directory ("DVC5200.DDD").
std::string model_file_name(const std::string& model_file, WORD number);
// The driver directory (the build's bin) and a file in it, as a Windows path.
std::string driver_directory();
std::u16string driver_file(const std::string& name);

// Bytes of a profile: the printer profile installed beside the library, one file's, or one
// LittleCMS makes (sRGB given another device class: as a printer profile its proof changes
// no colour).
std::vector<BYTE> installed_profile();
std::vector<BYTE> file_bytes(const std::string& path);
std::vector<BYTE> srgb_profile_as(cmsProfileClassSignature device_class);

// LittleCMS's proofing transform of those bytes, as the library's contract describes it.
struct ReferenceProof {
    explicit ReferenceProof(const std::vector<BYTE>& profile);
    ~ReferenceProof();
    std::vector<BYTE> apply(const std::vector<BYTE>& pixels) const;
    cmsHTRANSFORM transform = nullptr;
};

// Triplets of a picture, `width` wide, each strip `rows` high.
struct Picture {
    DWORD width = 0;
    DWORD height = 0;
    std::vector<BYTE> pixels;
    std::vector<BYTE> strip(DWORD first_row, DWORD rows) const;
};
// Every component value 0..255 in every channel, mixed (256 wide, `height` high).
Picture ramp_picture(DWORD height);
// Components spread over low..high only.
Picture range_picture(DWORD width, DWORD height, BYTE low, BYTE high);

class ColourLibraryTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A profile written into the test's own directory; its Windows path.
    std::u16string write_profile(const std::string& name, const std::vector<BYTE>& bytes);
    // An engine of those bytes (0 when refused).
    ULONGLONG load(const std::vector<BYTE>& bytes);
    // Both passes over a picture in strips of `rows`, in `mode`: the end answer, and the
    // converted pixels when it was 0.
    int run_picture(ULONGLONG engine, DWORD mode, const Picture& picture, DWORD rows, std::vector<BYTE>* out);
    std::string calls() const { return colour_library_calls_(); }

    std::string dir_;
    HMODULE module_ = nullptr;
    VlxEntryPoints vlx_{};
    decltype(&colour_library_calls) colour_library_calls_ = nullptr;
    decltype(&colour_library_set_answer) set_answer_ = nullptr;
    decltype(&colour_library_engines) engines_ = nullptr;
    decltype(&colour_library_reset) reset_ = nullptr;
    std::vector<ULONGLONG> loaded_;
};
