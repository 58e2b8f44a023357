// A rewritten state file put in place of the old one in one step.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "platform/win32/file_swap.h"
#include "platform/win32/state_dir.h"

namespace {

void write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool exists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

TEST(FileSwap, TheNewBytesTakeThePlaceAndNothingIsLeftBehind)
{
    const std::string dir = win32::create_temporary_directory("file_swap_test");
    ASSERT_FALSE(dir.empty());
    struct Case {
        const char* name;
        const char* old_bytes;  // nullptr: no file there yet
        const char* new_bytes;
    } cases[] = {{"replaced", "the old value", "new"}, {"first", nullptr, "the first value"}, {"emptied", "x", ""}};
    for (const Case& c : cases) {
        const std::string path = dir + "/" + c.name, temporary = dir + "/." + c.name + ".new";
        if (c.old_bytes != nullptr)
            write(path, c.old_bytes);
        write(temporary, c.new_bytes);
        EXPECT_EQ(win32::swap_into_place(temporary, path), 0) << c.name;
        EXPECT_EQ(read(path), c.new_bytes) << c.name;
        EXPECT_FALSE(exists(temporary)) << c.name;
    }
    // A temporary file that is not there fails and leaves the value alone.
    EXPECT_NE(win32::swap_into_place(dir + "/.missing", dir + "/replaced"), 0);
    EXPECT_EQ(read(dir + "/replaced"), "new");
    win32::remove_directory_tree(dir);
}

}  // namespace
