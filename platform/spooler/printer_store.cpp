// Printers, ports and jobs in memory; printers and ports are saved to "spooler.txt" in
// the state directory after every change, so other processes and restarts see them.
#include "platform/spooler/printer_store.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/win32/state_dir.h"
#include "platform/win32/wide_string.h"

namespace spooler {
namespace {

struct Store {
    std::mutex lock;
    bool loaded = false;
    std::uint64_t generation = 0;  // of the state directory the records came from
    std::vector<PrinterRecord> printers;
    std::vector<PortRecord> ports;
    std::vector<JobRecord> jobs;
    DWORD next_job_id = 1;
};

Store& store()
{
    static Store* state = new Store;
    return *state;
}

bool same_name(const std::u16string& a, const std::u16string& b) { return lstrcmpiW(a.c_str(), b.c_str()) == 0; }

// Fields are tab-separated UTF-8; tab, newline and '%' inside a field are %XX.
std::string escape(const std::u16string& text)
{
    std::string out;
    for (char c : win32::wide_to_utf8(text)) {
        if (c == '\t' || c == '\n' || c == '\r' || c == '%') {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

std::u16string unescape(const std::string& field)
{
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '%' && i + 2 < field.size()) {
            out += static_cast<char>(std::strtol(field.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        } else {
            out += field[i];
        }
    }
    return win32::utf8_to_wide(out);
}

std::string hex_bytes(const std::vector<BYTE>& bytes)
{
    std::string out;
    char hex[3];
    for (BYTE b : bytes) {
        std::snprintf(hex, sizeof hex, "%02x", b);
        out += hex;
    }
    return out;
}

std::vector<BYTE> bytes_from_hex(const std::string& text)
{
    std::vector<BYTE> out;
    for (size_t i = 0; i + 1 < text.size(); i += 2)
        out.push_back(static_cast<BYTE>(std::strtoul(text.substr(i, 2).c_str(), nullptr, 16)));
    return out;
}

std::vector<std::string> split_fields(const std::string& line)
{
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, '\t')) fields.push_back(field);
    if (!line.empty() && line.back() == '\t') fields.emplace_back();
    return fields;
}

DWORD number(const std::string& text) { return static_cast<DWORD>(std::strtoul(text.c_str(), nullptr, 10)); }

std::string state_file()
{
    const std::string dir = win32::state_directory();
    return dir.empty() ? std::string() : dir + "/spooler.txt";
}

void load_locked(Store& s)
{
    s.printers.clear();
    s.ports.clear();
    s.jobs.clear();
    s.loaded = true;
    s.generation = win32::state_directory_generation();
    const std::string path = state_file();
    if (path.empty()) return;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        const std::vector<std::string> f = split_fields(line);
        if (f.size() == 17 && f[0] == "printer") {
            PrinterRecord p;
            p.name = unescape(f[1]);
            p.port = unescape(f[2]);
            p.driver = unescape(f[3]);
            p.share = unescape(f[4]);
            p.comment = unescape(f[5]);
            p.location = unescape(f[6]);
            p.print_processor = unescape(f[7]);
            p.datatype = unescape(f[8]);
            p.parameters = unescape(f[9]);
            p.devmode = bytes_from_hex(f[10]);
            p.attributes = number(f[11]);
            p.priority = number(f[12]);
            p.default_priority = number(f[13]);
            p.start_time = number(f[14]);
            p.until_time = number(f[15]);
            p.status = number(f[16]);
            s.printers.push_back(p);
        } else if (f.size() == 13 && f[0] == "port") {
            PortRecord p;
            p.name = unescape(f[1]);
            p.monitor = unescape(f[2]);
            p.description = unescape(f[3]);
            p.type = number(f[4]);
            p.address = unescape(f[5]);
            p.host_name = unescape(f[6]);
            p.port_number = number(f[7]);
            p.device_path = unescape(f[8]);
            p.status = number(f[9]);
            p.status_text = unescape(f[10]);
            p.severity = number(f[11]);
            s.ports.push_back(p);
        }
    }
}

Store& loaded_store(std::unique_lock<std::mutex>& lock)
{
    Store& s = store();
    lock = std::unique_lock<std::mutex>(s.lock);
    if (!s.loaded || s.generation != win32::state_directory_generation()) load_locked(s);
    return s;
}

// Written to a temporary file and renamed, so a reader never sees half a file.
void save_locked(const Store& s)
{
    const std::string path = state_file();
    if (path.empty()) return;
    const std::string temporary = path + ".new";
    {
        std::ofstream out(temporary, std::ios::trunc);
        for (const PrinterRecord& p : s.printers) {
            out << "printer\t" << escape(p.name) << '\t' << escape(p.port) << '\t' << escape(p.driver) << '\t'
                << escape(p.share) << '\t' << escape(p.comment) << '\t' << escape(p.location) << '\t'
                << escape(p.print_processor) << '\t' << escape(p.datatype) << '\t' << escape(p.parameters) << '\t'
                << hex_bytes(p.devmode) << '\t' << p.attributes << '\t' << p.priority << '\t' << p.default_priority
                << '\t' << p.start_time << '\t' << p.until_time << '\t' << p.status << '\n';
        }
        for (const PortRecord& p : s.ports) {
            out << "port\t" << escape(p.name) << '\t' << escape(p.monitor) << '\t' << escape(p.description) << '\t'
                << p.type << '\t' << escape(p.address) << '\t' << escape(p.host_name) << '\t' << p.port_number << '\t'
                << escape(p.device_path) << '\t' << p.status << '\t' << escape(p.status_text) << '\t' << p.severity
                << "\tend\n";
        }
    }
    std::rename(temporary.c_str(), path.c_str());
}

}  // namespace

void store_reload()
{
    Store& s = store();
    std::lock_guard<std::mutex> lock(s.lock);
    load_locked(s);
}

std::optional<PrinterRecord> store_find_printer(const std::u16string& name)
{
    std::unique_lock<std::mutex> lock;
    Store& s = loaded_store(lock);
    for (const PrinterRecord& p : s.printers)
        if (same_name(p.name, name)) return p;
    return std::nullopt;
}

std::vector<PrinterRecord> store_printers()
{
    std::unique_lock<std::mutex> lock;
    return loaded_store(lock).printers;
}

void store_put_printer(const PrinterRecord& printer)
{
    std::unique_lock<std::mutex> lock;
    Store& s = loaded_store(lock);
    for (PrinterRecord& p : s.printers) {
        if (same_name(p.name, printer.name)) {
            p = printer;
            save_locked(s);
            return;
        }
    }
    s.printers.push_back(printer);
    save_locked(s);
}

bool store_delete_printer(const std::u16string& name)
{
    std::unique_lock<std::mutex> lock;
    Store& s = loaded_store(lock);
    for (auto it = s.printers.begin(); it != s.printers.end(); ++it) {
        if (same_name(it->name, name)) {
            s.printers.erase(it);
            save_locked(s);
            return true;
        }
    }
    return false;
}

std::optional<PortRecord> store_find_port(const std::u16string& name)
{
    std::unique_lock<std::mutex> lock;
    Store& s = loaded_store(lock);
    for (const PortRecord& p : s.ports)
        if (same_name(p.name, name)) return p;
    return std::nullopt;
}

std::vector<PortRecord> store_ports()
{
    std::unique_lock<std::mutex> lock;
    return loaded_store(lock).ports;
}

void store_put_port(const PortRecord& port)
{
    std::unique_lock<std::mutex> lock;
    Store& s = loaded_store(lock);
    for (PortRecord& p : s.ports) {
        if (same_name(p.name, port.name)) {
            p = port;
            save_locked(s);
            return;
        }
    }
    s.ports.push_back(port);
    save_locked(s);
}

DWORD store_add_job(JobRecord job)
{
    std::unique_lock<std::mutex> lock;
    Store& s = loaded_store(lock);
    job.id = s.next_job_id++;
    s.jobs.push_back(job);
    return job.id;
}

std::optional<JobRecord> store_find_job(const std::u16string& printer, DWORD id)
{
    std::unique_lock<std::mutex> lock;
    Store& s = loaded_store(lock);
    for (const JobRecord& j : s.jobs)
        if (j.id == id && same_name(j.printer, printer)) return j;
    return std::nullopt;
}

std::vector<JobRecord> store_jobs(const std::u16string& printer)
{
    std::unique_lock<std::mutex> lock;
    Store& s = loaded_store(lock);
    std::vector<JobRecord> out;
    for (const JobRecord& j : s.jobs)
        if (same_name(j.printer, printer)) out.push_back(j);
    return out;
}

bool store_put_job(const JobRecord& job)
{
    std::unique_lock<std::mutex> lock;
    Store& s = loaded_store(lock);
    for (JobRecord& j : s.jobs) {
        if (j.id == job.id && same_name(j.printer, job.printer)) {
            j = job;
            return true;
        }
    }
    return false;
}

bool store_delete_job(const std::u16string& printer, DWORD id)
{
    std::unique_lock<std::mutex> lock;
    Store& s = loaded_store(lock);
    for (auto it = s.jobs.begin(); it != s.jobs.end(); ++it) {
        if (it->id == id && same_name(it->printer, printer)) {
            s.jobs.erase(it);
            return true;
        }
    }
    return false;
}

}  // namespace spooler
