// MIB data of the status query tests, sorted into OID order for the agent.
#include "status_query/tests/psw_test_agent.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace psw_testing {

namespace {

// Builds the MIB tables that the test agents serve, as lists of OID, type and value. The record
// builders collect Line entries through add in whatever order reads best; sorted then puts them
// into numeric OID order and moves them to a store that lasts until the program ends, because the
// AgentRecord entries hold bare pointers into those strings. start_agent hands such a list to a
// LoopbackAgent on an address derived from the process id. psw_c_client.c expects counts, names
// and codes that match printer_records, so a value changed there may need a change in both.
struct Line {
    std::string oid, type, value;
};

// Keeps the texts alive for the records that point into them.
std::deque<Line>& store()
{
    // A deque keeps references to its elements valid when push_back adds more. A vector would move
    // the strings as it grows, and the pointers handed out earlier would dangle. Nothing is
    // removed, so each call of sorted adds to it.
    static std::deque<Line> lines;
    return lines;
}

// Splits a dotted OID into numbers: "1.3.10" gives 1, 3 and 10. strtoul stops at the dot and the
// loop steps over it; an empty string gives an empty list.
std::vector<unsigned long> arcs(const std::string& oid)
{
    std::vector<unsigned long> out;
    for (const char* p = oid.c_str(); *p;) {
        char* end = nullptr;
        out.push_back(std::strtoul(p, &end, 10));
        p = *end ? end + 1 : end;
    }
    return out;
}

// Compares arc by arc as numbers, with a prefix before its extensions. As text, "1.10" would come
// before "1.9", and GET-NEXT would then meet the rows in the wrong order.
bool oid_less(const std::string& a, const std::string& b) { return arcs(a) < arcs(b); }

std::vector<snmp_testing::AgentRecord> sorted(std::vector<Line> lines)
{
    std::sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return oid_less(a.oid, b.oid); });
    std::vector<snmp_testing::AgentRecord> out;
    for (Line& line : lines) {
        // The pointers below must be taken after this move, from the stored copy: a short string
        // may keep its characters inside the object itself, so a pointer taken before would refer
        // to the old one.
        store().push_back(std::move(line));
        const Line& kept = store().back();
        out.push_back({kept.oid.c_str(), kept.type.c_str(), kept.value.c_str()});
    }
    return out;
}

// The type is the decimal ASN.1 tag, such as 2 for INTEGER, 4 for OCTET STRING, 6 for an OID and
// 65 to 67 for Counter32, Gauge32 and TimeTicks. An x after it marks a value in hex, and a word
// after a colon a special behaviour of the agent. All three texts are copied, so temporaries may
// be passed.
void add(std::vector<Line>& lines, const std::string& oid, const char* type, const std::string& value)
{
    lines.push_back({oid, type, value});
}

void system_group(std::vector<Line>& l, const char* sys_object_id)
{
    add(l, "1.3.6.1.2.1.1.1.0", "4", "QX-M470 Colour Laser Printer");
    add(l, "1.3.6.1.2.1.1.2.0", "6", sys_object_id);
    add(l, "1.3.6.1.2.1.1.3.0", "67", "123456");
    add(l, "1.3.6.1.2.1.1.5.0", "4", "QX-M470");
    add(l, "1.3.6.1.2.1.1.6.0", "4", "Office 2");
    // Something after every table: an SNMPv1 agent refuses a whole GET-NEXT once one of its names
    // runs off the end of the MIB, which would end the walks early.
    add(l, "1.3.6.1.6.3.10.2.1.3.0", "2", "1000");
}

// Both prefixes end in a dot, so a column number can follow directly.
constexpr const char* INPUT = "1.3.6.1.2.1.43.8.2.1.";
constexpr const char* JOB = "1.3.6.1.4.1.64781.8.59.";

// Adds one row of the Printer MIB input table. feed and xfeed are each written twice, to columns 4
// and 5 and again to 6 and 7, so the two pairs of dimensions always agree. A null name leaves
// column 13 out altogether, which is not the same as an empty name.
void input_tray(std::vector<Line>& l, int n, int type, int feed, int xfeed, int unit, int max, int level,
                const char* name)
{
    const std::string row = ".1." + std::to_string(n);
    // The column comes before the row, so column 10 of tray 2 is 1.3.6.1.2.1.43.8.2.1.10.1.2.
    auto col = [&](int c) { return INPUT + std::to_string(c) + row; };
    add(l, col(2), "2", std::to_string(type));
    // Unit 4 is micrometres, so a dimension of 297000 is 297 mm.
    add(l, col(3), "2", "4");
    add(l, col(4), "2", std::to_string(feed));
    add(l, col(5), "2", std::to_string(xfeed));
    add(l, col(6), "2", std::to_string(feed));
    add(l, col(7), "2", std::to_string(xfeed));
    add(l, col(8), "2", std::to_string(unit));
    add(l, col(9), "2", std::to_string(max));
    add(l, col(10), "2", std::to_string(level));
    add(l, col(11), "2", "0");
    if (name) add(l, col(13), "4", name);
}

