// Installed printer drivers and added forms, kept in memory and saved to "drivers.txt" in
// the state directory; the built-in forms are always there.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/spooler/driver_environments.h"
#include "platform/spooler/drivers_forms.h"
#include "platform/spooler/state_file.h"
#include "platform/spooler/state_text.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/last_error.h"
#include "platform/win32/state_dir.h"
#include "platform/win32/wide_string.h"

namespace spooler {
namespace {

// Built-in forms in their standard numbering (the n-th form is paper number n): name,
// width and height in 0.001 mm.
struct BuiltinForm {
    const char16_t* name;
    LONG width;
    LONG height;
};
// Sizes are thousandths of a millimetre, so an inch is 25400: Letter is 8.5 by 11 inches, giving
// 215900 by 279400. The position of an entry is its paper number, A4 being ninth and so paper 9.
// Inserting or reordering entries would shift the numbers of all that follow.
const BuiltinForm builtin_forms[] = {
    {u"Letter", 215900, 279400},
    {u"Letter Small", 215900, 279400},
    {u"Tabloid", 279400, 431800},
    {u"Ledger", 431800, 279400},
    {u"Legal", 215900, 355600},
    {u"Statement", 139700, 215900},
    {u"Executive", 184150, 266700},
    {u"A3", 297000, 420000},
    {u"A4", 210000, 297000},
    {u"A4 Small", 210000, 297000},
    {u"A5", 148000, 210000},
    {u"B4 (JIS)", 257000, 364000},
    {u"B5 (JIS)", 182000, 257000},
    {u"Folio", 215900, 330200},
    {u"Quarto", 215000, 275000},
    {u"10x14", 254000, 355600},
    {u"11x17", 279400, 431800},
    {u"Note", 215900, 279400},
    {u"Envelope #9", 98425, 225425},
    {u"Envelope #10", 104775, 241300},
    {u"Envelope #11", 114300, 263525},
    {u"Envelope #12", 120650, 279400},
    {u"Envelope #14", 127000, 292100},
    {u"C size sheet", 431800, 558800},
    {u"D size sheet", 558800, 863600},
    {u"E size sheet", 863600, 1117600},
    {u"Envelope DL", 110000, 220000},
    {u"Envelope C5", 162000, 229000},
    {u"Envelope C3", 324000, 458000},
    {u"Envelope C4", 229000, 324000},
    {u"Envelope C6", 114000, 162000},
    {u"Envelope C65", 114000, 229000},
    {u"Envelope B4", 250000, 353000},
    {u"Envelope B5", 176000, 250000},
    {u"Envelope B6", 176000, 125000},
    {u"Envelope", 110000, 230000},
    {u"Envelope Monarch", 98425, 190500},
    {u"6 3/4 Envelope", 92075, 165100},
    {u"US Std Fanfold", 377825, 279400},
    {u"German Std Fanfold", 215900, 304800},
    {u"German Legal Fanfold", 215900, 330200},
};

// The process's single copy of the saved records. The lock guards every other member, and the
// records are valid only while `loaded` is set and `generation` equals the state directory's
// current one; loaded_store checks both before handing the store out.
struct Store {
    std::mutex lock;
    bool loaded = false;
    std::uint64_t generation = 0;
    std::vector<DriverRecord> drivers;
    std::vector<FormRecord> forms;  // added forms only
};

// Allocated once on first use and never freed, so calls made while the process is shutting down
// still find a live mutex and records.
Store& store()
{
    static Store* state = new Store;
    return *state;
}

// The key comparison for drivers, environments and forms alike: names that differ only in case are
// one record, so a put under "a4 custom" replaces "A4 Custom".
bool same_name(const std::u16string& a, const std::u16string& b)
{
    return win32::wide_compare_nocase(a, b) == 0;
}

// Dependent file names are saved one a line inside their field.
std::u16string join_names(const std::vector<std::u16string>& names)
{
    // The line end follows each name, the last included, because split_names takes only text that
    // a line end closes. The names "a" and "b" become "a\nb\n" and come back as two; no names give
    // an empty field and come back as none.
    std::u16string out;
    for (const std::u16string& n : names) out += n + u"\n";
    return out;
}

std::vector<std::u16string> split_names(const std::u16string& text)
{
    std::vector<std::u16string> out;
    std::size_t at = 0;
    for (std::size_t end; (end = text.find(u'\n', at)) != std::u16string::npos; at = end + 1)
        out.push_back(text.substr(at, end - at));
    return out;
}

// Text that does not start with a number reads as 0 rather than failing the line.
LONG number(const std::string& text) { return static_cast<LONG>(std::strtol(text.c_str(), nullptr, 10)); }

std::string state_file()
{
    const std::string dir = win32::state_directory();
    return dir.empty() ? std::string() : dir + "/drivers.txt";
}

// Replaces whatever is in memory with the file's content; the caller holds the lock. `loaded` and
// the generation are set before reading, so a missing file or directory leaves an empty store that
// is not read again until the generation changes.
void load_locked(Store& s)
{
    s.drivers.clear();
    s.forms.clear();
    s.loaded = true;
    s.generation = win32::state_directory_generation();
    const std::string path = state_file();
    if (path.empty())
        return;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        const std::vector<std::string> f = split_fields(line);
        // The closing "end" shows that a line was written to its last field. Both driver shapes
        // are accepted: 8 fields stop after the configuration file, 12 add the help file,
        // dependent files, monitor and data type. A line of another shape is skipped, and the next
        // save writes the file without it.
        if ((f.size() == 8 || f.size() == 12) && f[0] == "driver" && f.back() == "end") {
            DriverRecord d;
            d.name = unescape_field(f[1]);
            d.environment = unescape_field(f[2]);
            d.version = static_cast<DWORD>(number(f[3]));
            d.driver_path = unescape_field(f[4]);
            d.data_file = unescape_field(f[5]);
            d.config_file = unescape_field(f[6]);
            if (f.size() == 12) {  // a driver added at level 3
                d.help_file = unescape_field(f[7]);
                d.dependent_files = split_names(unescape_field(f[8]));
                d.monitor_name = unescape_field(f[9]);
                d.default_datatype = unescape_field(f[10]);
            }
            s.drivers.push_back(d);
        } else if (f.size() == 10 && f[0] == "form" && f[9] == "end") {
            FormRecord form;
            form.name = unescape_field(f[1]);
            form.flags = static_cast<DWORD>(number(f[2]));
            form.size = {number(f[3]), number(f[4])};
            form.imageable = {number(f[5]), number(f[6]), number(f[7]), number(f[8])};
            s.forms.push_back(form);
        }
    }
}

// The way in for each function that touches the records. The caller owns the lock and passes it
// in, so that it stays held for as long as the caller uses the returned reference; declaring it
// inside a loop or a shorter scope would leave the records unguarded.
Store& loaded_store(std::unique_lock<std::mutex>& lock)
{
    Store& s = store();
    lock = std::unique_lock<std::mutex>(s.lock);
    if (!s.loaded || s.generation != win32::state_directory_generation())
        load_locked(s);
    return s;
}

// Replaced whole; false with the last error set (ERROR_DISK_FULL, ERROR_ACCESS_DENIED) when
// the file could not be written.
bool save_locked(const Store& s)
{
    // Without a state directory there is nothing to write, and the change counts as saved: it
    // lives in memory only.
    const std::string path = state_file();
    if (path.empty())
        return true;
    std::ostringstream out;
    // Drivers are written in the 12-field form, so one read from an 8-field line gains four empty
    // fields at the next save. Names and paths go through escape_field because the reader splits
    // at tabs and line ends, and the joined dependent names hold line ends themselves.
    for (const DriverRecord& d : s.drivers)
        out << "driver\t" << escape_field(d.name) << '\t' << escape_field(d.environment) << '\t' << d.version << '\t'
            << escape_field(d.driver_path) << '\t' << escape_field(d.data_file) << '\t' << escape_field(d.config_file) << '\t'
            << escape_field(d.help_file) << '\t' << escape_field(join_names(d.dependent_files)) << '\t'
            << escape_field(d.monitor_name) << '\t' << escape_field(d.default_datatype) << "\tend\n";
    for (const FormRecord& f : s.forms)
        out << "form\t" << escape_field(f.name) << '\t' << f.flags << '\t' << f.size.cx << '\t' << f.size.cy << '\t'
            << f.imageable.left << '\t' << f.imageable.top << '\t' << f.imageable.right << '\t'
            << f.imageable.bottom << "\tend\n";
    return state_file_replace(path, out.str());
}

// Keeps a change only when it could be saved, so that no process reports what is not stored.
template <typename Records, typename Change>
bool change_saved(Store& s, Records& records, Change change)
{
    // The whole list is copied first, so undoing needs no knowledge of what the change did: a
    // replace, an append and an erase are all rolled back by moving the copy back. The caller must
    // hold the store's lock throughout.
    Records before = records;
    change();
    if (save_locked(s))
        return true;
    records = std::move(before);
    return false;
}

// The imageable area of a built-in form is the whole sheet: A4 gets 0, 0, 210000, 297000.
std::vector<FormRecord> builtin_list()
{
    std::vector<FormRecord> out;
    for (const BuiltinForm& b : builtin_forms)
        out.push_back({b.name, FORM_BUILTIN, {b.width, b.height}, {0, 0, b.width, b.height}});
    return out;
}

}  // namespace

