// The registry: case-blind keys and values, size protocol, rights, and a file that outlives the process.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>

#include "platform/win32/code_page.h"
#include "platform/win32/last_error.h"
#include "platform/win32/registry.h"
#include "platform/win32/state_dir.h"
#include "platform/win32/system_info.h"
#include "platform/win32/wide_string.h"

namespace {

// Exercises the registry calls on a registry kept in one file of a temporary state directory.
// Setting the same directory again makes the store read that file anew, which is how the tests
// stand in for a restart; one test uses a real child process as well. Most tests go through
// create(), set_dword() and get_dword(), while two rewrite the bytes of the file and check that
// the damage is reported and the file left as it is. The ANSI test at the end shares the fixture.
// The user name and the code page are not reset by TearDown, so the tests that set them clear them
// themselves.
class Registry : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = win32::create_temporary_directory("registry_test");
        ASSERT_FALSE(dir_.empty());
        win32::set_state_directory(dir_);
    }
    void TearDown() override
    {
        // One test turns this off. Left off, it would make later tests fail when they create keys
        // under HKEY_LOCAL_MACHINE.
        win32::registry_set_machine_writable(true);
        win32::set_state_directory("");
        win32::remove_directory_tree(dir_);
    }
    // Uses EXPECT because a fatal ASSERT cannot be used in a function that returns a value. After
    // a failure the test therefore goes on with whatever handle came back, null if none was
    // stored. The caller closes the key.
    static HKEY create(HKEY root, const char16_t* path)
    {
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExW(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_SUCCESS);
        return key;
    }
    static void set_dword(HKEY key, const char16_t* name, DWORD value)
    {
        EXPECT_EQ(RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value),
                  ERROR_SUCCESS);
    }
    // The value starts at 0, so a query that fails and stores nothing returns 0 besides the
    // failure it records. The type is checked too, since four bytes of another type would
    // otherwise pass for a DWORD.
    static DWORD get_dword(HKEY key, const char16_t* name)
    {
        DWORD value = 0, type = 0, size = sizeof value;
        EXPECT_EQ(RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size), ERROR_SUCCESS);
        EXPECT_EQ(type, REG_DWORD);
        return value;
    }
    std::string dir_;
};

