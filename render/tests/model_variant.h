// Our printer's model data with a test's own changes: the sources of data/model compiled into a
// directory of the test's, base file and string modules beside it. For the decisions that read a
// model flag or record our printer does not have, for a model naming other files, and for our
// printer made a fax model.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "driver_core/model/ddd_context.h"
#include "platform/win32/state_dir.h"
#include "tools/ddd_compiler/ddd_writer.h"

namespace render_test {

using ddd_writer::json;

// The top of the source tree: from the environment, else the build's.
inline std::filesystem::path source_dir()
{
    if (const char* dir = std::getenv("PACKAGE_SOURCE_DIR"))
        return dir;
    return RENDER_SOURCE_DIR;
}

inline json read_model_source(const std::string& name)
{
    std::ifstream in(source_dir() / "data/model" / name);
    return json::parse(in, nullptr, true, true);
}

inline void write_bytes(const std::string& path, const ddd_writer::Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void write_string_modules(const json& model, const std::string& dir)
{
    if (!model.contains("resources"))
        return;
    for (auto& [name, strings] : model["resources"].items()) {
        const std::string container = ddd_writer::string_module(strings);
        write_bytes(dir + "/" + name, ddd_writer::Bytes(container.begin(), container.end()));
    }
}

// Compiles our printer's model with `change` applied into `dir`: the path of its file.
inline std::string write_model_variant(const std::string& dir, const std::function<void(json&)>& change)
{
    json model = read_model_source("dvc5200.json");
    const json base = read_model_source(model["base_source"].get<std::string>());
    const ddd_writer::Output compiled_base = ddd_writer::compile(base);
    write_bytes(dir + "/" + model["base"].get<std::string>(), compiled_base.file);
    write_string_modules(base, dir);
    change(model);
    const std::string path = dir + "/" + model["file"].get<std::string>();
    write_bytes(path, ddd_writer::compile(model, &compiled_base.offsets).file);
    write_string_modules(model, dir);
    return path;
}

// Our printer as a printer of the fax model: its class, cover fonts, cover file and fax settings
// taken from the fax model's source, everything else our printer's, then `change` applied,
// compiled into `dir` as DVC52FAX.DDD. The path of its file.
inline std::string write_fax_model_variant(const std::string& dir, const std::function<void(json&)>& change = {})
{
    const json fax = read_model_source("dvc5200fax.json");
    return write_model_variant(dir, [&](json& model) {
        model["file"] = "DVC52FAX.DDD";
        for (const char* item : {"23", "27", "28"})
            model["info"][item] = fax["info"][item];
        json& settings = model["records"]["4"];
        // Setting 1804 is our printer's paper size units, and the fax model's cover layout
        // variant, which the fax model leaves at 0.
        for (auto at = settings.begin(); at != settings.end();)
            at = (*at)["id"] == 1804 ? settings.erase(at) : at + 1;
        for (const json& record : fax["records"]["4"]) {
            bool known = false;
            for (const json& ours : settings)
                known = known || ours["id"] == record["id"];
            if (!known)
                settings.push_back(record);
        }
        model["records"]["11"] = fax["records"]["11"];
        if (change)
            change(model);
    });
}

// The same, opened; null when it cannot be opened. The caller closes the context.
inline DddContext* open_model_variant(const std::string& dir, const std::function<void(json&)>& change)
{
    return ddd_OpenContextForFile(win32::windows_path(write_model_variant(dir, change)).c_str());
}

}  // namespace render_test
