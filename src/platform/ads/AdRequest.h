#pragma once
// What an ad request carries to the network. The game always sends an empty one: no keywords, no
// extra parameters.
#include <string>
#include <utility>
#include <vector>

namespace cb {

struct AdRequest {
    std::vector<std::string> keywords;
    std::vector<std::pair<std::string, std::string>> extras;

    bool empty() const { return keywords.empty() && extras.empty(); }
};

}  // namespace cb
