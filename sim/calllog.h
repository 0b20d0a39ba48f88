// A simulated host's log of the calls made to it, held to a bound: a long command's calls do
// not all stay.
#pragma once

#include <cstddef>
#include <vector>

namespace simlog {

// Appends `call` to `log`. A log of `limit` calls (0: no limit) first lets its older half go,
// counted in `dropped`. Answers the call's number among all those appended since the log was
// empty and `dropped` 0.
template <class Call>
size_t Append(std::vector<Call>& log, size_t limit, size_t& dropped, const Call& call)
{
    if (limit > 0 && log.size() >= limit) {
        const size_t gone = log.size() - limit / 2;
        log.erase(log.begin(), log.begin() + std::ptrdiff_t(gone));
        dropped += gone;
    }
    log.push_back(call);
    return dropped + log.size() - 1;
}

}  // namespace simlog
