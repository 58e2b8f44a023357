// scripts/check-layers on small trees of its own: layers kept pass, an include or a call that
// runs up a layer or across to a peer fails, and a calls-up line lets only the calls it names.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct TreeFile {
    const char* path;
    const char* text;
};

// One tree and the result expected of the check. The name becomes the test's name, exit_code must
// match exactly, and an entry of said need only occur somewhere in the output.
struct LayerCase {
    const char* name;
    std::vector<TreeFile> files;  // LAYERS files and sources; every .cpp is compiled
    int exit_code;
    std::vector<const char*> said;  // lines the check must print
};

// A lower folder with a function an upper folder may call, and an upper one of its own.
const TreeFile kLowerHeader{"lower/low.h", "int low_value();\n"};
// A case that needs another lower/low.cpp lists its own in place of this one, not next to it:
// build() would write both to the same path and compile the later text twice.
const TreeFile kLowerSource{"lower/low.cpp", "#include \"lower/low.h\"\nint low_value() { return 1; }\n"};
const TreeFile kUpperHeader{"upper/up.h", "int up_value();\n"};
// The include of lower/low.h stands on the second line of this text, and include_of_peer expects
// the message to say upper/up.cpp:2, so moving it means changing that case.
const TreeFile kUpperSource{"upper/up.cpp",
                            "#include \"upper/up.h\"\n#include \"lower/low.h\"\nint up_value() { return low_value() + 1; }\n"};
// A line is one layer, the lowest first. Two folders on one line, as in include_of_peer, are
// peers, and the same include that passes here fails there.
const TreeFile kTwoLayers{"LAYERS", "# from the ground up\nlower\nupper\n"};

// Exit code 0 does not mean silence: a call allowed by a calls-up line and a calls-up line that is
// no longer needed are both reported, yet leave the code at 0.
const LayerCase kCases[] = {
    {"layers_kept", {kTwoLayers, kLowerHeader, kLowerSource, kUpperHeader, kUpperSource}, 0,
     {"check-layers: 0 problem(s)"}},
    {"include_up",
     {kTwoLayers, kLowerHeader, kUpperHeader, kUpperSource,
      {"lower/low.cpp", "#include \"lower/low.h\"\n#include \"upper/up.h\"\nint low_value() { return 1; }\n"}},
     1,
     {"lower/low.cpp:2: lower includes upper/up.h of upper, a layer above it"}},
    {"include_of_peer",
     {{"LAYERS", "lower upper\n"}, kLowerHeader, kLowerSource, kUpperHeader, kUpperSource}, 1,
     {"upper/up.cpp:2: upper includes lower/low.h of lower, its peer"}},
    // The function of the upper folder is declared in the lower folder's header.
    {"call_up",
     {kTwoLayers, kUpperSource, kUpperHeader, {"lower/low.h", "int low_value();\nint up_value();\n"},
      {"lower/low.cpp", "#include \"lower/low.h\"\nint low_value() { return up_value(); }\n"}},
     1,
     {"lower/low.cpp: lower calls up_value() of upper (upper/up.cpp), a layer above it"}},
    {"call_up_named_in_layers",
     {{"LAYERS", "lower\nupper\ncalls-up lower -> upper  # still to go\n"}, kUpperSource, kUpperHeader,
      {"lower/low.h", "int low_value();\nint up_value();\n"},
      {"lower/low.cpp", "#include \"lower/low.h\"\nint low_value() { return up_value(); }\n"}},
     0,
     {"1 call(s) up allowed by calls-up lines"}},
    {"calls_up_line_no_longer_needed",
     {{"LAYERS", "lower\nupper\ncalls-up lower -> upper\n"}, kLowerHeader, kLowerSource, kUpperHeader, kUpperSource},
     0,
     {"LAYERS:3: no call of lower runs up to upper any more; the line can go"}},
    // Between subsystems: the top LAYERS orders them, each layers its own folders.
    {"call_up_between_subsystems",
     {{"LAYERS", "base\nmodule\n"},
      {"module/LAYERS", "core\nfront\n"},
      {"base/util.h", "int util();\nint module_hook();\n"},
      {"base/util.cpp", "#include \"base/util.h\"\nint util() { return module_hook(); }\n"},
      {"module/core/hook.cpp", "#include \"base/util.h\"\nint module_hook() { return 2; }\n"},
      {"module/front/entry.cpp", "#include \"base/util.h\"\nint entry() { return util(); }\n"}},
     1,
     {"base/util.cpp: base calls module_hook() of module (module/core/hook.cpp), a layer above it"}},
    {"folder_not_named",
     {kTwoLayers, kLowerHeader, kLowerSource, kUpperHeader, kUpperSource,
      {"stray/stray.cpp", "int stray() { return 0; }\n"}},
     1,
     {"stray/stray.cpp: folder stray is not named in LAYERS"}},
};

