// The registry: a tree of keys with case-blind names, saved whole to one file of the state directory.
#include "platform/win32/registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win32/byte_order.h"
#include "platform/win32/last_error.h"
#include "platform/win32/state_dir.h"
#include "platform/win32/system_info.h"
#include "platform/win32/wide_string.h"

namespace {

// --- the tree ------------------------------------------------------------------------

struct NoCaseLess {
    // Orders the children of a key. Names that differ only in case count as equal, so "Software"
    // and "SOFTWARE" lead to the same child and cannot both be stored.
    bool operator()(const std::u16string& a, const std::u16string& b) const
    {
        return win32::wide_compare_nocase(a, b) < 0;
    }
};

// One named entry of a key. The bytes are kept as the caller gave them and are never interpreted
// by type; an empty name is the key's default value.
struct Value {
    std::u16string name;
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

// One key of the tree, owning everything below it. The map key and `name` hold the same spelling,
// the one used when the key was made. Values stay in a vector, so pointers to them last only until
// a value is added or removed.
struct Node {
    std::u16string name;
    bool is_volatile = false;
    std::map<std::u16string, std::unique_ptr<Node>, NoCaseLess> children;  // enumerated in name order
    std::vector<Value> values;                                              // enumerated in setting order
};

struct Hive {
    HKEY predefined;
    const char16_t* name;
};
// The order matters: other functions take the machine hive as entry 2 and the users hive as entry
// 3.
const Hive kHives[] = {
    {HKEY_CLASSES_ROOT, u"HKEY_CLASSES_ROOT"}, {HKEY_CURRENT_USER, u"HKEY_CURRENT_USER"},
    {HKEY_LOCAL_MACHINE, u"HKEY_LOCAL_MACHINE"}, {HKEY_USERS, u"HKEY_USERS"},
    {HKEY_CURRENT_CONFIG, u"HKEY_CURRENT_CONFIG"},
};

// An open key names its place by path, so that a reload of the file keeps it valid.
struct OpenKey {
    // The names are the stored spellings, and the first one comes from kHives itself, which lets
    // is_machine_path compare it exactly.
    std::vector<std::u16string> path;  // hive name first
    // The rights asked for at opening; node_for checks each operation against them.
    REGSAM access = 0;
};

// The rights that are refused below the machine hive while it is set to read-only.
constexpr REGSAM kWriteRights = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK | DELETE_ACCESS;

// --- the file ------------------------------------------------------------------------

const char kMagic[8] = {'P', 'K', 'G', 'R', 'E', 'G', 1, 0};
// Levels of keys below the root, hives included; deeper paths are neither made nor loaded.
constexpr int kMaxDepth = 512;

// A stored key name must be one a caller can open again by the name enumeration gives: an
// empty one, one with a NUL (enumerated up to the NUL) or one with a backslash (a path)
// would open another key, or the same one again, and a walk of the tree would never end.
bool is_key_name(const std::u16string& name)
{
    // The length 2 is given explicitly, because a view made from the literal alone would end at
    // the NUL and only look for backslashes.
    return !name.empty() && name.find_first_of(std::u16string_view(u"\\\0", 2)) == std::u16string::npos;
}

// Low byte first, whatever the machine's own order: 0x1234 becomes 34 12 00 00. Reader::u32 is its
// counterpart.
void put_u32(std::string& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// The count is in 16-bit units, not bytes: "AB" is written as 02 00 00 00 41 00 42 00.
void put_text(std::string& out, const std::u16string& text)
{
    put_u32(out, static_cast<std::uint32_t>(text.size()));
    for (char16_t c : text) {
        out.push_back(static_cast<char>(c & 0xFF));
        out.push_back(static_cast<char>(c >> 8));
    }
}

// Writes a key as name, values and then children, each group with its count in front. Reader::node
// reads the same order, so the two must be changed together.
void write_node(std::string& out, const Node& node)
{
    put_text(out, node.name);
    put_u32(out, static_cast<std::uint32_t>(node.values.size()));
    for (const Value& v : node.values) {
        put_text(out, v.name);
        put_u32(out, v.type);
        put_u32(out, static_cast<std::uint32_t>(v.data.size()));
        out.append(reinterpret_cast<const char*>(v.data.data()), v.data.size());
    }
    // The count stands before the children, so the volatile ones must be left out of it first.
    // Leaving out a volatile child leaves out all that lies below it.
    std::uint32_t kept = 0;
    for (const auto& [name, child] : node.children)
        kept += child->is_volatile ? 0 : 1;
    put_u32(out, kept);
    for (const auto& [name, child] : node.children)
        if (!child->is_volatile)
            write_node(out, *child);
}

// Reads the saved form back with every length checked against the bytes that remain. The position
// never passes the end, so the subtractions from the size cannot wrap. It keeps a reference, so
// the bytes must outlive the reader.
class Reader {
public:
    Reader(const std::string& bytes, std::size_t at) : bytes_(bytes), at_(at) {}
    bool u32(std::uint32_t& v)
    {
        if (bytes_.size() - at_ < 4)
            return false;
        v = load32(reinterpret_cast<const BYTE*>(bytes_.data() + at_));
        at_ += 4;
        return true;
    }
    bool text(std::u16string& t)
    {
        std::uint32_t n = 0;
        // The rest is halved instead of doubling the count, which avoids an overflow. Testing
        // before the resize also keeps a damaged count from asking for a huge buffer.
        if (!u32(n) || (bytes_.size() - at_) / 2 < n)
            return false;
        t.resize(n);
        for (std::uint32_t i = 0; i < n; ++i)
            t[i] = static_cast<char16_t>(load16(reinterpret_cast<const BYTE*>(bytes_.data() + at_ + 2 * i)));
        at_ += 2 * static_cast<std::size_t>(n);
        return true;
    }
    bool bytes(std::vector<BYTE>& b)
    {
        std::uint32_t n = 0;
        if (!u32(n) || bytes_.size() - at_ < n)
            return false;
        b.assign(bytes_.begin() + static_cast<std::ptrdiff_t>(at_), bytes_.begin() + static_cast<std::ptrdiff_t>(at_ + n));
        at_ += n;
        return true;
    }
    // Reads one key and, by recursion, those below it. False means damaged data, and `out` may
    // then be half filled, so the caller must throw it away.
    bool node(Node& out, int depth)
    {
        std::uint32_t count = 0;
        // The root is depth 0 and a hive depth 1, so a path of 512 names still loads. This is the
        // same limit open_or_create sets, and it bounds the recursion.
        if (depth > kMaxDepth || !text(out.name) || !u32(count))
            return false;
        // The root is exempt because its name is empty.
        if (depth > 0 && !is_key_name(out.name))
            return false;
        // Values are added one by one without reserving room, so a false count fails as soon as
        // the bytes run out.
        for (std::uint32_t i = 0; i < count; ++i) {
            Value v;
            if (!text(v.name) || !u32(v.type) || !bytes(v.data))
                return false;
            out.values.push_back(std::move(v));
        }
        if (!u32(count))
            return false;
        for (std::uint32_t i = 0; i < count; ++i) {
            auto child = std::make_unique<Node>();
            if (!node(*child, depth + 1))
                return false;
            // The name is copied first because the child itself is moved into the map by the same
            // call.
            std::u16string key = child->name;
            if (!out.children.emplace(std::move(key), std::move(child)).second)
                return false;  // two children whose names differ only in case
        }
        return true;
    }
    // Bytes left over after the root mean that the file is not what write_node made.
    bool at_end() const { return at_ == bytes_.size(); }

private:
    const std::string& bytes_;
    std::size_t at_;
};

// Tells whether the file on disk is still the one last loaded or saved. The default size of -1
// fits no existing file, so a file that appears or vanishes is noticed as a change.
struct FileIdentity {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = -1;
    long long mtime_ns = -1;
    bool operator==(const FileIdentity&) const = default;
};

FileIdentity identity_of(const std::string& path)
{
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        return {};
    // The time is kept in nanoseconds, so that two saves within one second can be told apart. A
    // save by rename normally changes the inode as well.
    return {st.st_dev, st.st_ino, st.st_size,
            static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
}

// Serialises writers of several processes on one registry file.
class FileLock {
public:
    explicit FileLock(const std::string& path) : fd_(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600))
    {
        // Waits until the other holder lets go. The lock lies on a file of its own, since the
        // registry file is replaced on each save and a lock on it would stay with the old one.
        if (fd_ >= 0)
            flock(fd_, LOCK_EX);
    }
    ~FileLock()
    {
        if (fd_ >= 0)
            close(fd_);  // closing drops the lock
    }
    // A copy would close the same descriptor a second time.
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int fd_;
};

// --- the process-wide store ----------------------------------------------------------

struct Store {
    // Guards all other members; functions ending in _locked expect the caller to hold it.
    std::mutex mutex;
    std::unique_ptr<Node> root;
    // Both paths are set by sync_locked and belong to the state directory of `generation`.
    std::string directory;
    std::string file;
    std::uint64_t generation = 0;
    FileIdentity identity;
    // Set while the file on disk cannot be parsed. with_store then refuses every operation, so the
    // damaged file is not overwritten.
    bool corrupt = false;
    bool machine_writable = true;
    std::map<std::uintptr_t, OpenKey> handles;
    // Only counts up, so a closed handle does not come to stand for another key later.
    std::uintptr_t next_handle = 0x1000;
};

Store& store()
{
    static Store* s = new Store;  // never destroyed: handles may be closed by late destructors
    return *s;
}

// Keys every Windows machine has from its installation on, which programs open without
// creating them.
static const char16_t* const kMachineKeys[] = {
    u"SYSTEM\\CurrentControlSet\\Control\\Session Manager",
};

// Builds the tree used when there is no file: all hives, with the standard machine keys below
// HKEY_LOCAL_MACHINE. It is held in memory and reaches the disk with the first saved change.
std::unique_ptr<Node> empty_root()
{
    auto root = std::make_unique<Node>();
    for (const Hive& h : kHives) {
        auto hive = std::make_unique<Node>();
        hive->name = h.name;
        root->children.emplace(hive->name, std::move(hive));
    }
    for (const char16_t* path : kMachineKeys) {
        Node* node = root->children.find(u"HKEY_LOCAL_MACHINE")->second.get();
        std::u16string_view rest = path;
        while (!rest.empty()) {
            // Takes one name off the front in each round; without a further backslash the rest
            // becomes empty and the loop ends. The one path listed makes four nested keys, from
            // "SYSTEM" down to "Session Manager".
            const std::size_t slash = rest.find(u'\\');
            const std::u16string part(rest.substr(0, slash));
            rest = slash == std::u16string_view::npos ? std::u16string_view() : rest.substr(slash + 1);
            // The index operator adds an empty slot for a missing name, which is filled below. A
            // name that exists is reused, so paths with a common beginning share their keys.
            auto& child = node->children[part];
            if (!child) {
                child = std::make_unique<Node>();
                child->name = part;
            }
            node = child.get();
        }
    }
    return root;
}

// Reads the file into the store; a missing file is an empty registry, a damaged one is
// reported and left untouched on disk.
void load_locked(Store& s)
{
    s.corrupt = false;
    // An empty tree is put in place first, so `root` is valid on each early return below.
    s.root = empty_root();
    // Taken before the file is read. If another process replaces the file in between, the identity
    // no longer fits and the next operation loads it again.
    s.identity = identity_of(s.file);
    const int fd = open(s.file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    std::string bytes;
    char buf[65536];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0)
        bytes.append(buf, static_cast<std::size_t>(n));
    close(fd);
    // The size is tested before memcmp, which would otherwise read past the end of a short file.
    // An existing empty file therefore counts as damaged, unlike a missing one.
    if (n < 0 || bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
        s.corrupt = true;
        return;
    }
    // Parsed into a separate tree, which replaces the store's only when the whole file was good.
    auto root = std::make_unique<Node>();
    Reader reader(bytes, sizeof kMagic);
    if (!reader.node(*root, 0) || !reader.at_end()) {
        s.corrupt = true;
        return;
    }
    // Adds the hives the file does not have, because other functions look them up and use the
    // result without a check.
    for (const Hive& h : kHives)
        if (root->children.find(h.name) == root->children.end()) {
            auto hive = std::make_unique<Node>();
            hive->name = h.name;
            root->children.emplace(hive->name, std::move(hive));
        }
    s.root = std::move(root);
}

// Brings the store up to date with the state directory and the file on disk.
void sync_locked(Store& s)
{
    const std::uint64_t generation = win32::state_directory_generation();
    // A new generation means another state directory and so another registry, in which the old
    // handles have no meaning; they are dropped. A mere change of the file keeps them, as they
    // hold paths and not pointers.
    if (s.root == nullptr || generation != s.generation) {
        s.generation = generation;
        s.directory = win32::state_directory();
        s.file = s.directory + "/" + win32::kRegistryFileName;
        s.handles.clear();
        load_locked(s);
        return;
    }
    if (!(identity_of(s.file) == s.identity))
        load_locked(s);
}

// Writes the whole tree to a temporary file and renames it over the old one, so another process
// sees either the old registry or the new one. The order is write, fsync, close, rename: the new
// name must not point to data that is not yet on disk.
LONG save_locked(Store& s)
{
    std::string out(kMagic, sizeof kMagic);
    write_node(out, *s.root);
    const std::string temp = s.file + ".tmp." + std::to_string(getpid());
    // A failure says why, as the state's other stores do: a full disk, a read-only directory.
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return static_cast<LONG>(win32::state_write_error(errno));
    std::size_t done = 0;
    int failure = 0;
    // A write may take only part of the data or be interrupted by a signal, so it goes on from
    // `done` until all is written.
    while (done < out.size()) {
        const ssize_t n = write(fd, out.data() + done, out.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write of zero bytes sets no errno; it is reported as a full disk, which also ends
            // the loop.
            failure = n < 0 ? errno : ENOSPC;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    if (failure == 0 && fsync(fd) != 0)
        failure = errno;
    // The descriptor is closed in any case, but a failure of close must not hide an earlier one.
    if (close(fd) != 0 && failure == 0)
        failure = errno;
    if (failure == 0 && rename(temp.c_str(), s.file.c_str()) != 0)
        failure = errno;
    if (failure != 0) {
        unlink(temp.c_str());
        return static_cast<LONG>(win32::state_write_error(failure));
    }
    // Without this the next sync would take our own save for a foreign change and load the file
    // again.
    s.identity = identity_of(s.file);
    return ERROR_SUCCESS;
}

// Null means that the key is not predefined and must be looked up in the handle table.
const Hive* hive_of(HKEY key)
{
    for (const Hive& h : kHives)
        if (h.predefined == key)
            return &h;
    return nullptr;
}

// HKEY_CURRENT_USER is the current user's key below HKEY_USERS, named by the user name the
// system reports (".DEFAULT" when it cannot be had), so each user keeps settings of their own.
std::u16string current_user_key_name()
{
    // The user name is looked up inside unrelated registry calls, so the caller's last error is
    // put back afterwards.
    const DWORD saved_error = GetLastError();
    WCHAR name[257] = {};
    DWORD size = 257;
    std::u16string user = GetUserNameW(name, &size) && name[0] ? std::u16string(name) : std::u16string(u".DEFAULT");
    SetLastError(saved_error);
    return user;
}

// The current user's node, made in memory when missing (it is saved with the first change).
const std::u16string& current_user_node(Store& s)
{
    // The lookup needs no check, since each way of building the root puts in all hives.
    Node* users = s.root->children.find(kHives[3].name)->second.get();
    const std::u16string user = current_user_key_name();
    auto it = users->children.find(user);
    if (it == users->children.end()) {
        auto node = std::make_unique<Node>();
        node->name = user;
        it = users->children.emplace(user, std::move(node)).first;
    }
    // Gives the stored spelling, which may differ in case from the reported user name. The
    // reference lasts only as long as the node.
    return it->second->name;
}

// Finds what a handle stands for; predefined keys are always open with every right.
LONG resolve_handle(Store& s, HKEY key, OpenKey& out)
{
    // Must come before the hive test, because kHives lists this key too and would lead to a
    // separate top-level key instead of the user's own below HKEY_USERS.
    if (key == HKEY_CURRENT_USER) {
        out.path = {kHives[3].name, current_user_node(s)};
        out.access = KEY_ALL_ACCESS;
        return ERROR_SUCCESS;
    }
    if (const Hive* h = hive_of(key)) {
        out.path = {h->name};
        out.access = KEY_ALL_ACCESS;
        return ERROR_SUCCESS;
    }
    // The entry is copied out, so the result does not depend on later changes of the handle table.
    auto it = s.handles.find(reinterpret_cast<std::uintptr_t>(key));
    if (it == s.handles.end())
        return ERROR_INVALID_HANDLE;
    out = it->second;
    return ERROR_SUCCESS;
}

// Walks from the root by name. Null means that some key on the path is gone; for the path of an
// open handle the callers report this as ERROR_KEY_DELETED.
Node* find_node(Store& s, const std::vector<std::u16string>& path)
{
    Node* node = s.root.get();
    for (const std::u16string& part : path) {
        auto it = node->children.find(part);
        if (it == node->children.end())
            return nullptr;
        node = it->second.get();
    }
    return node;
}

// Splits "a\b\c" into its parts; a leading backslash is refused as Windows does.
bool split_sub_key(LPCWSTR sub_key, std::vector<std::u16string>& parts)
{
    // A null sub key gives no parts and so means the key itself.
    if (sub_key == nullptr)
        return true;
    if (sub_key[0] == u'\\')
        return false;
    std::u16string part;
    for (const WCHAR* p = sub_key;; ++p) {
        // The terminating zero is handled like a backslash, so that the last part is stored as
        // well. Empty parts are skipped: "a\\b\" with a doubled and a trailing backslash gives
        // just "a" and "b".
        if (*p == u'\\' || *p == 0) {
            if (!part.empty())
                parts.push_back(part);
            part.clear();
            if (*p == 0)
                break;
        } else {
            part.push_back(*p);
        }
    }
    return true;
}

bool is_machine_path(const std::vector<std::u16string>& path)
{
    return !path.empty() && path.front() == kHives[2].name;
}

// A null name and an empty one both mean the default value. The pointer leads into the vector and
// is good only until values are added or removed.
Value* find_value(Node& node, LPCWSTR name)
{
    const std::u16string_view wanted = name ? name : u"";
    for (Value& v : node.values)
        if (win32::wide_compare_nocase(v.name, wanted) == 0)
            return &v;
    return nullptr;
}

HKEY new_handle(Store& s, OpenKey key)
{
    const std::uintptr_t value = s.next_handle;
    s.next_handle += 4;
    s.handles.emplace(value, std::move(key));
    return reinterpret_cast<HKEY>(value);
}

// Runs one registry operation under the store lock, with the file brought up to date first.
// Changing operations also hold the file lock and save when `body` reports a change.
template <typename Body>
LONG with_store(bool changes, Body body)
{
    Store& s = store();
    std::lock_guard<std::mutex> guard(s.mutex);
    // This first look is needed even for changes, because it sets the directory in which the lock
    // file lies.
    sync_locked(s);
    std::unique_ptr<FileLock> file_lock;
    if (changes) {
        // Another process may have saved between our look at the file and the lock.
        file_lock = std::make_unique<FileLock>(s.directory + "/registry.lock");
        sync_locked(s);
    }
    // Tested after the last sync, so a file that has been replaced by a good one is usable again
    // at once.
    if (s.corrupt)
        return ERROR_BADDB;
    bool changed = false;
    const LONG result = body(s, changed);
    // Only a success with `changed` set is saved. A body must therefore finish its checks before
    // it edits the tree, or an error would leave unsaved edits in memory.
    if (result == ERROR_SUCCESS && changed) {
        const LONG saved = save_locked(s);
        if (saved != ERROR_SUCCESS) {
            load_locked(s);  // drop what could not be kept
            return saved;
        }
    }
    return result;
}

// Walks down from an open key one name at a time, adding missing keys when `create` is set, and
// hands out a new handle for the last one. `*result` is cleared first, so a failure leaves a null
// handle.
LONG open_or_create(HKEY key, LPCWSTR sub_key, bool create, DWORD options, REGSAM access, PHKEY result,
                    LPDWORD disposition)
{
    if (result == nullptr)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    return with_store(create, [&](Store& s, bool& changed) -> LONG {
        OpenKey base;
        if (const LONG r = resolve_handle(s, key, base); r != ERROR_SUCCESS)
            return r;
        std::vector<std::u16string> parts;
        // The hive name counts as a level: a handle on a hive takes up to 511 further names, and
        // the 512th is refused. Without this limit a tree could be saved that Reader::node would
        // not load.
        if (!split_sub_key(sub_key, parts) || base.path.size() + parts.size() > static_cast<std::size_t>(kMaxDepth))
            return ERROR_BAD_PATHNAME;
        Node* node = find_node(s, base.path);
        if (node == nullptr)
            return ERROR_KEY_DELETED;
        OpenKey opened{base.path, access};
        // The base path decides for the whole path, since a sub key cannot lead out of its hive.
        if (is_machine_path(opened.path) && !s.machine_writable && (access & kWriteRights) != 0)
            return ERROR_ACCESS_DENIED;
        bool created = false;
        for (const std::u16string& part : parts) {
            auto it = node->children.find(part);
            if (it == node->children.end()) {
                if (!create)
                    return ERROR_FILE_NOT_FOUND;
                // The right is asked of the starting handle, and only for the first new key; the
                // levels below it lie in a key this call has made.
                if (!created && (base.access & KEY_CREATE_SUB_KEY) == 0)
                    return ERROR_ACCESS_DENIED;
                auto child = std::make_unique<Node>();
                child->name = part;
                // A key below a volatile one must be volatile too, as write_node skips the whole
                // branch.
                child->is_volatile = (options & REG_OPTION_VOLATILE) != 0 || node->is_volatile;
                it = node->children.emplace(part, std::move(child)).first;
                created = true;
            }
            // The stored spelling goes into the path, not the one the caller used.
            opened.path.push_back(it->second->name);
            node = it->second.get();
        }
        // Opening an existing key through a create call changes nothing, so no save follows.
        changed = created;
        if (disposition != nullptr)
            *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
        *result = new_handle(s, std::move(opened));
        return ERROR_SUCCESS;
    });
}

// Resolves a handle to its node and checks the right the operation needs.
LONG node_for(Store& s, HKEY key, REGSAM needed, Node*& node, OpenKey* open = nullptr)
{
    OpenKey k;
    if (const LONG r = resolve_handle(s, key, k); r != ERROR_SUCCESS)
        return r;
    // All the needed bits must be there, not just one of them. With `needed` 0 each valid handle
    // passes.
    if ((k.access & needed) != needed)
        return ERROR_ACCESS_DENIED;
    // Predefined keys carry every right, and a handle may have been opened before the machine hive
    // was made read-only, so the rights alone do not settle this.
    if ((needed & kWriteRights) != 0 && is_machine_path(k.path) && !s.machine_writable)
        return ERROR_ACCESS_DENIED;
    node = find_node(s, k.path);
    if (node == nullptr)
        return ERROR_KEY_DELETED;
    if (open != nullptr)
        *open = k;
    return ERROR_SUCCESS;
}

// Copies a name into a caller's buffer of `chars` characters (terminator included).
LONG copy_name(const std::u16string& name, LPWSTR out, LPDWORD chars)
{
    if (chars == nullptr || out == nullptr)
        return ERROR_INVALID_PARAMETER;
    // "abc" needs room for four characters, and on success the answer is 3, without the
    // terminator. When the room is too small, the caller's count is left as it was.
    if (name.size() + 1 > *chars)
        return ERROR_MORE_DATA;
    std::memcpy(out, name.data(), name.size() * sizeof(WCHAR));
    out[name.size()] = 0;
    *chars = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

// Covers the usual two calls: without a buffer it gives just type and size, then the caller comes
// back with a buffer that is large enough.
LONG copy_data(const Value& v, LPDWORD type, LPBYTE data, LPDWORD data_size)
{
    if (data != nullptr && data_size == nullptr)
        return ERROR_INVALID_PARAMETER;
    if (type != nullptr)
        *type = v.type;
    if (data_size == nullptr)
        return ERROR_SUCCESS;
    const DWORD size = static_cast<DWORD>(v.data.size());
    // Gives the size needed and copies nothing, so the caller can try again with more room; the
    // type has already been set.
    if (data != nullptr && *data_size < size) {
        *data_size = size;
        return ERROR_MORE_DATA;
    }
    if (data != nullptr && size > 0)
        std::memcpy(data, v.data.data(), size);
    *data_size = size;
    return ERROR_SUCCESS;
}

}  // namespace

// The options are not passed on, because the only one looked at, the volatile one, matters just
// when a key is made.
extern "C" LSTATUS RegOpenKeyExW(HKEY key, LPCWSTR sub_key, DWORD options, REGSAM access, PHKEY result)
{
    return open_or_create(key, sub_key, false, 0, access, result, nullptr);
}

// Asks for all rights, write rights included, so it fails below the machine hive while that is
// read-only.
extern "C" LSTATUS RegOpenKeyW(HKEY key, LPCWSTR sub_key, PHKEY result)
{
    return open_or_create(key, sub_key, false, 0, KEY_ALL_ACCESS, result, nullptr);
}

// The class and the security attributes are neither stored nor used; of the options only the
// volatile one has an effect.
extern "C" LSTATUS RegCreateKeyExW(HKEY key, LPCWSTR sub_key, DWORD reserved, LPWSTR key_class, DWORD options,
                                   REGSAM access, const void* security, PHKEY result, LPDWORD disposition)
{
    return open_or_create(key, sub_key, true, options, access, result, disposition);
}

extern "C" LSTATUS RegCreateKeyW(HKEY key, LPCWSTR sub_key, PHKEY result)
{
    return open_or_create(key, sub_key, true, 0, KEY_ALL_ACCESS, result, nullptr);
}

extern "C" LSTATUS RegCloseKey(HKEY key)
{
    // Closing a predefined key does nothing, and the key stays usable.
    if (hive_of(key) != nullptr)
        return ERROR_SUCCESS;
    Store& s = store();
    std::lock_guard<std::mutex> guard(s.mutex);
    // Only the table entry goes. Neither the tree nor the file is needed, so this works without
    // with_store, even while the file is damaged.
    return s.handles.erase(reinterpret_cast<std::uintptr_t>(key)) == 1 ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

extern "C" LSTATUS RegQueryValueExW(HKEY key, LPCWSTR value_name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                                    LPDWORD data_size)
{
    return with_store(false, [&](Store& s, bool&) -> LONG {
        Node* node = nullptr;
        if (const LONG r = node_for(s, key, KEY_QUERY_VALUE, node); r != ERROR_SUCCESS)
            return r;
        const Value* v = find_value(*node, value_name);
        if (v == nullptr)
            return ERROR_FILE_NOT_FOUND;
        return copy_data(*v, type, data, data_size);
    });
}

extern "C" LSTATUS RegSetValueExW(HKEY key, LPCWSTR value_name, DWORD reserved, DWORD type, const BYTE* data,
                                  DWORD data_size)
{
    if (data == nullptr && data_size != 0)
        return ERROR_INVALID_PARAMETER;
    return with_store(true, [&](Store& s, bool& changed) -> LONG {
        Node* node = nullptr;
        if (const LONG r = node_for(s, key, KEY_SET_VALUE, node); r != ERROR_SUCCESS)
            return r;
        Value* v = find_value(*node, value_name);
        // A new value goes to the end, which fixes its place in the enumeration; an existing one
        // keeps its place and the spelling of its name. The pointer is taken after push_back,
        // which may move the whole vector.
        if (v == nullptr) {
            node->values.push_back({value_name ? value_name : u"", type, {}});
            v = &node->values.back();
        }
        v->type = type;
        // A null pointer with size 0 was let through above and gives an empty value.
        v->data.assign(data, data + data_size);
        changed = true;
        return ERROR_SUCCESS;
    });
}

extern "C" LSTATUS RegDeleteValueW(HKEY key, LPCWSTR value_name)
{
    return with_store(true, [&](Store& s, bool& changed) -> LONG {
        Node* node = nullptr;
        if (const LONG r = node_for(s, key, KEY_SET_VALUE, node); r != ERROR_SUCCESS)
            return r;
        const Value* v = find_value(*node, value_name);
        if (v == nullptr)
            return ERROR_FILE_NOT_FOUND;
        // The vector is contiguous, so the pointer difference is the index. The values behind it
        // move up by one.
        node->values.erase(node->values.begin() + (v - node->values.data()));
        changed = true;
        return ERROR_SUCCESS;
    });
}

namespace {

// Deletes `sub_key` below `key`; `whole_tree` allows subkeys, a null sub key with it empties `key`.
LONG delete_key(HKEY key, LPCWSTR sub_key, bool whole_tree)
{
    return with_store(true, [&](Store& s, bool& changed) -> LONG {
        Node* parent = nullptr;
        OpenKey base;
        // No particular right is asked of the handle. As that also skips the machine check in
        // node_for, the check is made here.
        if (const LONG r = node_for(s, key, 0, parent, &base); r != ERROR_SUCCESS)
            return r;
        if (is_machine_path(base.path) && !s.machine_writable)
            return ERROR_ACCESS_DENIED;
        std::vector<std::u16string> parts;
        if (!split_sub_key(sub_key, parts))
            return ERROR_BAD_PATHNAME;
        if (parts.empty()) {
            if (!whole_tree)
                return ERROR_ACCESS_DENIED;  // a key cannot delete itself through its own handle here
            // Empties the key but keeps the key itself, so handles to it stay good.
            parent->children.clear();
            parent->values.clear();
            changed = true;
            return ERROR_SUCCESS;
        }
        // Stops one name short of the end, so that `parent` is the key holding the one to delete.
        for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
            auto it = parent->children.find(parts[i]);
            if (it == parent->children.end())
                return ERROR_FILE_NOT_FOUND;
            parent = it->second.get();
        }
        auto it = parent->children.find(parts.back());
        if (it == parent->children.end())
            return ERROR_FILE_NOT_FOUND;
        if (!whole_tree && !it->second->children.empty())
            return ERROR_ACCESS_DENIED;
        // Frees the key with all below it. Handles to these keys stay in the table and answer
        // ERROR_KEY_DELETED, unless a key is made again at the same path.
        parent->children.erase(it);
        changed = true;
        return ERROR_SUCCESS;
    });
}

}  // namespace

extern "C" LSTATUS RegDeleteKeyW(HKEY key, LPCWSTR sub_key)
{
    // Refused here because an empty sub key would mean the handle's own key.
    if (sub_key == nullptr || sub_key[0] == 0)
        return ERROR_INVALID_PARAMETER;
    return delete_key(key, sub_key, false);
}

extern "C" LSTATUS RegDeleteTreeW(HKEY key, LPCWSTR sub_key)
{
    return delete_key(key, sub_key, true);
}

extern "C" LSTATUS RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD name_chars, LPDWORD reserved,
                                 LPWSTR key_class, LPDWORD class_chars, FILETIME* last_write)
{
    return with_store(false, [&](Store& s, bool&) -> LONG {
        Node* node = nullptr;
        if (const LONG r = node_for(s, key, KEY_ENUMERATE_SUB_KEYS, node); r != ERROR_SUCCESS)
            return r;
        if (index >= node->children.size())
            return ERROR_NO_MORE_ITEMS;
        // The index counts in name order over the current children, so deleting one moves the
        // later ones down. A caller that deletes while enumerating should ask for index 0 again
        // each time.
        auto it = node->children.begin();
        std::advance(it, index);
        if (const LONG r = copy_name(it->second->name, name, name_chars); r != ERROR_SUCCESS)
            return r;
        // Keys have no class here, so the answer is an empty text of length 0.
        if (class_chars != nullptr) {
            if (key_class != nullptr && *class_chars > 0)
                key_class[0] = 0;
            *class_chars = 0;
        }
        if (last_write != nullptr)
            *last_write = FILETIME{0, 0};
        return ERROR_SUCCESS;
    });
}

extern "C" LSTATUS RegEnumValueW(HKEY key, DWORD index, LPWSTR name, LPDWORD name_chars, LPDWORD reserved,
                                 LPDWORD type, LPBYTE data, LPDWORD data_size)
{
    return with_store(false, [&](Store& s, bool&) -> LONG {
        Node* node = nullptr;
        if (const LONG r = node_for(s, key, KEY_QUERY_VALUE, node); r != ERROR_SUCCESS)
            return r;
        if (index >= node->values.size())
            return ERROR_NO_MORE_ITEMS;
        const Value& v = node->values[index];
        // The name is copied before the data, so ERROR_MORE_DATA may come with the name already
        // filled in. The count then holds the length without the terminator and must be set again
        // before the next call.
        if (const LONG r = copy_name(v.name, name, name_chars); r != ERROR_SUCCESS)
            return r;
        return copy_data(v, type, data, data_size);
    });
}

extern "C" LSTATUS RegQueryInfoKeyW(HKEY key, LPWSTR key_class, LPDWORD class_chars, LPDWORD reserved,
                                    LPDWORD sub_keys, LPDWORD max_sub_key_len, LPDWORD max_class_len, LPDWORD values,
                                    LPDWORD max_value_name_len, LPDWORD max_value_len, LPDWORD security_size,
                                    FILETIME* last_write)
{
    return with_store(false, [&](Store& s, bool&) -> LONG {
        Node* node = nullptr;
        if (const LONG r = node_for(s, key, KEY_QUERY_VALUE, node); r != ERROR_SUCCESS)
            return r;
        // The name lengths are in characters without the terminator, so a caller's buffer needs
        // one more; the largest value is in bytes.
        DWORD longest_key = 0, longest_name = 0, largest = 0;
        for (const auto& [n, child] : node->children)
            longest_key = std::max<DWORD>(longest_key, static_cast<DWORD>(child->name.size()));
        for (const Value& v : node->values) {
            longest_name = std::max<DWORD>(longest_name, static_cast<DWORD>(v.name.size()));
            largest = std::max<DWORD>(largest, static_cast<DWORD>(v.data.size()));
        }
        if (class_chars != nullptr) {
            if (key_class != nullptr && *class_chars > 0)
                key_class[0] = 0;
            *class_chars = 0;
        }
        if (sub_keys != nullptr)
            *sub_keys = static_cast<DWORD>(node->children.size());
        if (max_sub_key_len != nullptr)
            *max_sub_key_len = longest_key;
        if (max_class_len != nullptr)
            *max_class_len = 0;
        if (values != nullptr)
            *values = static_cast<DWORD>(node->values.size());
        if (max_value_name_len != nullptr)
            *max_value_name_len = longest_name;
        if (max_value_len != nullptr)
            *max_value_len = largest;
        if (security_size != nullptr)
            *security_size = 0;
        if (last_write != nullptr)
            *last_write = FILETIME{0, 0};
        return ERROR_SUCCESS;
    });
}

extern "C" LSTATUS RegFlushKey(HKEY key)
{
    // Every change is already on disk when its call returns.
    return with_store(false, [&](Store& s, bool&) -> LONG {
        Node* node = nullptr;
        // Only the handle is checked, without asking for a right.
        return node_for(s, key, 0, node);
    });
}

namespace win32 {

void registry_set_machine_writable(bool writable)
{
    Store& s = store();
    std::lock_guard<std::mutex> guard(s.mutex);
    // Takes effect at once for handles already open too, since node_for looks at it on each
    // changing operation.
    s.machine_writable = writable;
}

}  // namespace win32
