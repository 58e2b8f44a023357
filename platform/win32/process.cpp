// CreateProcessW over posix_spawn: the program's Windows path mapped into the state
// directory's drives, the command line split into its arguments, and a process object whose
// handle is signalled when a waiter thread has reaped the program.
#include "platform/win32/process.h"

#include <dirent.h>
#include <dlfcn.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "platform/win32/clock_internal.h"
#include "platform/win32/last_error.h"
#include "platform/win32/ansi_text.h"
#include "platform/win32/state_dir.h"
#include "platform/win32/sync.h"
#include "platform/win32/system_info.h"
#include "platform/win32/thread.h"
#include "platform/win32/wide_string.h"

// Starts programs and follows them to their end. CreateProcessA widens its texts and calls
// CreateProcessW, which hands the request to start; that splits the command line, finds the file,
// spawns it and leaves a detached thread to reap it. The thread publishes the exit code and the
// signalled state in the shared Process object under the wait lock, where GetExitCodeProcess reads
// the code. Requests reaching CreateProcessW, failed ones included, are also kept in a list under
// a lock of its own, for process_starts to return.
extern char** environ;

namespace win32 {
namespace {

// One started program, shared by its handles and the waiter thread. The pid is set before that
// thread starts and stays fixed; exit_code, like ended, changes under the wait lock.
struct Process : KernelObject {
    pid_t pid = 0;
    bool ended = false;  // under the wait lock
    DWORD exit_code = STILL_ACTIVE;
};

bool process_signaled(KernelObject* object, DWORD) { return static_cast<Process*>(object)->ended; }
void process_destroy(KernelObject* object) { delete static_cast<Process*>(object); }
const KernelObjectOps kProcessOps = {"process", process_signaled, nullptr, process_destroy};

// Allocated once and never freed, so the lock and the list below remain usable while static
// objects are being destroyed.
std::mutex& starts_lock()
{
    static auto* lock = new std::mutex;
    return *lock;
}

// Callers hold starts_lock for as long as they use the reference.
std::vector<ProcessStart>& starts()
{
    static auto* list = new std::vector<ProcessStart>;
    return *list;
}

bool blank(char16_t c) { return c == u' ' || c == u'\t'; }

bool ends_with_exe(const std::u16string& path)
{
    // More than four characters are required, so the name ".exe" alone is not taken for a program
    // with an empty stem.
    return path.size() > 4 && wide_compare_nocase(path.substr(path.size() - 4), u".exe") == 0;
}

bool is_bare_name(const std::u16string& name)
{
    return name.find_first_of(u"\\/:") == std::u16string::npos;
}

// A stored entry of `dir` named `stem` or `stem`.exe without regard to case; empty for none.
std::string entry_of(const std::string& dir, const std::u16string& stem)
{
    std::string found;
    if (DIR* d = opendir(dir.c_str())) {
        while (const dirent* e = readdir(d)) {
            const std::u16string name = utf8_to_wide(e->d_name);
            if (wide_compare_nocase(name, stem) == 0 || wide_compare_nocase(name, stem + u".exe") == 0) {
                found = dir + "/" + e->d_name;
                // A directory or other non-regular entry of that name is passed over and the
                // search goes on; clearing found keeps a rejected entry from being returned when
                // the listing ends.
                struct stat info {};
                if (stat(found.c_str(), &info) == 0 && S_ISREG(info.st_mode))
                    break;
                found.clear();
            }
        }
        closedir(d);
    }
    return found;
}

// The folders a bare program name is looked for in, in order.
std::vector<std::string> program_folders()
{
    // Entries may be empty, for instance when this program lies directly in the root folder;
    // program_file skips those.
    std::vector<std::string> dirs;
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) {
        // readlink writes no closing zero, so the length it returns bounds the text.
        std::string path(self, static_cast<std::size_t>(n));
        dirs.push_back(path.substr(0, path.find_last_of('/')));
    }
    WCHAR system[MAX_PATH];
    const UINT length = GetSystemDirectoryW(system, MAX_PATH);
    if (length > 0 && length < MAX_PATH)
        dirs.push_back(native_path(std::u16string(system, length)));
    // The system's own programs ("expand") are built beside this library.
    Dl_info self_library{};
    // The address of this very function identifies the library it was linked into.
    if (dladdr(reinterpret_cast<void*>(&program_folders), &self_library) != 0 && self_library.dli_fname != nullptr) {
        const std::string path = self_library.dli_fname;
        if (path.find('/') != std::string::npos)
            dirs.push_back(path.substr(0, path.find_last_of('/')));
    }
    if (const char* bin = std::getenv("PACKAGE_BIN_DIR"); bin != nullptr && *bin != 0)
        dirs.emplace_back(bin);
    dirs.emplace_back(".");  // the working folder, where a relative name was looked for before
    return dirs;
}

// The file a program's Windows path names, with ERROR_* when there is none to run.
DWORD program_file(const std::u16string& windows, std::string* native)
{
    if (is_bare_name(windows) && !windows.empty()) {
        // The stem is what entry_of expects, as it tries both spellings: "Expand.EXE" and "expand"
        // find the same file.
        const std::u16string stem = ends_with_exe(windows) ? windows.substr(0, windows.size() - 4) : windows;
        for (const std::string& dir : program_folders()) {
            const std::string found = dir.empty() ? std::string() : entry_of(dir, stem);
            if (found.empty())
                continue;
            // The first folder with a match decides: a file there that may not be run ends the
            // search instead of letting a later folder supply another.
            if (access(found.c_str(), X_OK) != 0)
                return ERROR_ACCESS_DENIED;
            *native = found;
            return ERROR_SUCCESS;
        }
        return ERROR_FILE_NOT_FOUND;
    }
    std::string path = native_path(windows);
    if (path.empty())
        return ERROR_FILE_NOT_FOUND;
    struct stat info {};
    // The name as given has precedence; only when nothing is there is ".exe" cut off, so
    // c:\tools\app.exe can start a file stored as app.
    if (stat(path.c_str(), &info) != 0 && ends_with_exe(windows)) {
        // Programs of this platform carry no extension.
        path.resize(path.size() - 4);
    }
    // Repeated because the path may have been shortened, and the type check below needs the
    // details of the final one.
    if (stat(path.c_str(), &info) != 0)
        return ERROR_FILE_NOT_FOUND;
    if (!S_ISREG(info.st_mode) || access(path.c_str(), X_OK) != 0)
        return ERROR_ACCESS_DENIED;
    *native = path;
    return ERROR_SUCCESS;
}

// This process's environment, naming its state directory for the program.
std::vector<std::string> child_environment()
{
    // The equals sign belongs to the comparison, so a variable whose name merely begins the same
    // way is kept.
    const std::string variable = std::string(kStateDirectoryVariable) + "=";
    std::vector<std::string> out;
    for (char** e = environ; e && *e; ++e)
        if (std::string(*e).compare(0, variable.size(), variable) != 0)
            out.emplace_back(*e);
    // Added after any inherited entry was left out, so the child sees exactly one value, the
    // directory in use here.
    out.push_back(variable + state_directory());
    return out;
}

// The array posix_spawn wants, ending with a null pointer. It points into the strings themselves,
// so texts must outlive it and stay unchanged while it is in use.
std::vector<char*> pointers(std::vector<std::string>& texts)
{
    std::vector<char*> out;
    for (std::string& t : texts) out.push_back(t.data());
    out.push_back(nullptr);
    return out;
}

// Reaps the program, then signals its handle; the thread holds a reference meanwhile.
void wait_for(Process* process)
{
    int status = 0;
    pid_t reaped;
    // A signal arriving in this thread can interrupt the wait without the program having ended,
    // hence the repeat.
    do
        reaped = waitpid(process->pid, &status, 0);
    while (reaped < 0 && errno == EINTR);
    DWORD code = 0;
    // A normal end gives the exit status, 0 to 255; a program killed by a signal gives 128 plus
    // its number, so signal 9 becomes 137.
    if (reaped == process->pid)
        code = WIFEXITED(status) ? static_cast<DWORD>(WEXITSTATUS(status))
                                 : WIFSIGNALED(status) ? 128u + static_cast<DWORD>(WTERMSIG(status)) : 0u;
    {
        // The code is stored before ended is set, and the waiters are woken under the same lock,
        // so whoever sees the handle signalled also finds the final code.
        std::lock_guard<std::mutex> lock(detail::wait_lock());
        process->exit_code = code;
        process->ended = true;
        detail::wake_waiters(process);  // a thread already waiting for the handle
        detail::wait_changed().notify_all();
    }
    // Gives back the reference start took for this thread; the object may be gone afterwards.
    object_release(process);
}

// Answers ERROR_SUCCESS or the error for the caller to set. Everything that can be checked, the
// program file and the folder, is checked before spawning, so those failures leave no child
// behind.
DWORD start(const ProcessStart& asked, PROCESS_INFORMATION* information)
{
    std::vector<std::u16string> arguments = split_command_line(asked.command_line);
    // The application name chooses the file but does not replace the first argument: the child
    // still gets argv as the command line spells it.
    const std::u16string program = !asked.application.empty() ? asked.application
                                   : arguments.empty()        ? std::u16string()
                                                              : arguments.front();
    if (program.empty())
        return ERROR_INVALID_PARAMETER;
    // Reached only with an application name and a blank command line; the child then gets that
    // name as its argv[0].
    if (arguments.empty())
        arguments.push_back(program);
    std::string file;
    if (DWORD error = program_file(program, &file))
        return error;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!asked.directory.empty()) {
        const std::string directory = native_path(asked.directory);
        struct stat info {};
        if (directory.empty() || stat(directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
            posix_spawn_file_actions_destroy(&actions);
            return ERROR_DIRECTORY;
        }
        // The change of folder happens in the child, leaving this process's working folder, which
        // all its threads share, alone.
        posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    }
    std::vector<std::string> argv_texts;
    for (const std::u16string& a : arguments) argv_texts.push_back(wide_to_utf8(a));
    std::vector<std::string> env_texts = child_environment();
    // Both pointer arrays refer to the text vectors above, which therefore have to live until
    // posix_spawn returns.
    std::vector<char*> argv = pointers(argv_texts);
    std::vector<char*> envp = pointers(env_texts);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, file.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself and does not report it through errno.
    if (spawned != 0)
        return spawned == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED;

    auto* process = new Process;
    process->ops = &kProcessOps;
    process->pid = pid;
    HANDLE handle = handle_create(process);
    // Taken before the thread exists: a program that ends at once would otherwise let wait_for
    // release a reference nobody had added.
    object_add_reference(process);  // the waiter's
    std::thread(wait_for, process).detach();
    if (information) {
        information->hProcess = handle;
        // The second handle names the same object, so the thread handle is signalled together with
        // the process. Both ids are likewise the pid.
        information->hThread = handle_create(process);
        information->dwProcessId = static_cast<DWORD>(pid);
        information->dwThreadId = static_cast<DWORD>(pid);
    } else {
        // Nobody wants the handle, but the waiter's reference keeps the object until the program
        // has been reaped.
        CloseHandle(handle);
    }
    return ERROR_SUCCESS;
}

}  // namespace

