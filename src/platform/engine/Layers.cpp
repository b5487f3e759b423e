/*
 * Keeps one program-wide table of layer names and looks them up in both directions.
 */
#include "platform/engine/Layers.h"

#include <array>

namespace cb {
namespace {
std::array<std::string, Layers::count>& names() {
    // Filled on first use, so it is ready even for code that runs during static initialisation.
    // Layers not listed start with an empty name.
    static std::array<std::string, Layers::count> n = [] {
        std::array<std::string, Layers::count> a;
        a[0] = "Default";
        a[1] = "TransparentFX";
        a[2] = "Ignore Raycast";
        a[4] = "Water";
        a[5] = "UI";
        return a;
    }();
    return n;
}
}  // namespace

void Layers::setName(int index, std::string name) {
    if (index >= 0 && index < count) names()[static_cast<std::size_t>(index)] = std::move(name);
}

const std::string& Layers::name(int index) {
    static const std::string none;
    return index >= 0 && index < count ? names()[static_cast<std::size_t>(index)] : none;
}

bool Layers::find(std::string_view name, int* index) {
    // Unnamed layers hold empty strings, so an empty name would otherwise match the first of them.
    // When two layers share a name, the lower index wins.
    if (name.empty()) return false;
    for (int i = 0; i < count; ++i) {
        if (names()[static_cast<std::size_t>(i)] == name) {
            *index = i;
            return true;
        }
    }
    return false;
}

}  // namespace cb
