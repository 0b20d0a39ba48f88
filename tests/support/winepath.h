// Paths as a test program under Wine reaches them: a Unix path of the build or the source tree
// through drive Z:, with backslashes.
#pragma once

#include <string>

namespace lq5test {

inline std::string WinePath(std::string path)
{
    for (char& ch : path)
        if (ch == '/')
            ch = '\\';
    return "Z:" + path;
}

#ifdef LQ5_SOURCE_DIR
// A path in the source tree, relative to its top.
inline std::string SourcePath(const std::string& relative)
{
    return WinePath(std::string(LQ5_SOURCE_DIR) + "/" + relative);
}
#endif

}  // namespace lq5test
