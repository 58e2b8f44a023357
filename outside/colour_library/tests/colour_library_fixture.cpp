// The colour library's test fixture.
#include "outside/colour_library/tests/colour_library_fixture.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "driver_core/model/ddd_context.h"
#include "platform/win32/state_dir.h"
#include "platform/win32/wide_string.h"

// Finds the colour library and its printer profile through the model data, loads the library and
// gives the tests its entry points, pictures and an independent LittleCMS transform to compare
// with. SetUp has to succeed first, because write_profile, load and run_picture depend on the
// directory and function table it prepares. Engines opened through load are remembered and freed
// in TearDown, while a test that calls vlx_.load directly frees its own. A picture passes through
// the library twice in the same strips, first to be measured and then to be converted.
std::string model_file_name(const std::string& model_file, WORD number)
{
    const std::u16string path = driver_file(model_file);
    DddContext* context = ddd_OpenContextForFile(path.c_str());
    if (context == nullptr)
        return "";
    // Stays null when the lookup gives no name, which makes the free below harmless. Otherwise the
    // string belongs to this function and is released after its conversion.
    WCHAR* name = nullptr;
    std::string answer;
    if (ddd_GetFileName(&context->primary, number, &name) == DDD_OK && name != nullptr)
        answer = win32::wide_to_utf8(name);
    std::free(name);
    ddd_CloseContext(context);
    return answer;
}

std::string driver_directory()
{
    const char* dir = std::getenv("PACKAGE_BIN_DIR");
    // Without the variable the path is relative, so the tests then depend on the working
    // directory.
    return dir ? dir : "bin";
}

std::u16string driver_file(const std::string& name)
{
    return win32::windows_path(driver_directory()) + u"\\" + win32::utf8_to_wide(name);
}

std::vector<BYTE> file_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector, not an error.
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
}

std::vector<BYTE> installed_profile()
{
    return file_bytes(driver_directory() + "/" + model_file_name("DVC5200.DDD", 1));
}

