// What the fuzz targets over saved files share: a state directory of their own for the whole
// run, and files written and read whole.
#pragma once

#include <dlfcn.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>

#include "platform/win32/state_dir.h"

// Made on first use, in memory where the system has a tmpfs (a file rewritten on a disk file
// system costs more than most runs), set as the process's state directory and removed when
// the run ends.
inline const std::string& fuzz_state_directory(const char* prefix)
{
    // Never destroyed, so the handler that removes it still finds its name.
    static const std::string* dir = [prefix] {
        std::string pattern = std::string("/dev/shm/") + prefix + "XXXXXX";
        auto* made = new std::string(mkdtemp(pattern.data()) != nullptr ? pattern
                                                                       : win32::create_temporary_directory(prefix));
        if (made->empty())
            std::abort();
        win32::set_state_directory(*made);
        std::atexit([] { win32::remove_directory_tree(fuzz_state_directory(nullptr)); });
        return made;
    }();
    return *dir;
}

// The folder "c:\<name>" of that state directory, made on first use of each name.
inline std::string fuzz_drive_c_folder(const char* prefix, const char* name)
{
    const std::string dir = fuzz_state_directory(prefix) + "/drives/c/" + name;
    if (!win32::make_directories(dir))
        std::abort();
    return dir;
}

inline void fuzz_write_file(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string fuzz_read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Fuzz input as bytes; the last `count` bytes, when there are that many, choose what a run asks.
struct FuzzInput {
    std::string bytes;
    std::uint32_t choice = 0;
    FuzzInput(const std::uint8_t* data, std::size_t size, std::size_t count)
    {
        const std::size_t kept = size >= count ? size - count : size;
        bytes.assign(reinterpret_cast<const char*>(data), kept);
        for (std::size_t i = kept; i < size; ++i)
            choice = (choice << 8) | data[i];
    }
};

// One of a target's kinds of run, given the input's bytes and what is left of its choice.
using FuzzRun = void (*)(const std::string& bytes, std::uint32_t choice);

template <std::size_t N>
void fuzz_run_one(const FuzzInput& input, const FuzzRun (&runs)[N])
{
    runs[input.choice % N](input.bytes, input.choice / N);
}

// Modules of `dir` that the code under test loads and unloads as it goes stay mapped for the
// whole run: libFuzzer reads every module's coverage counters after each input, and those of
// an unloaded module are gone.
inline void fuzz_keep_modules(const std::string& dir, std::initializer_list<const char*> files)
{
    for (const char* file : files)
        if (dlopen((dir + "/" + file).c_str(), RTLD_NOW | RTLD_NODELETE) == nullptr)
            std::abort();
}
