// rescomp: compiles a resource source into a container file, or with --embed into C++ source.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "rescomp_source.h"

// Reads the whole source, has rescomp_parse turn it into resource items and packs those into one
// container, which is written as it is or, with --embed, as C++ text. The output name appears only
// through the final rename. Exit status is 2 for bad usage and 1 for a read, parse or write
// failure.
int main(int argc, char** argv)
{
    // rescomp [--embed] [-I <folder>]... <source> <output>
    bool embed = false;
    std::vector<std::string> search_dirs;
    std::vector<std::string> names;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // A trailing -I with no folder after it falls through to the names, so "a b -I" counts
        // three and ends in the usage text.
        if (arg == "--embed")
            embed = true;
        else if (arg == "-I" && i + 1 < argc)
            search_dirs.push_back(argv[++i]);
        else
            names.push_back(arg);
    }
    if (names.size() != 2) {
        std::fprintf(stderr, "usage: rescomp [--embed] [-I <folder>]... <source> <output>\n");
        return 2;
    }
    const std::string source = names[0];
    const std::string output = names[1];
    std::ifstream in(source, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "rescomp: cannot read %s\n", source.c_str());
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    // Files named in the source are looked up from its folder: "res/app.txt" gives "res", a bare
    // "app.txt" gives ".".
    const std::size_t slash = source.find_last_of('/');
    const RescompResult parsed =
        rescomp_parse(text.str(), source, slash == std::string::npos ? "." : source.substr(0, slash), search_dirs);
    if (!parsed.ok) {
        std::fprintf(stderr, "%s\n", parsed.error.c_str());
        return 1;
    }
    const std::string container = win32::resource_table_build(parsed.items);
    const std::string bytes = embed ? rescomp_embed_source(container, source) : container;
    // Sits beside the output, so a failed write leaves an earlier output untouched.
    const std::string temp = output + ".part";
    {
        // The enclosing block closes the stream before the rename.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "rescomp: cannot write %s\n", temp.c_str());
            return 1;
        }
    }
    if (std::rename(temp.c_str(), output.c_str()) != 0) {
        std::fprintf(stderr, "rescomp: cannot write %s\n", output.c_str());
        return 1;
    }
    return 0;
}
