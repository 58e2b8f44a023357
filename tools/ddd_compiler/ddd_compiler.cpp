// Compiles models' readable JSON sources into their binary model-data files, their chained
// base files and their string-table resource modules.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>

#include "tools/ddd_compiler/ddd_writer.h"

namespace fs = std::filesystem;
using ddd_writer::json;

static json read_json(const fs::path& path)
{
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error("cannot open " + path.string());
    return json::parse(in, nullptr, true, true);
}

static void write_file(const fs::path& path, const ddd_writer::Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

// Resource modules: {"FILE": {"id": "text", ...}} become data modules of string resources.
static void write_resources(const json& model, const fs::path& out_dir)
{
    if (!model.contains("resources"))
        return;
    for (auto& [name, strings] : model["resources"].items()) {
        std::string container = ddd_writer::string_module(strings);
        write_file(out_dir / name, ddd_writer::Bytes(container.begin(), container.end()));
    }
}

// Companion files: {"NAME": {"hex": "..."}} are written as the bytes given (a fax model's fixed
// cover file, named by its info item 28).
static void write_files(const json& model, const fs::path& out_dir)
{
    if (!model.contains("files"))
        return;
    for (auto& [name, file] : model["files"].items())
        write_file(out_dir / name, ddd_writer::from_hex(file.at("hex").get<std::string>()));
}

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::cerr << "usage: ddd_compiler <model.json>... <output directory>\n";
        return 2;
    }
    try {
        fs::path out_dir = argv[argc - 1];
        fs::create_directories(out_dir);
        // Models of one family chain the same base file: it is written once.
        std::map<fs::path, ddd_writer::OffsetMap> bases;
        for (int i = 1; i < argc - 1; ++i) {
            fs::path source = argv[i];
            json model = read_json(source);
            ddd_writer::OffsetMap* base_offsets = nullptr;
            if (model.contains("base_source")) {
                fs::path base_source = fs::weakly_canonical(source.parent_path() / model["base_source"].get<std::string>());
                auto found = bases.find(base_source);
                if (found == bases.end()) {
                    json base = read_json(base_source);
                    ddd_writer::Output compiled = ddd_writer::compile(base);
                    write_file(out_dir / model["base"].get<std::string>(), compiled.file);
                    write_resources(base, out_dir);
                    found = bases.emplace(base_source, compiled.offsets).first;
                }
                base_offsets = &found->second;
            }
            ddd_writer::Output compiled = ddd_writer::compile(model, base_offsets);
            write_file(out_dir / model["file"].get<std::string>(), compiled.file);
            write_resources(model, out_dir);
            write_files(model, out_dir);
        }
    } catch (const std::exception& e) {
        std::cerr << "ddd_compiler: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