TEST_F(Registry, NamesAreCaseBlindAndKeepTheirSpelling)
{
    // The trailing backslash adds no empty subkey: the enumeration of Vendor below finds "Printer"
    // and nothing after it.
    HKEY key = create(HKEY_CURRENT_USER, u"Software\\Vendor\\Printer\\");
    set_dword(key, u"Count", 7);
    RegCloseKey(key);

    HKEY again = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\vendor\\PRINTER", 0, KEY_READ, &again), ERROR_SUCCESS);
    EXPECT_EQ(get_dword(again, u"COUNT"), 7u);
    WCHAR name[32];
    // In and out parameter: on entry the room in characters with the terminator, on return the
    // length without it, 5 for "Count". It has to be set to 32 again before each further
    // enumeration call.
    DWORD chars = 32;
    ASSERT_EQ(RegEnumValueW(again, 0, name, &chars, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(name), u"Count");
    EXPECT_EQ(chars, 5u);
    RegCloseKey(again);

    HKEY parent = nullptr;
    // Opened in yet another spelling, the parent still lists the child as it was first written.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"software\\VENDOR", 0, KEY_READ, &parent), ERROR_SUCCESS);
    chars = 32;
    ASSERT_EQ(RegEnumKeyExW(parent, 0, name, &chars, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(name), u"Printer");
    chars = 32;
    EXPECT_EQ(RegEnumKeyExW(parent, 1, name, &chars, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
    RegCloseKey(parent);
}

TEST_F(Registry, QuerySizeProtocol)
{
    HKEY key = create(HKEY_LOCAL_MACHINE, u"Software\\Test");
    const char16_t text[] = u"hello";
    ASSERT_EQ(RegSetValueExW(key, u"Text", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text), ERROR_SUCCESS);

    DWORD type = 0, size = 0;
    // A null buffer asks for type and size alone. The text counts its terminator: 6 characters of
    // 2 bytes make 12.
    EXPECT_EQ(RegQueryValueExW(key, u"Text", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, sizeof text);

    BYTE small[4];
    size = sizeof small;
    // Four bytes cannot hold the 12. The call fails, yet still reports the full size, so a caller
    // can allocate that much and ask again.
    EXPECT_EQ(RegQueryValueExW(key, u"Text", nullptr, nullptr, small, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, sizeof text);

    WCHAR buf[8] = {};
    // The size was overwritten by the last call and must name the real room again, here 16 bytes.
    size = sizeof buf;
    EXPECT_EQ(RegQueryValueExW(key, u"Text", nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &size), ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(buf), u"hello");

    EXPECT_EQ(RegQueryValueExW(key, u"Missing", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    // Deleting is case-blind as well; the query after it proves that "Text" itself is gone.
    EXPECT_EQ(RegDeleteValueW(key, u"TEXT"), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueExW(key, u"Text", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
}

TEST_F(Registry, ErrorsOfHandlesPathsAndRights)
{
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Nothing", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    // A path is relative to its root key, so a leading backslash is a malformed path and not
    // merely a key that is missing.
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"\\Software", 0, KEY_READ, &key), ERROR_BAD_PATHNAME);
    // A handle value that no call gave out must be refused with an error and not followed as a
    // pointer.
    EXPECT_EQ(RegCloseKey(reinterpret_cast<HKEY>(0x1234567)), ERROR_INVALID_HANDLE);

    // Creating Child also creates Test above it, which gives the steps below a key that has a
    // subkey.
    HKEY made = create(HKEY_LOCAL_MACHINE, u"Software\\Test\\Child");
    RegCloseKey(made);
    HKEY read_only = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Test", 0, KEY_READ, &read_only), ERROR_SUCCESS);
    DWORD one = 1;
    // The right comes from the access the handle was opened with: the same key took KEY_ALL_ACCESS
    // a moment ago, but this handle has only KEY_READ.
    EXPECT_EQ(RegSetValueExW(read_only, u"V", 0, REG_DWORD, reinterpret_cast<BYTE*>(&one), 4), ERROR_ACCESS_DENIED);
    RegCloseKey(read_only);

    // A key with subkeys is not deleted alone; the tree call removes it.
    EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"Software\\Test"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"Software\\Test"), ERROR_SUCCESS);
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Test", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);

    // An open key whose key was deleted answers so.
    HKEY doomed = create(HKEY_CURRENT_USER, u"Doomed");
    // The handle is still open here, and deleting the key does not wait for it. The handle then
    // stays valid for RegCloseKey but can no longer store a value.
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"doomed"), ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(doomed, u"V", 0, REG_DWORD, reinterpret_cast<BYTE*>(&one), 4), ERROR_KEY_DELETED);
    RegCloseKey(doomed);

    // Creating under the machine root is now refused although KEY_WRITE was asked for, while
    // reading goes on. "Software" still exists because the tree call above removed only Test.
    win32::registry_set_machine_writable(false);
    EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\X", 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software", 0, KEY_READ, &key), ERROR_SUCCESS);
    RegCloseKey(key);
}

TEST_F(Registry, SurvivesAProcessRestart)
{
    // The child inherits the state directory, so both processes work on the same registry file.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        HKEY key = nullptr;
        DWORD value = 0x5002;
        // The && chain keeps RegSetValueExW from running on a null key when the creation failed.
        const bool ok =
            RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Persist", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr) == ERROR_SUCCESS &&
            RegSetValueExW(key, u"Version", 0, REG_DWORD, reinterpret_cast<BYTE*>(&value), 4) == ERROR_SUCCESS;
        // Leaves at once, with the key still open, so the value must have reached the file without
        // a close. Returning instead would run TearDown in the child and delete the directory the
        // parent is about to read.
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    // The parent opens the registry only after the child has ended, so the value is either in the
    // file by now or lost. The exit code carries the child's result, since its own checks would
    // not show here.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\persist", 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_EQ(get_dword(key, u"Version"), 0x5002u);
    RegCloseKey(key);

    // Volatile keys are not kept across a reload.
    HKEY temp = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Volatile", 0, nullptr, REG_OPTION_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, &temp, nullptr),
              ERROR_SUCCESS);
    set_dword(temp, u"V", 1);
    RegCloseKey(temp);
    // Reloading drops what was only in memory: the volatile key goes, while Persist, made by the
    // child, comes back from the file.
    win32::set_state_directory(dir_);  // the same directory, read again from disk
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Volatile", 0, KEY_READ, &temp), ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Persist", 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_EQ(get_dword(key, u"Version"), 0x5002u);
    RegCloseKey(key);
}

TEST_F(Registry, CurrentUserIsTheReportedUsersKeyAndSurvivesARestart)
{
    // The same path and value name with different numbers, so that a store shared between the
    // users would show: Alice would read back 2.
    const struct {
        const char16_t* user;
        DWORD value;
    } users[] = {{u"Alice", 1}, {u"Bob", 2}};
    for (const auto& u : users) {
        win32::set_user_name(u.user);
        HKEY key = create(HKEY_CURRENT_USER, u"Software\\Printer");
        set_dword(key, u"Mine", u.value);
        RegCloseKey(key);
    }
    // Both users were written before this reload, so one file must hold the two keys side by side.
    win32::set_state_directory(dir_);  // read again from disk
    for (const auto& u : users) {
        win32::set_user_name(u.user);
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Printer", 0, KEY_READ, &key), ERROR_SUCCESS);
        EXPECT_EQ(get_dword(key, u"Mine"), u.value) << win32::wide_to_utf8(u.user);
        RegCloseKey(key);
        // HKEY_CURRENT_USER is a view of the key below HKEY_USERS named after the user. For Alice
        // this path is Alice\Software\Printer and must give the same value.
        std::u16string below_users = std::u16string(u.user) + u"\\Software\\Printer";
        ASSERT_EQ(RegOpenKeyExW(HKEY_USERS, below_users.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
        EXPECT_EQ(get_dword(key, u"Mine"), u.value);
        RegCloseKey(key);
    }
    // A user without a key of their own sees none of the others' values.
    win32::set_user_name(u"Carol");
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Printer", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    // TearDown does not touch the user name, and a later test would otherwise work under Carol's
    // key.
    win32::set_user_name(u"");
}

TEST_F(Registry, DamagedFileIsReportedAndLeftAlone)
{
    // Creating a key is enough to have the file written, which the size check below relies on.
    HKEY key = create(HKEY_LOCAL_MACHINE, u"Software\\Kept");
    RegCloseKey(key);
    const std::string file = dir_ + "/" + win32::kRegistryFileName;
    std::string bytes;
    {
        // The braces close each stream before the next step: the reader before the file is
        // truncated, the writer before the registry loads it.
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Makes sure there is content to damage, and that size() - 3 cannot wrap around.
    ASSERT_GT(bytes.size(), 20u);
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size() - 3));  // cut short
    }
    win32::set_state_directory(dir_);
    // Damage is an error of its own: ERROR_FILE_NOT_FOUND would let a caller take the registry for
    // an empty one and fill it anew.
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Kept", 0, KEY_READ, &key), ERROR_BADDB);
    EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_BADDB);
    std::ifstream in(file, std::ios::binary);
    const std::string after((std::istreambuf_iterator<char>(in)), {});
    // The refused create must not have replaced the cut file, so the remaining bytes can still be
    // examined or rescued.
    EXPECT_EQ(after, bytes.substr(0, bytes.size() - 3));
}

