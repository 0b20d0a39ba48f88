// A path in the source tree as a test program under Wine reaches it: through drive Z:, with
// backslashes. Needs LQ5_SOURCE_DIR, the tree's own path.
#pragma once

#include <string>

namespace lq5test {

inline std::string SourcePath(const std::string& relative)
{
    std::string path = std::string("Z:") + LQ5_SOURCE_DIR + "/" + relative;
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path;
}

}  // namespace lq5test
