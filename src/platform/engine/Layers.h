#pragma once
// Names of the 32 object layers, so scene files and masks can say "UI" instead of 5. The usual first
// few are named from the start; the game names the rest where it defines them.
#include <string>
#include <string_view>

namespace cb {

class Layers {
  public:
    static constexpr int count = 32;
    // Names layer `index` (0..31); an empty name clears it.
    static void setName(int index, std::string name);
    // The name of a layer, or empty when it has none.
    static const std::string& name(int index);
    // The layer of a name; false when no layer has that name.
    static bool find(std::string_view name, int* index);
};

}  // namespace cb
