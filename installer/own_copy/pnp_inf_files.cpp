// The INF paths Plug-and-Play preparation holds, and the unshared opens that hold them.
#include "installer/own_copy/pnp_inf_files.h"

#include "installer/file_copy/file_paths.h"
#include "installer/setup_model/setup_ini.h"
#include "platform/win32/file_io.h"

namespace {

// PDL key    suffixes looked at
struct PdlInfKeys {
    const char* pdl;
    // A null entry ends a shorter list, so readers must stop at it; a row that fills all three
    // slots has no null and ends with the array.
    const char* suffixes[3];
};
const PdlInfKeys kHeldInfKeys[] = {
    {"PCL",      {"x860", "x863", "x643"}},
    {"PS_COLOR", {"x860", "x863", "x643"}},
    {"FAX",      {"x863", "x643", nullptr}},
    {"XPS",      {"x863", "x643", nullptr}},
    {"HB",       {"x863", "x643", nullptr}},
};

const char kHostBasedPdl[] = "HB";
const char* const kHostBasedSuffixes[] = {"x863", "x643"};

}  // namespace

std::vector<std::string> inst_CollectModelInfPaths(const std::string& setup_ini, const std::string& ini_folder,
                                                   const std::vector<std::string>& models)
{
    std::vector<std::string> paths;
    for (const std::string& model : models)
        for (const char* table : kSetupModelTables) {
            const std::string table_path = inst_JoinPath(ini_folder, table);
            for (const PdlInfKeys& keys : kHeldInfKeys)
                for (const char* suffix : keys.suffixes) {
                    if (suffix == nullptr)
                        break;
                    // The table supplies the model's keys, yet a relative folder in it is resolved
                    // against ini_folder. An empty result means no usable entry and is skipped.
                    std::string path = inst_InfPath(table_path, ini_folder, model, keys.pdl, suffix);
                    if (!path.empty())
                        paths.push_back(std::move(path));
                }
        }
    // models.back() below needs at least one model.
    if (models.empty())
        return paths;
    for (const char* suffix : kHostBasedSuffixes) {
        const std::string path = inst_InfPath(setup_ini, ini_folder, models.back(), kHostBasedPdl, suffix);
        if (path.empty())
            continue;
        std::string folder, file;
        inst_SplitPath(path, folder, file);
        // Nothing checks here that the file exists; a missing one shows up only when it is opened.
        paths.push_back(inst_JoinPath(folder, "..\\" + file));
    }
    return paths;
}

std::vector<HANDLE> inst_OpenInfFilesUnshared(const std::vector<std::string>& paths)
{
    std::vector<HANDLE> handles;
    // Share mode 0 makes later opens of the file fail while the handle lives, so a path listed
    // twice gets a valid handle only the first time. Failures are stored too, keeping handles[i]
    // matched to paths[i]; the caller owns the handles and must pass over the invalid ones when
    // closing.
    for (const std::string& path : paths)
        handles.push_back(CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_READONLY,
                                      nullptr));
    return handles;
}
