// Fuzzes the migration of DEVMODEs and settings blocks that earlier releases (or anyone) left:
// a document's DEVMODE, the spooler's conversion, a favourite's whole image and the printer's
// stored block, each in exactly the bytes given, with what a migration promises: a result
// it knows and an image in the current layout of our model.
//
// The last four bytes choose the run and the image: the input itself, or the model's current
// image with (offset, byte) patches (fuzz_patch), so that older headers are one patch away.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "driver_core/base/setting_ids.h"
#include "driver_core/printer_data/pd_blob.h"
#include "driver_core/settings/dm_devmode.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/stored_settings/dm_migrate.h"
#include "driver_core/stored_settings/pd_settings_block.h"
#include "fuzz/fuzz_model.h"
#include "platform/win32/byte_order.h"
#include "settings_items/item_types.h"

namespace {

constexpr std::size_t kMostBlobBytes = 99 * 768;

struct Fixture {
    const FuzzModelPrinter& model = fuzz_model_printer("fuzz_devmode_migration");
    std::string devmode = std::string(kDevmodeBufferSize, '\0');
    std::string block = std::string(kSettingsBlockSize, '\0');
    LONG model_id = -1;
    const FuzzStoredState* state = nullptr;
    Fixture()
    {
        BuildDefaultDevmode(model.context, devmode.data(), block.data(), model.name.c_str());
        model_id = dm_CurrentModelId(model.context);
        if (model_id < 0)
            __builtin_trap();
        state = new FuzzStoredState;
    }
};

const Fixture& fixture()
{
    static const Fixture* f = new Fixture;
    return *f;
}

DddContext* context() { return fixture().model.context; }

// The image a run migrates: the input, or a patched current image cut to a length. Takes the
// low 16 bits of the choice.
std::string image_of(const std::string& bytes, std::uint32_t choice, const std::string& current)
{
    if (choice % 2 == 0)
        return bytes;
    const std::string patched = fuzz_patch(current, bytes);
    static const std::size_t kLengths[] = {0, 220 + 1356, 1608 + 340};
    const std::size_t kind = choice / 2 % 4;
    const std::size_t length = kind < 3 ? kLengths[kind] : choice / 8 % 8192;
    return length && length < patched.size() ? patched.substr(0, length) : patched;
}

// Exactly the bytes given, so that a read past them is caught.
std::unique_ptr<BYTE[]> exact(const std::string& image)
{
    std::unique_ptr<BYTE[]> out(new BYTE[image.size() ? image.size() : 1]);
    std::memcpy(out.get(), image.data(), image.size());
    return out;
}

const WCHAR* printer_name(std::uint32_t choice) { return choice % 2 ? fixture().model.name.c_str() : u"No printer"; }

// Every result holds the first 1576 bytes of a DEVMODE whose header claims no more than that.
void check_devmode(int code, const BYTE* out, const std::string& source)
{
    if (DWORD{load16(out + 68)} + load16(out + 70) != kDevmodeAreaSize)
        __builtin_trap();
    if (code == MIGRATE_COPIED) {
        // The source itself, but for the length of its private part.
        const auto* in = reinterpret_cast<const BYTE*>(source.data());
        if (source.size() < kDevmodeAreaSize || std::memcmp(out, in, 70) != 0 ||
            std::memcmp(out + 72, in + 72, kDevmodeAreaSize - 72) != 0)
            __builtin_trap();
    } else if (code == MIGRATE_CONVERTED || code == MIGRATE_DEFAULTS) {
        std::vector<BYTE> block(fixture().block.begin(), fixture().block.end());
        if (!IsDriverDevmode(context(), out, block.data()))
            __builtin_trap();
    } else {
        __builtin_trap();  // the defaults can always be built
    }
}

void document_devmode(const std::string& bytes, std::uint32_t choice)
{
    const std::string source = image_of(bytes, choice, fixture().devmode);
    choice >>= 16;
    auto in = exact(source);
    std::vector<BYTE> out(kDevmodeBufferSize, 0xEE);
    const int code = dm_MigrateDevmode(in.get(), static_cast<DWORD>(source.size()), out.data(), printer_name(choice),
                                       context());
    check_devmode(code, out.data(), source);
    for (std::size_t i = kDevmodeAreaSize; i < out.size(); ++i)
        if (out[i] != 0xEE)
            __builtin_trap();  // only the first 1576 bytes are the destination's
}

void spooler_conversion(const std::string& bytes, std::uint32_t choice)
{
    const std::string source = image_of(bytes, choice, fixture().devmode);
    choice >>= 16;
    auto in = exact(source);
    static const DWORD kModes[] = {CDM_CONVERT, CDM_CONVERT351, CDM_DRIVER_DEFAULT, 0};
    const DWORD mode = kModes[choice % 4];
    DWORD size = choice / 4 % 2 ? kDevmodeAreaSize : 1575;
    std::vector<BYTE> out(kDevmodeAreaSize, 0);
    const int code = dm_ConvertDevMode(printer_name(choice / 8), context(), in.get(), static_cast<DWORD>(source.size()),
                                       out.data(), &size, mode);
    if (code < -2 || code > 3 || code == 0 || (code == -1 && size != kDevmodeAreaSize))
        __builtin_trap();
    if (mode == CDM_CONVERT && code > 0)
        check_devmode(code - 1, out.data(), source);
}

void favourite_image(const std::string& bytes, std::uint32_t choice)
{
    const std::string source = image_of(bytes, choice, fixture().devmode);
    choice >>= 16;
    auto in = exact(source);
    std::vector<BYTE> out(kDevmodeBufferSize, 0xEE);
    const int code = dm_MigrateFavoriteImage(context(), printer_name(choice), in.get(),
                                             static_cast<DWORD>(source.size()), out.data());
    check_devmode(code, out.data(), source);
    if (code != MIGRATE_COPIED && load16(out.data() + kDevmodeAreaSize) != kCurrentFormat)
        __builtin_trap();  // the extension starts from the current one
}

void check_block(int code, const BYTE* out, const std::string& source)
{
    if (code == MIGRATE_COPIED) {
        if (source.size() < kSettingsBlockSize || std::memcmp(out, source.data(), kSettingsBlockSize) != 0)
            __builtin_trap();
        return;
    }
    if (code != MIGRATE_CONVERTED && code != MIGRATE_DEFAULTS)
        __builtin_trap();
    LONG id = -1;
    if (load16(out) != kSettingsBlockSize || load16(out + 2) != kCurrentFormat || load16(out + 4) != kCurrentVersion ||
        !dm_ReadNumber(5137, nullptr, out, &id) || (id & 0xFFFF) != fixture().model_id)
        __builtin_trap();
}

void settings_block(const std::string& bytes, std::uint32_t choice)
{
    const std::string source = image_of(bytes, choice, fixture().block);
    choice >>= 16;
    auto in = exact(source);
    std::vector<BYTE> out(kSettingsBlockSize, 0xEE);
    check_block(dm_MigrateSettingsBlock(in.get(), static_cast<DWORD>(source.size()), out.data(), context()), out.data(),
                source);
}

// The printer's stored block, loaded with the current user's values merged in.
void stored_block(const std::string& bytes, std::uint32_t choice)
{
    const std::string source = image_of(bytes, choice, fixture().block);
    HANDLE printer = fixture().model.printer;
    const DWORD stored = static_cast<DWORD>(source.size() < kMostBlobBytes ? source.size() : kMostBlobBytes);
    if (stored && !WriteIndexedBlob(printer, source.data(), stored, BLOB_PRINTER_DATA))
        __builtin_trap();
    std::vector<BYTE> out(kSettingsBlockSize, 0xEE);
    if (LoadSettingsBlock(printer, out.data(), context()) != 1)
        __builtin_trap();
    if (load16(out.data() + 4) != kCurrentVersion)
        __builtin_trap();  // stored as current, or migrated, or the defaults
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const FuzzRun kRuns[] = {document_devmode, spooler_conversion, favourite_image, settings_block,
                                    stored_block};
    fixture().state->restore();
    fuzz_run_one(FuzzInput(data, size, 4), kRuns);
    return 0;
}
