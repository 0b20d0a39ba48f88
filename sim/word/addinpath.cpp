// Where a program that hosts the simulated Word finds the add-in to load.
#include "simword.h"

namespace simword {

std::string DefaultAddinPath(const char* builtPath, const char* name)
{
    // The build's own add-in, reached through Wine's drive Z:.
    std::string built = builtPath ? builtPath : "";
    if (!built.empty() && built[0] == '/') {
        for (char& ch : built)
            if (ch == '/')
                ch = '\\';
        built = "Z:" + built;
    }
    if (!built.empty() && GetFileAttributesA(built.c_str()) != INVALID_FILE_ATTRIBUTES)
        return built;
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string dir(path);
    const size_t slash = dir.find_last_of("\\/");
    return (slash == std::string::npos ? std::string() : dir.substr(0, slash + 1)) + name;
}

}  // namespace simword
