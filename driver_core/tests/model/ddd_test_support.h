// Shared helpers of the model-data tests: temporary model files and text conversions.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "driver_core/model/ddd_reader.h"
#include "driver_core/model/ddd_resource.h"
#include "platform/win32/wide_string.h"
#include "tools/ddd_compiler/ddd_writer.h"

namespace ddd_test {

using ddd_writer::json;

inline std::string utf8(const WCHAR* text)
{
    return text ? win32::wide_to_utf8(text) : std::string();
}

inline std::u16string wide(const std::string& text)
{
    return win32::utf8_to_wide(text);
}

inline std::filesystem::path bin_dir()
{
    const char* dir = std::getenv("PACKAGE_BIN_DIR");
    return dir ? dir : "bin";
}

// The top of the source tree: from the environment, else from where this header lies.
inline std::filesystem::path source_dir()
{
    const char* dir = std::getenv("PACKAGE_SOURCE_DIR");
    if (dir && std::filesystem::exists(std::filesystem::path(dir) / "data/model"))
        return dir;
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
}

// The parsed file, or null when it cannot be read.
inline json read_json(const std::filesystem::path& path)
{
    std::ifstream in(path);
    return json::parse(in, nullptr, false, true);
}

// A fresh directory for the files of one test.
class TempDir {
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "ddd_test_XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path write(const std::string& name, const ddd_writer::Bytes& bytes) const
    {
        std::ofstream out(path_ / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path_ / name;
    }
    // A resource module holding the given strings.
    std::filesystem::path write_strings(const std::string& name, const json& strings) const
    {
        std::string container = ddd_writer::string_module(strings);
        return write(name, ddd_writer::Bytes(container.begin(), container.end()));
    }
    std::filesystem::path write_text(const std::string& name, const std::string& text) const
    {
        std::ofstream out(path_ / name, std::ios::binary);
        out << text;
        return path_ / name;
    }

private:
    std::filesystem::path path_;
};

// A minimal valid model description that tests extend.
inline json small_model(unsigned format = 5632)
{
    return json{{"description", "test"}, {"version", "test data:1.2.3"}, {"format", format},
                {"model", "Test Model"}, {"base", ""}, {"info", json::object()}, {"records", json::object()}};
}

// Loads a model from a path; the images are freed by the caller.
inline WORD load(const std::filesystem::path& path, DddImage* primary, DddImage* base)
{
    std::u16string p = wide(path.string());
    return ddd_LoadModel(p.c_str(), primary, base);
}

// Both images of a loaded model, freed at the end of the scope.
struct Model {
    DddImage primary{};
    DddImage base{};
    WORD code = DDD_BAD;
    explicit Model(const std::filesystem::path& path) { code = load(path, &primary, &base); }
    ~Model() { ddd_FreeImages(&primary, &base); }
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;
};

// A record that frees itself.
struct Record {
    DddRecord* r = nullptr;
    ~Record() { ddd_FreeRecordByKind(&r, -1); }
    template <typename T>
    T* as() const { return reinterpret_cast<T*>(r); }
};

}  // namespace ddd_test