// Adds one job across three tables that share the same row suffix. kind becomes the last arc of an
// OID, and text_5 is not a text but the number of a localized one, looked up in the 51.5 table.
void job(std::vector<Line>& l, const std::string& row, int kind, int state, const char* text, int text_5 = 7)
{
    auto col = [&](const char* c) { return JOB + std::string(c) + "." + row; };
    add(l, col("6.1.1.3"), "4", text);
    add(l, col("6.1.1.4"), "6", "1.3.6.1.4.1.64781.8.58.2." + std::to_string(kind));
    add(l, col("6.1.1.5"), "2", std::to_string(text_5));
    add(l, col("6.1.1.6"), "2", "8");
    add(l, col("6.1.1.9"), "2", std::to_string(state));
    add(l, col("6.1.1.10"), "2", "42");
    add(l, col("10.1.1.7"), "2", "9");
    add(l, col("10.1.1.10"), "4x", "07da030f000005002b0000");
    add(l, col("16.1.1.4"), "4x", "07db0c1f173b3b00");
    // Larger than 2147483647, so it comes out right only if read as an unsigned 32-bit number.
    add(l, col("16.1.1.5"), "66", "4000000000");
    add(l, col("16.1.1.6"), "65", "12");
    add(l, col("16.1.1.7"), "4x", "07dc");
}

}  // namespace

// Keeps test programs that run side by side on different addresses as far as the process id
// allows. Both computed octets lie in 1 to 250, so 0 and 255 don't occur. With pid 1234 and salt
// 1, the third is (4 + 37) % 250 + 1 = 42 and the last 234 + 1 = 235, giving 127.16.42.235. For
// one process, salts 0 to 249 give different addresses, as 37 and 250 share no factor.
std::string own_loopback_address(unsigned salt)
{
    const unsigned pid = static_cast<unsigned>(::getpid());
    return "127.16." + std::to_string((pid / 250 + salt * 37) % 250 + 1) + "." + std::to_string(pid % 250 + 1);
}