// GoogleTest finds this by argument lookup and prints the case's name in place of the struct's
// bytes.
void PrintTo(const LayerCase& c, std::ostream* os) { *os << c.name; }

class CheckLayersTest : public ::testing::TestWithParam<LayerCase> {
protected:
    void SetUp() override
    {
        // mkdtemp writes the name it made over the X's, so the pattern must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/check_layers_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        top_ = pattern;
        // The tree and the build's output lie side by side, so object files and
        // compile_commands.json do not land among the files being checked.
        tree_ = top_ / "tree";
        objects_ = top_ / "objects";
        fs::create_directories(objects_);
    }
    void TearDown() override { fs::remove_all(top_); }

    void write(const fs::path& path, const std::string& text)
    {
        fs::create_directories(path.parent_path());
        // The stream is a temporary, closed at the end of this statement, so the text is written
        // out before a compiler runs.
        std::ofstream(path) << text;
    }

    // Compiles every source of the tree and writes the build's compile_commands.json.
    void build(const std::vector<TreeFile>& files)
    {
        std::string commands = "[\n";
        int count = 0;
        // Every file is written before the first compile, since a source may include a header
        // listed after it: in call_up, upper/up.cpp comes before lower/low.h.
        for (const TreeFile& file : files) {
            fs::path source = tree_ / file.path;
            write(source, file.text);
        }
        for (const TreeFile& file : files) {
            fs::path source = tree_ / file.path;
            if (source.extension() != ".cpp")
                continue;
            // Objects are numbered, not named after their sources, so equal file names in two
            // folders would not collide. In layers_kept, lower/low.cpp gives 0.o and upper/up.cpp
            // gives 1.o.
            fs::path object = objects_ / (std::to_string(count) + ".o");
            // With -c nothing is linked, so a tree needs no main. The include path is the tree's
            // root, which is why the sources write lower/low.h in full.
            std::string command = std::string(CHECK_LAYERS_CXX) + " -c -I " + tree_.string() + " " + source.string() +
                                  " -o " + object.string();
            ASSERT_EQ(std::system(command.c_str()), 0) << command;
            commands += std::string(count ? ",\n" : "") + "{\"directory\": \"" + objects_.string() + "\", \"file\": \"" +
                        source.string() + "\", \"command\": \"" + command + "\"}";
            ++count;
        }
        write(objects_ / "compile_commands.json", commands + "\n]\n");
    }

    // The check's exit code and everything it printed.
    std::pair<int, std::string> check()
    {
        std::string command = std::string(CHECK_LAYERS_PYTHON) + " " + CHECK_LAYERS_SCRIPT + " " + tree_.string() +
                              " --build " + objects_.string() + " 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        std::string out;
        char buffer[512];
        while (pipe && fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        int status = pipe ? pclose(pipe) : -1;
        // A pipe that did not open or a check ended by a signal gives -1, a code no case expects,
        // so the test fails.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
    }

    fs::path top_, tree_, objects_;
};

TEST_P(CheckLayersTest, FindsWhatRunsUp)
{
    const LayerCase& c = GetParam();
    build(c.files);
    auto [code, out] = check();
    EXPECT_EQ(code, c.exit_code) << out;
    for (const char* line : c.said)
        EXPECT_NE(out.find(line), std::string::npos) << "missing: " << line << "\n" << out;
}

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Trees, CheckLayersTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
