// WordPerfect documents hold version 1 citation archives.
#include "citation.h"

namespace {
const bool s_citationVersionSet = [] {
    CCitation::SetArchiveVersion(1);
    return true;
}();
}  // namespace