// The full printer that psw_c_client.c describes in its checks. The row of its job cancel column
// ends in 2.65.66, the length and the ASCII codes of "AB", which is the job that program cancels.
std::vector<snmp_testing::AgentRecord> printer_records()
{
    std::vector<Line> l;
    system_group(l, SUPPORTED_OID);
    // Storage: RAM, a fixed disk and one of a type nobody knows.
    const char* storage[][4] = {{"1", "1.3.6.1.2.1.25.2.1.2", "RAM", "1024"},
                                {"2", "1.3.6.1.2.1.25.2.1.4", "Hard disk", "4096"},
                                {"3", "1.3.6.1.4.1.9.9.9", "Odd storage", "512"}};
    add(l, "1.3.6.1.2.1.25.2.2.0", "2", "131072");
    for (const auto& s : storage) {
        const std::string row = std::string(".") + s[0];
        add(l, "1.3.6.1.2.1.25.2.3.1.1" + row, "2", s[0]);
        add(l, "1.3.6.1.2.1.25.2.3.1.2" + row, "6", s[1]);
        add(l, "1.3.6.1.2.1.25.2.3.1.3" + row, "4", s[2]);
        add(l, "1.3.6.1.2.1.25.2.3.1.4" + row, "2", s[3]);
        // row is a dot and the index, so row[1] is its first digit and the sizes are 100, 200 and
        // 300. This holds for one-digit indexes only.
        add(l, "1.3.6.1.2.1.25.2.3.1.5" + row, "2", std::to_string(100 * (row[1] - '0')));
    }
    // The indexes have gaps, 1, 105 and 108, so a reader can't count rows upwards and has to take
    // the index from the OID.
    const char* devices[][4] = {{"1", "1.3.6.1.2.1.25.3.1.5", "Printer Controller v1.2.3 - Processor", "2"},
                                {"105", "1.3.6.1.4.1.64781.8.52.2.151", "Finisher", "2"},
                                {"108", "1.3.6.1.2.1.25.3.1.7", "Scanner", "5"}};
    for (const auto& d : devices) {
        const std::string row = std::string(".") + d[0];
        add(l, "1.3.6.1.2.1.25.3.2.1.1" + row, "2", d[0]);
        add(l, "1.3.6.1.2.1.25.3.2.1.2" + row, "6", d[1]);
        add(l, "1.3.6.1.2.1.25.3.2.1.3" + row, "4", d[2]);
        add(l, "1.3.6.1.2.1.25.3.2.1.5" + row, "2", d[3]);
    }
    add(l, "1.3.6.1.2.1.25.3.5.1.1.1", "2", "3");
    add(l, "1.3.6.1.2.1.25.3.5.1.2.1", "4x", "0008");
    // Localization 1 of the Printer MIB uses character set 3; the enterprise one 106.
    add(l, "1.3.6.1.2.1.43.5.1.1.2.1", "2", "1");
    add(l, "1.3.6.1.2.1.43.7.1.1.4.1.1", "2", "3");
    add(l, "1.3.6.1.4.1.64781.8.51.3.1.1.1.1", "2", "2");
    // The value 2 in the record above selects this row, which ends in 2, and its 106 is in turn
    // the last arc of the text rows below.
    add(l, "1.3.6.1.4.1.64781.8.51.4.1.1.7.1.2", "2", "106");
    add(l, "1.3.6.1.4.1.64781.8.51.5.1.1.4.1.7.106", "4", "Printing");
    add(l, "1.3.6.1.4.1.64781.8.51.5.1.1.4.1.8.106", "4", "Owner");
    add(l, "1.3.6.1.4.1.64781.8.51.5.1.1.4.1.9.106", "4", "Document");
    // Trays: A4 fed long edge first, an unnamed tray (sparse column 13) and a manual feed.
    input_tray(l, 1, 4, 297000, 210000, 8, 250, 100, "Tray 1");
    // In the Printer MIB a level of -3 means that some media is left but not how much, so it must
    // not be taken for a count.
    input_tray(l, 2, 4, 210000, 297000, 8, 500, -3, nullptr);
    // The sums give 216000 by 280000, slightly more than Letter at 215900 by 279400, so an exact
    // comparison would not find the size.
    input_tray(l, 3, 5, 215900 + 100, 279400 + 600, 3, 100, 50, "Bypass");
    // INPUT is a plain pointer, so it has to become a std::string before a literal can be
    // appended.
    add(l, std::string(INPUT) + "12.1.1", "4", "A4");
    add(l, std::string(INPUT) + "15.1.1", "4", "TR-250");
    add(l, std::string(INPUT) + "18.1.1", "4", "Standard cassette");
    add(l, std::string(INPUT) + "21.1.1", "4", "stationery");
    add(l, std::string(INPUT) + "22.1.1", "4", "white");
    add(l, "1.3.6.1.2.1.43.9.2.1.2.1.1", "2", "3");
    add(l, "1.3.6.1.2.1.43.9.2.1.6.1.1", "2", "0");
    // Of the three texts in this row, column 7 is the one psw_c_client.c expects as the tray's
    // name.
    add(l, "1.3.6.1.2.1.43.9.2.1.7.1.1", "4", "Face down tray");
    add(l, "1.3.6.1.2.1.43.9.2.1.9.1.1", "4", "Center Tray");
    add(l, "1.3.6.1.2.1.43.9.2.1.12.1.1", "4", "Output tray");
    add(l, "1.3.6.1.2.1.43.9.2.1.24.1.1", "2", "3");
    // Supplies: cyan toner, a drum (type 9) and black toner.
    const char* supplies[][5] = {{"1", "3", "Cyan Toner", "100", "80"},
                                 {"2", "9", "Drum Unit", "50000", "12000"},
                                 {"3", "3", "Black Toner", "100", "5"}};
    for (const auto& s : supplies) {
        const std::string row = std::string(".1.") + s[0];
        add(l, "1.3.6.1.2.1.43.11.1.1.5" + row, "2", s[1]);
        add(l, "1.3.6.1.2.1.43.11.1.1.6" + row, "4", s[2]);
        add(l, "1.3.6.1.2.1.43.11.1.1.7" + row, "2", "13");
        add(l, "1.3.6.1.2.1.43.11.1.1.8" + row, "2", s[3]);
        add(l, "1.3.6.1.2.1.43.11.1.1.9" + row, "2", s[4]);
    }
    add(l, "1.3.6.1.2.1.43.13.4.1.9.1.1", "2", "3");
    // Alerts: row 2 has no group (column 4), so a walk answers row 3's group in its place.
    const std::string long_text(300, 'x');
    // The second row points into long_text, which therefore has to outlive the loop. The null
    // marks the group to leave out.
    const char* alerts[][6] = {{"1", "4", "11", "3", "1101", "Yellow toner low"},
                               {"2", "3", nullptr, "1", "801", long_text.c_str()},
                               {"3", "5", "8", "2", "1501", "Paper jam"}};
    for (const auto& a : alerts) {
        const std::string row = std::string(".1.") + a[0];
        add(l, "1.3.6.1.2.1.43.18.1.1.2" + row, "2", a[1]);
        if (a[2]) add(l, "1.3.6.1.2.1.43.18.1.1.4" + row, "2", a[2]);
        add(l, "1.3.6.1.2.1.43.18.1.1.5" + row, "2", a[3]);
        add(l, "1.3.6.1.2.1.43.18.1.1.6" + row, "2", "100");
        add(l, "1.3.6.1.2.1.43.18.1.1.7" + row, "2", a[4]);
        add(l, "1.3.6.1.2.1.43.18.1.1.8" + row, "4", a[5]);
    }
    // The row suffix after the leading 1 is a length and ASCII codes: 5.74.79.66.48.49 is "JOB01",
    // and the next one, ending in 50, is "JOB02".
    job(l, "1.5.74.79.66.48.49", 3, 5, "report.pdf");
    job(l, "1.5.74.79.66.48.50", 12, 17, "letter.txt");
    add(l, "1.3.6.1.4.1.64781.8.64.4.2.1.7.10.19159104", "4", "QXM470_SAP");
    // The job cancel column may be written.
    add(l, "1.3.6.1.4.1.64781.8.76.3.2.1.1.101.2.65.66", "2:writecache", "value=0");
    return sorted(std::move(l));
}