// Splits the way Windows programs expect: the first word follows simpler rules than the rest, with
// no escapes. A blank or empty line gives no arguments at all.
std::vector<std::u16string> split_command_line(std::u16string_view s)
{
    std::vector<std::u16string> out;
    std::size_t i = 0;
    const std::size_t n = s.size();
    while (i < n && blank(s[i])) ++i;
    if (i == n)
        return out;
    // The program: up to its closing quote, or the first blank; backslashes are its own.
    std::u16string program;
    if (s[i] == u'"') {
        // A missing closing quote takes the rest of the line. Text right after a closing quote
        // starts the next argument: "a b"c gives a b and c.
        for (++i; i < n && s[i] != u'"'; ++i) program.push_back(s[i]);
        if (i < n)
            ++i;
    } else {
        for (; i < n && !blank(s[i]); ++i) program.push_back(s[i]);
    }
    out.push_back(program);
    for (;;) {
        while (i < n && blank(s[i])) ++i;
        if (i == n)
            break;
        std::u16string argument;
        bool quoted = false;
        // Blanks end the argument only outside quotes; a quote may open or close in the middle of
        // a word.
        while (i < n && (quoted || !blank(s[i]))) {
            if (s[i] == u'\\') {
                std::size_t k = 0;
                while (i < n && s[i] == u'\\') ++k, ++i;
                // Backslashes are special only before a quote: each pair gives one, and an odd one
                // left over makes the quote literal. Three and a quote give one backslash and a
                // quote character; two give one backslash and leave the quote to open or close on
                // the next turn.
                if (i < n && s[i] == u'"') {
                    argument.append(k / 2, u'\\');
                    if (k % 2 == 1) {
                        argument.push_back(u'"');
                        ++i;
                    }
                } else {
                    argument.append(k, u'\\');
                }
            } else if (s[i] == u'"') {
                // Inside quotes a doubled quote stands for one character and the quoting goes on,
                // so "a""b" gives a"b.
                if (quoted && i + 1 < n && s[i + 1] == u'"') {
                    argument.push_back(u'"');
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
            } else {
                argument.push_back(s[i++]);
            }
        }
        // Pushed even when empty, which is how "" passes an empty argument.
        out.push_back(argument);
    }
    return out;
}

std::vector<ProcessStart> process_starts()
{
    // The copy is made while the lock is held, so the caller can walk it while other threads start
    // programs.
    std::lock_guard<std::mutex> lock(starts_lock());
    return starts();
}

void clear_process_starts()
{
    std::lock_guard<std::mutex> lock(starts_lock());
    starts().clear();
}

}  // namespace win32