std::vector<BYTE> srgb_profile_as(cmsProfileClassSignature device_class)
{
    cmsHPROFILE profile = cmsCreate_sRGBProfile();
    // Only the class in the header changes; the colour data remains that of sRGB.
    cmsSetDeviceClass(profile, device_class);
    cmsUInt32Number size = 0;
    // With no buffer LittleCMS just reports the size needed; the second call fills a vector of
    // that size.
    cmsSaveProfileToMem(profile, nullptr, &size);
    std::vector<BYTE> bytes(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    return bytes;
}

ReferenceProof::ReferenceProof(const std::vector<BYTE>& profile)
{
    // Null when LittleCMS cannot read the bytes. The transform then stays null too, and apply must
    // not be called.
    cmsHPROFILE printer = cmsOpenProfileFromMem(profile.data(), static_cast<cmsUInt32Number>(profile.size()));
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    if (printer != nullptr)
        transform = cmsCreateProofingTransform(srgb, TYPE_BGR_8, srgb, TYPE_BGR_8, printer, INTENT_PERCEPTUAL,
                                               INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_SOFTPROOFING);
    // A finished transform no longer needs its profiles, so they can be closed here.
    cmsCloseProfile(srgb);
    if (printer != nullptr)
        cmsCloseProfile(printer);
}

ReferenceProof::~ReferenceProof()
{
    if (transform != nullptr)
        cmsDeleteTransform(transform);
}

std::vector<BYTE> ReferenceProof::apply(const std::vector<BYTE>& pixels) const
{
    std::vector<BYTE> out(pixels.size());
    // LittleCMS counts pixels, not bytes: 96 bytes are 32 pixels.
    cmsDoTransform(transform, pixels.data(), out.data(), static_cast<cmsUInt32Number>(pixels.size() / 3));
    return out;
}

std::vector<BYTE> Picture::strip(DWORD first_row, DWORD rows) const
{
    const std::size_t row_bytes = std::size_t{width} * 3;
    // Rows are packed without padding, and the range must lie inside the picture. At width 32 a
    // row has 96 bytes, so strip(4, 4) copies bytes 384 up to 768.
    return std::vector<BYTE>(pixels.begin() + first_row * row_bytes, pixels.begin() + (first_row + rows) * row_bytes);
}

Picture ramp_picture(DWORD height)
{
    Picture picture{256, height, {}};
    // Each row holds all 256 values in every channel, shifted from row to row. The pixel at x 0, y
    // 1 is blue 0, green 37 and red 346 & 0xFF = 90.
    for (DWORD y = 0; y < height; ++y)
        for (DWORD x = 0; x < 256; ++x) {
            picture.pixels.push_back(static_cast<BYTE>(x));                // blue: the ramp
            picture.pixels.push_back(static_cast<BYTE>((x + y * 37) & 0xFF));  // green and red: mixed
            picture.pixels.push_back(static_cast<BYTE>((255 - x + y * 91) & 0xFF));
        }
    return picture;
}

Picture range_picture(DWORD width, DWORD height, BYTE low, BYTE high)
{
    Picture picture{width, height, {}};
    // Both ends belong to the range. For 20 to 230 the span is 211, and component 100 becomes 20 +
    // 733 % 211 = 120.
    const unsigned span = high - low + 1u;
    for (std::size_t i = 0; i < std::size_t{width} * height * 3; ++i)
        picture.pixels.push_back(static_cast<BYTE>(low + (i * 7 + i / 3) % span));
    return picture;
}

void ColourLibraryTest::SetUp()
{
    dir_ = win32::create_temporary_directory("colour_library");
    ASSERT_FALSE(dir_.empty());
    win32::set_state_directory(dir_);
    ASSERT_TRUE(win32::make_directories(dir_ + "/drives/c/profiles"));
    const std::string name = model_file_name("DVC5200.DDD", 4);
    ASSERT_FALSE(name.empty()) << "the model names no colour library";
    module_ = LoadLibraryW(driver_file(name).c_str());
    ASSERT_NE(module_, nullptr) << name;
    // Fills the structure as an array of seven pointers, so its members must stand in the order of
    // kVlxEntryNames.
    void** slots = reinterpret_cast<void**>(&vlx_);
    for (int i = 0; i < 7; ++i) {
        slots[i] = reinterpret_cast<void*>(GetProcAddress(module_, kVlxEntryNames[i]));
        ASSERT_NE(slots[i], nullptr) << kVlxEntryNames[i];
    }
    colour_library_calls_ =
        win32::proc_as<decltype(colour_library_calls_)>(GetProcAddress(module_, "colour_library_calls"));
    set_answer_ = win32::proc_as<decltype(set_answer_)>(GetProcAddress(module_, "colour_library_set_answer"));
    engines_ = win32::proc_as<decltype(engines_)>(GetProcAddress(module_, "colour_library_engines"));
    reset_ = win32::proc_as<decltype(reset_)>(GetProcAddress(module_, "colour_library_reset"));
    ASSERT_TRUE(colour_library_calls_ && set_answer_ && engines_ && reset_);
    reset_();
}

void ColourLibraryTest::TearDown()
{
    // GoogleTest runs TearDown even after SetUp failed, when there may be no module to call.
    if (module_ != nullptr) {
        for (ULONGLONG engine : loaded_)
            vlx_.free(engine);
        EXPECT_EQ(engines_(), 0) << "every engine was freed";
        FreeLibrary(module_);
    }
    // Paths are turned away from the temporary directory before it is deleted.
    win32::set_state_directory("");
    win32::remove_directory_tree(dir_);
}

std::u16string ColourLibraryTest::write_profile(const std::string& name, const std::vector<BYTE>& bytes)
{
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // path is returned. A file of the same name is replaced.
    std::ofstream(dir_ + "/drives/c/profiles/" + name, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return u"c:\\profiles\\" + win32::utf8_to_wide(name);
}

ULONGLONG ColourLibraryTest::load(const std::vector<BYTE>& bytes)
{
    const ULONGLONG engine = vlx_.load(write_profile("printer.icc", bytes).c_str());
    if (engine != 0)
        loaded_.push_back(engine);
    return engine;
}

int ColourLibraryTest::run_picture(ULONGLONG engine, DWORD mode, const Picture& picture, DWORD rows,
                                   std::vector<BYTE>* out)
{
    // The values -100, -101 and -102 tell which step failed: begin, measuring or conversion.
    if (vlx_.begin(engine, mode) != VLX_OK)
        return -100;
    for (DWORD row = 0; row < picture.height; row += rows) {
        // The last strip may be shorter: 12 rows in strips of 5 go as 5, 5 and 2. A strip height
        // of 0 would never advance.
        const DWORD n = std::min(rows, picture.height - row);
        if (vlx_.param(engine, picture.strip(row, n).data(), picture.width, n) != VLX_OK)
            return -101;
    }
    const int end = vlx_.end(engine);
    // With another answer, such as VLX_NOTHING_TO_CHANGE, nothing is converted and the caller's
    // vector keeps its contents.
    if (end == VLX_OK && out != nullptr) {
        out->clear();
        for (DWORD row = 0; row < picture.height; row += rows) {
            const DWORD n = std::min(rows, picture.height - row);
            std::vector<BYTE> work(std::size_t{picture.width} * n * 3);
            if (vlx_.convert(engine, picture.strip(row, n).data(), work.data(), picture.width, n) != VLX_OK)
                return -102;
            out->insert(out->end(), work.begin(), work.end());
        }
    }
    vlx_.remove(engine);
    return end;
}