// A device at the edges of what a reader meets: sparse storage and device rows, more trays than
// one digit can number, and a name that answers late.
std::vector<snmp_testing::AgentRecord> odd_device_records()
{
    std::vector<Line> l;
    // Differs from the OID psw_c_client.c expects of our printer only in the last arc, 481 in
    // place of 48. As text one is a prefix of the other, so only a comparison by arcs tells them
    // apart.
    system_group(l, "1.3.6.1.4.1.64783.1.2.1.7.81.88.45.77.52.55.481");
    // 1500 KB is about 1.46 MB, so a conversion to whole megabytes has to round here.
    add(l, "1.3.6.1.2.1.25.2.2.0", "2", "1500");
    add(l, "1.3.6.1.2.1.25.2.3.1.1.1", "2", "1");
    // This storage type is a RAM disk in the Host Resources MIB, while the full printer has a
    // fixed disk.
    add(l, "1.3.6.1.2.1.25.2.3.1.2.1", "6", "1.3.6.1.2.1.25.2.1.8");
    add(l, "1.3.6.1.2.1.25.3.2.1.1.1", "2", "1");
    add(l, "1.3.6.1.2.1.25.3.2.1.3.1", "4", "Printer Controller 1.2.3");
    add(l, "1.3.6.1.2.1.25.3.2.1.5.1", "2", "2");
    for (int n = 1; n <= 22; ++n) input_tray(l, n, 4, 210000, 297000, 8, 100, 10, "Tray");
    add(l, "1.3.6.1.2.1.43.9.2.1.2.1.1", "2", "3");
    add(l, "1.3.6.1.2.1.43.9.2.1.9.1.1", "4", "Side tray");
    add(l, "1.3.6.1.2.1.43.13.4.1.9.1.1", "2", "4");
    // Objects after the trays, so that the walk's other names have somewhere to go for 22 steps.
    for (int n = 1; n <= 40; ++n) add(l, "1.3.6.1.4.1.64781.8.1." + std::to_string(n) + ".0", "2", "0");
    // The NetWare name answers too late.
    add(l, "1.3.6.1.4.1.64781.8.64.4.2.1.7.10.19159104", "4:delay", "value=late,wait=3000");
    return sorted(std::move(l));
}