std::optional<DriverRecord> store_find_driver(const std::u16string& name)
{
    // This lookup takes and releases the lock itself, so it has to come before the lock below: the
    // mutex is not recursive, and calling it with the lock held would deadlock.
    if (std::optional<DriverRecord> native = store_find_driver(name, current_environment().name))
        return native;
    std::unique_lock<std::mutex> lock;
    // The fallback takes the first match in stored order, whatever its environment.
    for (const DriverRecord& d : loaded_store(lock).drivers)
        if (same_name(d.name, name))
            return d;
    return std::nullopt;
}

std::optional<DriverRecord> store_find_driver(const std::u16string& name, const std::u16string& environment)
{
    std::unique_lock<std::mutex> lock;
    for (const DriverRecord& d : loaded_store(lock).drivers)
        if (same_name(d.name, name) && same_name(d.environment, environment))
            return d;
    return std::nullopt;
}

std::vector<DriverRecord> store_drivers()
{
    std::unique_lock<std::mutex> lock;
    return loaded_store(lock).drivers;
}

// A replaced driver keeps its place in the list and a new one goes last, so the order that the
// name-only lookup depends on does not change with an update. The same name under two environments
// makes two records.
bool store_put_driver(const DriverRecord& driver)
{
    std::unique_lock<std::mutex> lock;
    Store& s = loaded_store(lock);
    return change_saved(s, s.drivers, [&] {
        for (DriverRecord& d : s.drivers) {
            if (same_name(d.name, driver.name) && same_name(d.environment, driver.environment)) {
                d = driver;
                return;
            }
        }
        s.drivers.push_back(driver);
    });
}