// A stored key name that cannot be opened again by the name enumeration gives makes every
// "enumerate, open, recurse" walk go round the same key for ever: such a file is damaged.
TEST_F(Registry, KeyNamesThatReopenAnotherKeyAreADamagedFile)
{
    // A name that occurs nowhere else in the path, so the search in the file's bytes finds this
    // key.
    const std::u16string placeholder = u"Placeholder";
    // The first row is the control: it is patched the same way with a name of another length, 7
    // characters for 11, and must still load. The other rows can then fail only for their name.
    // Names with a NUL pass their length, as the constructor would otherwise stop at the NUL.
    const struct {
        const char* what;
        std::u16string name;
        LONG open;
    } cases[] = {
        {"a plain name", u"Renamed", ERROR_SUCCESS},  // the file is patched soundly
        {"empty", u"", ERROR_BADDB},
        {"starting with a NUL", std::u16string(u"\0Key", 4), ERROR_BADDB},
        {"with a NUL inside", std::u16string(u"Ke\0y", 4), ERROR_BADDB},
        {"with a backslash", u"Ke\\y", ERROR_BADDB},
    };
    // How the file writes a name: its length in characters, then UTF-16LE.
    auto encoded = [](const std::u16string& name) {
        std::string out;
        const auto n = static_cast<std::uint32_t>(name.size());
        // Lowest byte first: the 11 characters of the placeholder give 0B 00 00 00, and its "P"
        // then gives 50 00. The whole is 4 + 22 = 26 bytes.
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
        for (char16_t c : name) {
            out.push_back(static_cast<char>(c & 0xFF));
            out.push_back(static_cast<char>(c >> 8));
        }
        return out;
    };
    const std::string file = dir_ + "/" + win32::kRegistryFileName;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row starts from an empty directory. With the damaged file of the row before,
        // create() would fail with ERROR_BADDB.
        win32::remove_directory_tree(dir_);
        ASSERT_TRUE(win32::make_directories(dir_));
        win32::set_state_directory(dir_);
        HKEY key = create(HKEY_LOCAL_MACHINE, (u"Software\\" + placeholder + u"\\Below").c_str());
        set_dword(key, u"V", 1);
        RegCloseKey(key);
        std::string bytes;
        {
            std::ifstream in(file, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        // The search includes the length in front, so the replacement changes length and text
        // together and the rest of the file still lines up.
        const std::size_t at = bytes.find(encoded(placeholder));
        ASSERT_NE(at, std::string::npos);
        bytes.replace(at, encoded(placeholder).size(), encoded(c.name));
        {
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
        win32::set_state_directory(dir_);  // read again from disk
        HKEY software = nullptr;
        // Software itself is intact, but one bad name below it makes the whole file refused, so
        // even this key does not open.
        EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software", 0, KEY_READ, &software), c.open);
        if (c.open == ERROR_SUCCESS) {
            WCHAR name[32];
            DWORD chars = 32;
            // For the control row the new name must come back, which proves that the patch hit the
            // stored key name.
            EXPECT_EQ(RegEnumKeyExW(software, 0, name, &chars, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
            EXPECT_EQ(std::u16string(name), c.name);
            RegCloseKey(software);
            continue;
        }
        EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                  nullptr),
                  ERROR_BADDB);
        std::ifstream in(file, std::ios::binary);
        // Compared inside EXPECT_TRUE, so a mismatch prints the message and not the raw bytes.
        EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(in), {}) == bytes) << "the damaged file was rewritten";
    }
}