// Stalls in the middle of a walk: the first alert row answers at once, the second only after its
// wait, and a third lies behind it. The job texts do the same one lookup later.
std::vector<snmp_testing::AgentRecord> stopping_agent_records()
{
    std::vector<Line> l;
    system_group(l, SUPPORTED_OID);
    add(l, "1.3.6.1.2.1.43.18.1.1.2.1.1", "2", "4");
    add(l, "1.3.6.1.2.1.43.18.1.1.2.1.2", "2:delay", "value=3,wait=3000");
    add(l, "1.3.6.1.2.1.43.18.1.1.2.1.3", "2", "5");
    // Two jobs; the second one's localized text answers too late.
    add(l, "1.3.6.1.4.1.64781.8.51.3.1.1.1.1", "2", "2");
    add(l, "1.3.6.1.4.1.64781.8.51.4.1.1.7.1.2", "2", "106");
    add(l, "1.3.6.1.4.1.64781.8.51.5.1.1.4.1.7.106", "4", "Printing");
    add(l, "1.3.6.1.4.1.64781.8.51.5.1.1.4.1.8.106", "4", "Owner");
    add(l, "1.3.6.1.4.1.64781.8.51.5.1.1.4.1.9.106", "4", "Document");
    add(l, "1.3.6.1.4.1.64781.8.51.5.1.1.4.1.17.106", "4:delay", "value=Late,wait=3000");
    job(l, "1.5.74.79.66.48.49", 3, 5, "report.pdf");
    // The 17 leads to the delayed text ending in 17.106, while the first job keeps the default 7
    // and gets its text at once.
    job(l, "1.5.74.79.66.48.50", 3, 5, "letter.txt", 17);
    for (int n = 1; n <= 10; ++n) add(l, "1.3.6.1.4.1.64781.8.99." + std::to_string(n), "2", "0");
    return sorted(std::move(l));
}

// Reads one record per line as OID|type|value, skipping empty lines and those that start with #.
// An unreadable file or a single malformed line gives an empty list, not the records read so far.
std::vector<snmp_testing::AgentRecord> records_from_file(const std::string& path)
{
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return {};
    }
    std::vector<Line> lines;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        const std::size_t a = line.find('|');
        // If the first bar is missing, b becomes npos as well, so the one test below covers both
        // cases.
        const std::size_t b = a == std::string::npos ? a : line.find('|', a + 1);
        if (b == std::string::npos) {
            std::fprintf(stderr, "%s: not OID|type|value: %s\n", path.c_str(), line.c_str());
            return {};
        }
        // For "1.3.6|2|5" the bars are at 5 and 7, which gives "1.3.6", "2" and "5". Only the
        // first two bars split, so the value may contain more.
        add(lines, line.substr(0, a), line.substr(a + 1, b - a - 1).c_str(), line.substr(b + 1));
    }
    return sorted(std::move(lines));
}

std::vector<snmp_testing::AgentRecord> recorded_records(const char* name)
{
    namespace fs = std::filesystem;
    // The source tree from the environment the tests run in, else from where this file lies.
    const char* top = std::getenv("PACKAGE_SOURCE_DIR");
    // __FILE__ holds the path as the compiler was given it, possibly a relative one, which then
    // works only from the matching directory; the variable takes precedence when set.
    const fs::path data = top ? fs::path(top) / "status_query/tests/data" : fs::path(__FILE__).parent_path() / "data";
    return records_from_file((data / (std::string(name) + ".snmprec")).string());
}

// Starts the agent on this process's address for the salt, so agents that run together need
// different salts. On failure it prints the agent's error and returns false.
bool start_agent(snmp_testing::LoopbackAgent& agent, const std::vector<snmp_testing::AgentRecord>& records,
                 unsigned salt, bool broadcast)
{
    snmp_testing::AgentOptions options;
    options.address = own_loopback_address(salt);
    // The standard SNMP port, since psw_c_client.c passes addresses without a port. On many
    // systems binding it takes extra privileges.
    options.port = 161;
    options.ipv6 = false;
    options.broadcast = broadcast;
    options.communities = {"public", "tolvern"};
    options.records = records;
    // The library's default SNMPv3 user with the default pass phrases.
    options.users = {{"Qdrivers", "MD5", "k9WopLx2RtnB7cVsq4Ye", "DES", "Hg5MxwT8pZrN3yaKd6Lo"}};
    if (agent.start(options)) return true;
    std::fprintf(stderr, "agent: %s\n", agent.error().c_str());
    return false;
}

}  // namespace psw_testing