using namespace win32;

extern "C" {

// Turns the call into a ProcessStart, runs it and records it with its outcome. The unnamed
// parameters, security attributes and startup information, have no effect here, and the command
// line is only read.
BOOL CreateProcessW(LPCWSTR application, LPWSTR command_line, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES,
                    BOOL inherit_handles, DWORD flags, LPVOID environment, LPCWSTR directory, STARTUPINFOW*,
                    PROCESS_INFORMATION* information)
{
    ProcessStart asked;
    asked.application = application ? application : u"";
    asked.command_line = command_line ? command_line : u"";
    asked.directory = directory ? directory : u"";
    asked.flags = flags;
    asked.inherit_handles = inherit_handles;
    // Cleared before anything can fail, so a failed call leaves null handles and zero ids.
    if (information)
        *information = PROCESS_INFORMATION{};
    // An environment block or a suspended start is refused before anything is spawned, but the
    // request is still recorded.
    if (environment != nullptr || (flags & CREATE_SUSPENDED) != 0)
        asked.error = ERROR_NOT_SUPPORTED;
    else if (!application && !command_line)
        asked.error = ERROR_INVALID_PARAMETER;
    else
        asked.error = start(asked, information);
    {
        // Recorded after the attempt so that the entry carries its error.
        std::lock_guard<std::mutex> lock(starts_lock());
        starts().push_back(asked);
    }
    if (asked.error != ERROR_SUCCESS) {
        // Set last, so that nothing done for the record can overwrite it.
        SetLastError(asked.error);
        return FALSE;
    }
    return TRUE;
}

BOOL CreateProcessA(LPCSTR application, LPSTR command_line, LPSECURITY_ATTRIBUTES process_attributes,
                    LPSECURITY_ATTRIBUTES thread_attributes, BOOL inherit_handles, DWORD flags, LPVOID environment,
                    LPCSTR directory, STARTUPINFOA*, PROCESS_INFORMATION* information)
{
    const WideArgument wide_application(application), wide_command(command_line), wide_directory(directory);
    // A text that cannot be converted ends the call here, before CreateProcessW, so process_starts
    // shows no entry for it.
    if (!wide_application.ok() || !wide_command.ok() || !wide_directory.ok()) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return FALSE;
    }
    // CreateProcessW takes a writable command line, so it gets a copy of its own. A null one is
    // still passed on as null, because CreateProcessW refuses a call where both texts are null.
    std::u16string command = wide_command.get() != nullptr ? wide_command.get() : u"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    return CreateProcessW(wide_application.get(), wide_command.get() != nullptr ? command.data() : nullptr,
                          process_attributes, thread_attributes, inherit_handles, flags, environment,
                          wide_directory.get(), &startup, information);
}

// Answers at once for a process handle, whatever the timeout; the lookup serves only to check the
// handle, and its reference is given back.
DWORD WaitForInputIdle(HANDLE handle, DWORD)
{
    KernelObject* object = handle_lookup(handle, &kProcessOps);
    if (object == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    object_release(object);
    return 0;
}

// Gives STILL_ACTIVE, 259, until the waiter has stored the real code. No ended program can produce
// that value, since the codes made in wait_for stay below 256.
BOOL GetExitCodeProcess(HANDLE handle, LPDWORD exit_code)
{
    KernelObject* object = handle_lookup(handle, &kProcessOps);
    if (object == nullptr || exit_code == nullptr) {
        // The lookup may have succeeded with only exit_code null, and its reference must be
        // returned then too. Afterwards the pointer is merely compared with null to choose the
        // error.
        if (object)
            object_release(object);
        SetLastError(object ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    {
        std::lock_guard<std::mutex> lock(detail::wait_lock());
        *exit_code = static_cast<Process*>(object)->exit_code;
    }
    object_release(object);
    return TRUE;
}

}  // extern "C"