// The file holds keys as deep as it can load again: a deeper path is refused when made, so
// that one caller cannot leave a registry no process reads.
TEST_F(Registry, KeysAreNoDeeperThanTheFileLoads)
{
    // One name here and 510 from the loop make 511 levels below the hive.
    std::u16string path = u"Deep";
    for (int level = 2; level <= 511; ++level)  // the hive is the 512th level
        path += u"\\Deep";
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    HKEY deeper = nullptr;
    // Depth is counted from the hive and not from the handle: one level below the open key is
    // refused just like the full path that follows.
    EXPECT_EQ(RegCreateKeyExW(key, u"Deeper", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &deeper, nullptr),
              ERROR_BAD_PATHNAME);
    EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, (path + u"\\Deeper").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &deeper, nullptr),
              ERROR_BAD_PATHNAME);
    RegCloseKey(key);
    win32::set_state_directory(dir_);  // read again from disk
    // The deepest path that may be made has to load again, so the limit for making keys and the
    // one for loading agree.
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
    RegCloseKey(key);
}

}  // namespace

namespace {

// Takes over the set-up, the clean-up and the helpers; the class of its own only gives the ANSI
// tests their own group name.
class RegistryAnsi : public Registry {};

TEST_F(RegistryAnsi, StringsAreSharedWithTheWideForm)
{
    // Must come before the first ANSI string, since the bytes 82 A0 stand for U+3042 only in this
    // code page.
    win32::set_ansi_code_page(932);
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Ansi", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // The literal is split because a hex escape runs on over every hex digit: "\xA0b" would take
    // the b into the number.
    const char text[] = "\x82\xA0" "b";  // a double-byte character and an ASCII one
    ASSERT_EQ(RegSetValueExA(key, "Name", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text), ERROR_SUCCESS);

    WCHAR wide[8] = {};
    DWORD size = sizeof wide;
    ASSERT_EQ(RegQueryValueExW(key, u"NAME", nullptr, nullptr, reinterpret_cast<BYTE*>(wide), &size), ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(wide), u"\u3042b");
    // Sizes are in bytes of the form asked for: three wide characters with the terminator are 6
    // bytes, while the ANSI form of the same value below is 4.
    EXPECT_EQ(size, 6u);

    DWORD type = 0;
    size = 0;
    ASSERT_EQ(RegQueryValueExA(key, "name", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 4u) << "the ANSI size, terminator included";
    char small[2];
    size = sizeof small;
    // Two bytes would hold the first character but not the whole text, and the call reports that
    // instead of succeeding with a part.
    EXPECT_EQ(RegQueryValueExA(key, "name", nullptr, nullptr, reinterpret_cast<BYTE*>(small), &size), ERROR_MORE_DATA);
    char back[8] = {};
    size = sizeof back;
    ASSERT_EQ(RegQueryValueExA(key, "name", nullptr, &type, reinterpret_cast<BYTE*>(back), &size), ERROR_SUCCESS);
    EXPECT_STREQ(back, text);
    EXPECT_EQ(type, REG_SZ);

    DWORD number = 7;
    // A DWORD is not text, so its bytes pass without conversion and the wide query reads the same
    // 7.
    ASSERT_EQ(RegSetValueExA(key, "Count", 0, REG_DWORD, reinterpret_cast<BYTE*>(&number), 4), ERROR_SUCCESS);
    EXPECT_EQ(get_dword(key, u"Count"), 7u);
    EXPECT_EQ(RegDeleteValueA(key, "Count"), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Ansi"), ERROR_SUCCESS);
    // The inherited TearDown leaves the code page alone, so it is put back here.
    win32::set_ansi_code_page(0);
}

}  // namespace
