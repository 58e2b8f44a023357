// Compiles a model's readable JSON source into its binary model-data file, its chained base
// file and its string-table resource modules.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>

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

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: ddd_compiler <model.json> <output directory>\n";
        return 2;
    }
    try {
        fs::path source = argv[1];
        fs::path out_dir = argv[2];
        fs::create_directories(out_dir);
        json model = read_json(source);
        ddd_writer::OffsetMap base_offsets;
        if (model.contains("base_source")) {
            json base = read_json(source.parent_path() / model["base_source"].get<std::string>());
            ddd_writer::Output compiled = ddd_writer::compile(base);
            write_file(out_dir / model["base"].get<std::string>(), compiled.file);
            write_resources(base, out_dir);
            base_offsets = compiled.offsets;
        }
        ddd_writer::Output compiled = ddd_writer::compile(model, &base_offsets);
        write_file(out_dir / model["file"].get<std::string>(), compiled.file);
        write_resources(model, out_dir);
    } catch (const std::exception& e) {
        std::cerr << "ddd_compiler: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
