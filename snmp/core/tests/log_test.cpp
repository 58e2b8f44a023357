// Logging: silence by default, record layout, propagation from the root, interface
// queries, appender look-up, and the file appender's limit and rotation.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/win32/state_dir.h"
#include "snmp/core/pmc_log.h"
#include "snmp/core/pmc_log_appender.h"

namespace {

// Stands in for a real appender: it keeps each record for inspection and answers with a result the
// test can set. The tests hold it on the stack, so release must not delete it.
class RecordingAppender final : public IPmcLogAppender {
public:
    explicit RecordingAppender(const char* name = "rec") : name_(name) {}
    int query_interface(const char*, void** out) override
    {
        *out = nullptr;
        return -4;
    }
    int get_interface(const char* id, void** out) override { return query_interface(id, out); }
    int reserved() override { return -5; }
    void release() override {}
    const char* get_type() override { return "recording"; }
    const char* get_name() override { return name_; }
    int write(const char* record) override
    {
        records.emplace_back(record);
        return result;
    }
    std::vector<std::string> records;
    int result = 0;

private:
    const char* name_;
};

// The tests work on one manager, and reset after each keeps the levels, flags and appenders one
// test sets from reaching the next.
class LogTest : public ::testing::Test {
protected:
    void SetUp() override { manager = pmc_get_log_manager(); }
    void TearDown() override { manager->reset(); }
    IPmcLogManager* manager = nullptr;
};

std::string read_file(const std::string& path)
{
    // Binary mode keeps the "\r\n" line ends visible to the comparisons. A file that can't be
    // opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The process id keeps test runs that go on at the same time from sharing a file.
std::string temp_path(const char* leaf)
{
    return std::string(::testing::TempDir()) + "pmc_log_" + std::to_string(getpid()) + "_" + leaf;
}

}  // namespace

TEST_F(LogTest, SilentByDefault)
{
    RecordingAppender rec;
    EXPECT_EQ(pmc_log("PSW", PMC_LOG_ERROR, "x %d", 1), 0);
    int error = 1;
    IPmcLogCategory* cat = manager->get_category("PSW", &error);
    EXPECT_EQ(error, 0);
    // Level 0 lets nothing through, which is why the log call below returns 0 and records nothing
    // even with an appender attached.
    EXPECT_EQ(cat->get_level(), 0);
    EXPECT_EQ(cat->get_flags(), 7);
    EXPECT_EQ(cat->get_radix(), 10);
    cat->add_appender(&rec);
    EXPECT_EQ(cat->log(PMC_LOG_ALL, "nothing"), 0);
    EXPECT_TRUE(rec.records.empty());
}

TEST_F(LogTest, HeaderWithoutFlagsAndLevelTexts)
{
    RecordingAppender rec;
    IPmcLogCategory* cat = manager->get_category("a_very_long_category_name", &rec, nullptr);
    cat->set_level(PMC_LOG_ALL);
    // With no flags the time, process and thread columns are blank but keep their width, so the
    // later columns don't move.
    cat->set_flags(0);
    // 23 is the width of a time such as "2000/01/02 03:04:05:678", then come two columns of 8. The
    // category name is cut to 16 characters.
    const std::string blank = std::string(23, ' ') + ", " + std::string(8, ' ') + ", " + std::string(8, ' ') + ", " +
                              "a_very_long_cate, ";
    struct Case {
        int level;
        const char* text;
    };
    // A level text appears only for the values listed with one; 3 combines two levels and gets
    // none, not even the separator.
    const Case cases[] = {{1, "Error, "}, {2, "Warn , "}, {4, "Info , "}, {8, "Debug, "},
                          {16, "Trace, "}, {31, "All  , "}, {3, ""}};
    for (const Case& c : cases) {
        rec.records.clear();
        EXPECT_EQ(cat->log(c.level, "m%d", 5), 0);
        ASSERT_EQ(rec.records.size(), 1u) << c.level;
        EXPECT_EQ(rec.records[0], blank + c.text + "m5");
    }
    rec.records.clear();
    // An indent of 2 puts eight spaces before the message, four for each step. The null message is
    // replaced by a fixed text, not refused.
    cat->set_indent(2);
    cat->log(1, nullptr);
    EXPECT_EQ(rec.records[0], blank + "Error, " + "        " + "(client was about to output null message...)");
}

TEST_F(LogTest, HeaderWithTimeProcessAndThread)
{
    RecordingAppender rec;
    IPmcLogCategory* cat = manager->get_category("snmp", &rec, nullptr);
    cat->set_level(PMC_LOG_ERROR);
    cat->log(PMC_LOG_ERROR, "hello");
    ASSERT_EQ(rec.records.size(), 1u);
    // The number columns are at least 8 wide and may grow; the four letters of "snmp" are padded
    // with 12 spaces to the 16 of the name column.
    std::regex decimal(R"(\d{4}/\d\d/\d\d \d\d:\d\d:\d\d:\d{3}, [ \d]{8,}, [ \d]{8,}, snmp {12}, Error, hello)");
    EXPECT_TRUE(std::regex_match(rec.records[0], decimal)) << rec.records[0];
    char pid[16];
    // Formatted with the column's padding, so the search matches the number as laid out: process
    // 1234 is "    1234" in decimal and "000004D2" in hexadecimal.
    std::snprintf(pid, sizeof pid, "%8d", getpid());
    EXPECT_NE(rec.records[0].find(pid), std::string::npos);

    // A refused radix leaves the old one in force.
    EXPECT_EQ(cat->set_radix(8), -2);
    EXPECT_EQ(cat->get_radix(), 10);
    EXPECT_EQ(cat->set_radix(16), 0);
    rec.records.clear();
    cat->log(PMC_LOG_ERROR, "hex");
    std::snprintf(pid, sizeof pid, "%08X", getpid());
    EXPECT_NE(rec.records[0].find(pid), std::string::npos) << rec.records[0];
}

// The limit covers the whole record, header included, so fewer than 1024 of the 3000 letters
// survive.
TEST_F(LogTest, LongMessageIsCutAt1024)
{
    RecordingAppender rec;
    IPmcLogCategory* cat = manager->get_category("cut", &rec, nullptr);
    cat->set_level(PMC_LOG_ERROR);
    std::string big(3000, 'z');
    cat->log(PMC_LOG_ERROR, "%s", big.c_str());
    ASSERT_EQ(rec.records.size(), 1u);
    EXPECT_EQ(rec.records[0].size(), 1024u);
}

// "All" is the root: its level and appenders reach categories made before the change and those
// made after it. Neither early nor late is given a level or the rec appender itself.
TEST_F(LogTest, RootChangesReachEarlierAndLaterCategories)
{
    RecordingAppender rec;
    IPmcLogCategory* early = manager->get_category("early", nullptr);
    int error = 1;
    IPmcLogCategoryGroup* group = manager->get_group("All", &error);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(error, 0);
    IPmcLogCategory* root = manager->get_category("All", nullptr);
    root->set_level(PMC_LOG_ALL);
    EXPECT_EQ(root->add_appender(&rec), 0);
    IPmcLogCategory* late = manager->get_category("late", nullptr);
    early->log(PMC_LOG_INFO, "e");
    late->log(PMC_LOG_INFO, "l");
    EXPECT_EQ(rec.records.size(), 2u);
    // The root only passes settings on; logging to it is refused with -6 and no record is written.
    EXPECT_EQ(root->log(PMC_LOG_INFO, "root"), -6);
    EXPECT_EQ(rec.records.size(), 2u);

    // A failing appender reports its code; the others still get the record.
    RecordingAppender failing("failing");
    // Late now has both appenders. The call returns the failing one's -10, while rec still gets
    // its third record.
    failing.result = -10;
    late->add_appender(&failing);
    EXPECT_EQ(late->log(PMC_LOG_INFO, "x"), -10);
    EXPECT_EQ(rec.records.size(), 3u);

    // An existing category that is no group gives -1 and an unknown name -6, both with null. A
    // null name gives -2 but still returns a usable pointer.
    EXPECT_EQ(manager->get_group("early", &error), nullptr);
    EXPECT_EQ(error, -1);
    EXPECT_EQ(manager->get_group("missing", &error), nullptr);
    EXPECT_EQ(error, -6);
    EXPECT_NE(manager->get_group(nullptr, &error), nullptr);
    EXPECT_EQ(error, -2);
}

TEST_F(LogTest, InterfaceQueries)
{
    IPmcLogCategory* cat = manager->get_category("q", nullptr);
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(cat->query_interface(PMC_IID_INTERFACE, &out), 0);
    EXPECT_NE(out, nullptr);
    EXPECT_EQ(cat->query_interface(PMC_IID_LOG_CATEGORY, &out), 0);
    // Compared as plain addresses, because the query returns a void pointer that callers cast
    // straight back to the interface.
    EXPECT_EQ(out, static_cast<void*>(cat));
    EXPECT_EQ(cat->get_interface(PMC_IID_LOG_CATEGORY_OBJECT, &out), 0);
    EXPECT_EQ(cat->query_interface(PMC_IID_LOG_CATEGORY_GROUP, &out), -4);
    // A refused query also clears the output, so no pointer from an earlier query is left in it.
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(cat->query_interface("DA74598A-9178-43C9-86C6-CEE9988F1B7F", &out), -4);
    EXPECT_EQ(cat->query_interface(nullptr, &out), -2);
    EXPECT_EQ(cat->query_interface(PMC_IID_INTERFACE, nullptr), -2);
    EXPECT_EQ(cat->reserved(), -5);
    EXPECT_EQ(cat->reserved2(), -6);

    // The file interface is reached by a query, as the manager returns only the general appender
    // type.
    IPmcLogAppender* file = manager->get_appender("file", "f1");
    EXPECT_EQ(file->query_interface(PMC_IID_LOG_FILE_APPENDER, &out), 0);
    EXPECT_EQ(file->query_interface(PMC_IID_LOG_CATEGORY, &out), -4);
}

// A look-up never fails for a known type: it gives the named appender or the null appender of that
// type. Only an unknown type such as "syslog" yields a null pointer.
TEST_F(LogTest, AppenderLookUp)
{
    IPmcLogAppender* out1 = manager->get_appender("stdout", "console");
    EXPECT_STREQ(out1->get_type(), "stdout");
    // Asking again for the same type and name returns the same object.
    EXPECT_EQ(manager->get_appender("stdout", "console"), out1);
    // The same name asked with another type gives that type's null appender.
    EXPECT_STREQ(manager->get_appender("file", "console")->get_type(), "null_file");
    EXPECT_STREQ(manager->get_appender(nullptr, nullptr)->get_name(), "null_standard");
    EXPECT_STREQ(manager->get_appender("file", nullptr)->get_name(), "null_file");
    EXPECT_EQ(manager->get_appender("syslog", "x"), nullptr);
    int error = 1;
    EXPECT_EQ(manager->find_appender("console", &error), out1);
    EXPECT_EQ(error, 0);
    // An unknown name is no error here: the standard null appender comes back with 0. Only a null
    // name sets -2.
    EXPECT_STREQ(manager->find_appender("none", &error)->get_type(), "null_standard");
    EXPECT_EQ(error, 0);
    manager->find_appender(nullptr, &error);
    EXPECT_EQ(error, -2);
}

// A null name reports -2 yet returns a category that can be called without a check; what is set on
// it has no effect, so its level stays 0.
TEST_F(LogTest, NullSessionAcceptsEverything)
{
    int error = 0;
    IPmcLogCategory* null_session = manager->get_category(nullptr, &error);
    EXPECT_EQ(error, -2);
    EXPECT_STREQ(null_session->get_name(), "null_session");
    null_session->set_level(31);
    EXPECT_EQ(null_session->get_level(), 0);
    EXPECT_EQ(null_session->get_radix(), 10);
    EXPECT_EQ(null_session->log(1, "x"), 0);
}

TEST_F(LogTest, FileAppenderLimitAndRotation)
{
    const std::string path = temp_path("rotate.log");
    // Leftovers of an earlier run would count towards the size limit and upset the sums below.
    std::remove(path.c_str());
    std::remove((path + ".bak").c_str());
    auto* file = static_cast<IPmcLogFileAppender*>(nullptr);
    void* view = nullptr;
    // The query supplies the file interface, which adds the path and the size limit.
    ASSERT_EQ(manager->get_appender("file", "rot")->query_interface(PMC_IID_LOG_FILE_APPENDER, &view), 0);
    file = static_cast<IPmcLogFileAppender*>(view);
    EXPECT_EQ(file->write("x"), -10);  // no path yet
    EXPECT_EQ(file->set_file_name(nullptr), -2);
    ASSERT_EQ(file->set_file_name(path.c_str()), 0);
    EXPECT_TRUE(file->set_max_size(20));

    EXPECT_EQ(file->write("0123456789"), 0);  // 12 bytes with the line end
    EXPECT_EQ(read_file(path), "0123456789\r\n");
    // 19 + 2 = 21 bytes could not fit even in a fresh file, so the record is refused and no
    // rotation takes place.
    EXPECT_EQ(file->write(std::string(19, 'b').c_str()), -7);  // alone beyond the limit
    EXPECT_EQ(read_file(path), "0123456789\r\n");
    EXPECT_EQ(file->write("abcdef"), 0);  // 12 + 8 = 20 fits exactly
    // The file is full at 20 bytes, so these 6 go to a new one and the old content moves to
    // ".bak".
    EXPECT_EQ(file->write("next"), 0);    // rotates
    EXPECT_EQ(read_file(path + ".bak"), "0123456789\r\nabcdef\r\n");
    EXPECT_EQ(read_file(path), "next\r\n");
    EXPECT_EQ(file->write("0123456789abc"), 0);  // 6 + 15 > 20: rotates again, old .bak replaced
    EXPECT_EQ(read_file(path + ".bak"), "next\r\n");
    std::remove(path.c_str());
    std::remove((path + ".bak").c_str());
}

// The path comes from an option whose name must be spelled exactly as here; the name given to
// create is only the appender's own.
TEST_F(LogTest, FileFactoryTakesExtentionNameOption)
{
    struct Options final : IPmcOptionSet {
        const char* value = nullptr;
        const char* find(const char* name) const override
        {
            return std::string(name) == "ExtentionName" ? value : nullptr;
        }
    };
    const std::string path = temp_path("opt.log");
    std::remove(path.c_str());
    Options options;
    options.value = path.c_str();
    CPmcFileAppenderFactory factory;
    IPmcLogAppender* appender = factory.create("opt", &options);
    EXPECT_STREQ(appender->get_type(), "file");
    EXPECT_STREQ(appender->get_name(), "opt");
    EXPECT_EQ(appender->write("rec"), 0);
    EXPECT_EQ(read_file(path), "rec\r\n");
    appender->release();
    // An option set without the path gives the null appender, but no option set at all gives a
    // real file appender that has yet to be told its path.
    Options missing;
    EXPECT_STREQ(factory.create("opt2", &missing)->get_type(), "null_file");
    EXPECT_STREQ(factory.create(nullptr, &options)->get_type(), "null_file");
    IPmcLogAppender* bare = factory.create("bare", nullptr);
    EXPECT_STREQ(bare->get_type(), "file");
    bare->release();
    std::remove(path.c_str());
}

// The file name is a Windows path: a drive path is the platform's file of that drive under
// the state directory, and its backup lies beside it.
TEST_F(LogTest, FileAppenderTakesWindowsPaths)
{
    const std::string state = win32::create_temporary_directory("pmc_log_state");
    ASSERT_FALSE(state.empty());
    win32::set_state_directory(state);
    // The folder must exist beforehand; the last write of this test shows that a missing one is
    // not created.
    ASSERT_TRUE(win32::make_directories(state + "/drives/c/logs"));
    CPmcFileAppenderFactory factory;
    IPmcLogAppender* appender = factory.create("drive", nullptr);
    void* view = nullptr;
    ASSERT_EQ(appender->query_interface(PMC_IID_LOG_FILE_APPENDER, &view), 0);
    auto* file = static_cast<IPmcLogFileAppender*>(view);
    ASSERT_EQ(file->set_file_name("c:\\logs\\snmp.log"), 0);
    // "first" takes 7 bytes with its line end and "second" 8; 15 is over 12, so the second write
    // rotates.
    EXPECT_TRUE(file->set_max_size(12));
    EXPECT_EQ(file->write("first"), 0);
    EXPECT_EQ(file->write("second"), 0);  // rotates
    EXPECT_EQ(read_file(state + "/drives/c/logs/snmp.log.bak"), "first\r\n");
    EXPECT_EQ(read_file(state + "/drives/c/logs/snmp.log"), "second\r\n");
    // Makes sure the path was mapped and not used literally, which would leave a file with
    // backslashes in its name in the working directory.
    EXPECT_NE(access("c:\\logs\\snmp.log", F_OK), 0);
    // Setting a path in a missing folder succeeds; the failure shows up at the first write, as
    // -10.
    ASSERT_EQ(file->set_file_name("c:\\no folder\\snmp.log"), 0);
    EXPECT_EQ(file->write("lost"), -10);
    appender->release();
    win32::set_state_directory("");
    win32::remove_directory_tree(state);
}

TEST_F(LogTest, TraceScopeAndHolders)
{
    RecordingAppender rec;
    IPmcLogCategory* snmp = pmc_snmp_log();
    EXPECT_STREQ(snmp->get_name(), "snmp");
    // The holder gives the same category on each call until a reset.
    EXPECT_EQ(pmc_snmp_log(), snmp);
    snmp->set_level(PMC_LOG_TRACE);
    snmp->set_flags(0);
    snmp->add_appender(&rec);
    {
        // The constructor writes the enter record and the destructor the exit record, so the inner
        // block is needed to see the second one before the checks.
        CPmcTraceScope scope(snmp, "Fn");
        EXPECT_EQ(rec.records.size(), 1u);
    }
    ASSERT_EQ(rec.records.size(), 2u);
    EXPECT_NE(rec.records[0].find("Trace, [Fn] enter."), std::string::npos);
    EXPECT_NE(rec.records[1].find("Trace, [Fn] exit."), std::string::npos);
    manager->reset();
    // After a reset the holder fetches the new category rather than the released one.
    IPmcLogCategory* again = pmc_snmp_log();
    // Level 0 instead of the trace level set earlier shows that this is a fresh category.
    EXPECT_EQ(again->get_level(), 0);
    EXPECT_STREQ(again->get_name(), "snmp");
}