std::vector<FormRecord> store_forms()
{
    // Built-in forms come from a constant table and need no lock; only the added ones are copied
    // under it.
    std::vector<FormRecord> out = builtin_list();
    std::unique_lock<std::mutex> lock;
    const Store& s = loaded_store(lock);
    out.insert(out.end(), s.forms.begin(), s.forms.end());
    return out;
}

std::optional<FormRecord> store_find_form(const std::u16string& name)
{
    for (const FormRecord& f : store_forms())
        if (same_name(f.name, name))
            return f;
    return std::nullopt;
}

bool store_put_form(const FormRecord& form)
{
    // Checked before the store is locked or changed, as the table never changes. Without it the
    // added form would be saved but never found by name, since store_find_form meets the built-in
    // ones first.
    for (const FormRecord& b : builtin_list()) {
        if (same_name(b.name, form.name)) {
            SetLastError(ERROR_FILE_EXISTS);
            return false;
        }
    }
    std::unique_lock<std::mutex> lock;
    Store& s = loaded_store(lock);
    return change_saved(s, s.forms, [&] {
        for (FormRecord& f : s.forms) {
            if (same_name(f.name, form.name)) {
                f = form;
                return;
            }
        }
        s.forms.push_back(form);
    });
}

bool store_delete_form(const std::u16string& name)
{
    std::unique_lock<std::mutex> lock;
    Store& s = loaded_store(lock);
    // Only added forms are searched, so a built-in name ends in the same error as an unknown one.
    // The erase shifts the later elements, which is harmless here because the loop returns
    // straight after it.
    for (size_t i = 0; i < s.forms.size(); ++i)
        if (same_name(s.forms[i].name, name))
            return change_saved(s, s.forms, [&] { s.forms.erase(s.forms.begin() + static_cast<std::ptrdiff_t>(i)); });
    SetLastError(ERROR_INVALID_FORM_NAME);
    return false;
}

}  // namespace spooler
