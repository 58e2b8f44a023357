// Fuzzes the LZ functions and the expand tool's work over any file: LZCopy either gives an
// error code or the bytes it wrote, and the expand tool either replaces the target whole or
// leaves it as it was, with no "$$$" file behind.
#include <cstdint>
#include <filesystem>

#include "fuzz/fuzz_support.h"
#include "platform/setup/expand_file.h"
#include "platform/setup/lz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string folder = fuzz_drive_c_folder("fuzz_lz_expand", "Medium");
    std::string source = "c:\\Medium\\input.dl_";
    std::string target = "c:\\Medium\\output.dll";
    fuzz_write_file(folder + "/input.dl_", std::string(reinterpret_cast<const char*>(data), size));
    fuzz_write_file(folder + "/output.dll", "before");

    OFSTRUCT of{};
    const INT in = LZOpenFileA(source.data(), &of, OF_READ);
    const INT out = LZOpenFileA(target.data(), &of, OF_CREATE);
    if (in < 0 || out < 0)
        __builtin_trap();
    const LONG copied = LZCopy(in, out);
    LZClose(in);
    LZClose(out);
    if (copied >= 0 && std::filesystem::file_size(folder + "/output.dll") != static_cast<std::uintmax_t>(copied))
        __builtin_trap();

    fuzz_write_file(folder + "/output.dll", "before");
    const int exit_code = setup_ExpandFile(source, target);
    if (exit_code != 0 && fuzz_read_file(folder + "/output.dll") != "before")
        __builtin_trap();
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().rfind("$$$", 0) == 0)
            __builtin_trap();
    return 0;
}
