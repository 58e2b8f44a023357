// What the fuzz targets over the settings core share: a printer of our model in the run's
// state directory, opened with full access, a model context on our compiled model data, and
// input split into several stored values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "driver_core/model/ddd_context.h"
#include "driver_core/model/ddd_resource.h"
#include "fuzz/fuzz_support.h"
#include "platform/spooler/printer_data.h"
#include "platform/spooler/printer_store.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/registry.h"
#include "platform/win32/wide_string.h"

// Where the fuzz tree compiles our model data (the target's .cmake defines it).
#ifndef FUZZ_MODEL_DIR
#error "FUZZ_MODEL_DIR names the directory of the compiled model data"
#endif

struct FuzzModelPrinter {
    std::u16string name;
    HANDLE printer = nullptr;
    DddContext* context = nullptr;
};

// Made once for the whole run; the state directory is the run's own (fuzz_state_directory).
inline const FuzzModelPrinter& fuzz_model_printer(const char* prefix)
{
    static const FuzzModelPrinter* made = [prefix] {
        fuzz_state_directory(prefix);
        auto* p = new FuzzModelPrinter;
        p->name = u"Fuzz Colour";
        spooler::PrinterRecord record;
        record.name = p->name;
        record.driver = u"QX-M470";
        record.port = u"LPT1:";
        spooler::store_put_printer(record);
        std::u16string name = p->name;
        PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
        if (!OpenPrinterW(name.data(), &p->printer, &all))
            __builtin_trap();
        const std::string dir = FUZZ_MODEL_DIR;
        ddd_SetModuleDirectory(win32::utf8_to_wide(dir));
        const std::u16string path = win32::utf8_to_wide(dir + "/DVC5200.DDD");
        p->context = ddd_OpenContextForFile(path.c_str());
        if (!p->context)
            __builtin_trap();
        return p;
    }();
    return *made;
}

// The registry and the printer data as they were once the printer was made, put back before
// each run so that no run sees what an earlier one stored. Both stores reread a file that
// changed under them.
class FuzzStoredState {
public:
    FuzzStoredState()
    {
        for (const char* name : {win32::kRegistryFileName, "printer_data.txt"}) {
            const std::string path = win32::state_directory() + "/" + name;
            std::ifstream in(path, std::ios::binary);
            files_.push_back({path, static_cast<bool>(in), fuzz_read_file(path)});
        }
    }
    void restore() const
    {
        for (const File& f : files_) {
            if (f.existed)
                fuzz_write_file(f.path, f.bytes);
            else
                std::remove(f.path.c_str());
        }
    }

private:
    struct File {
        std::string path;
        bool existed;
        std::string bytes;
    };
    std::vector<File> files_;
};

// The input as stored values: each part is a 16-bit little-endian length and that many bytes,
// the last part whatever remains. Parts past the input are empty.
struct FuzzParts {
    std::vector<std::string> parts;
    FuzzParts(const std::string& bytes, std::size_t count)
    {
        std::size_t at = 0;
        for (std::size_t i = 0; i < count; ++i) {
            if (i + 1 == count || at + 2 > bytes.size()) {
                parts.push_back(at < bytes.size() ? bytes.substr(at) : std::string());
                at = bytes.size();
                continue;
            }
            const std::size_t length = static_cast<std::uint8_t>(bytes[at]) | static_cast<std::uint8_t>(bytes[at + 1])
                                                                                       << 8;
            at += 2;
            parts.push_back(bytes.substr(at, length));
            at += parts.back().size();
        }
    }
    const std::string& operator[](std::size_t i) const { return parts[i]; }
};

// An image with (offset, byte) patches: a 16-bit little-endian offset, taken modulo the
// image's size, and the byte written there. Inputs near a valid record reach its deep paths.
inline std::string fuzz_patch(std::string image, const std::string& patches)
{
    if (image.empty())
        return image;
    for (std::size_t i = 0; i + 3 <= patches.size(); i += 3) {
        const std::size_t at =
            (static_cast<std::uint8_t>(patches[i]) | static_cast<std::uint8_t>(patches[i + 1]) << 8) % image.size();
        image[at] = patches[i + 2];
    }
    return image;
}
