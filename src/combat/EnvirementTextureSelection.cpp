/*
 * Copies one variant's textures and colours into the materials, and separately steps an index in
 * the store. onStart draws the variant and dress uses it as the same position in each list it
 * reads. Lookups go through entry, whose null result makes setTexture and setColor do nothing, so
 * a short list costs only its own properties. Next and Prev share the stored value through
 * stored() and wrap by the length of GroundTexture.
 */
#include "combat/EnvirementTextureSelection.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "core/StoreKeys.h"
#include "core/StoredIndex.h"
#include "platform/engine/Random.h"
#include "platform/engine/Store.h"

namespace cb {
namespace {

// The draw covers 0, 1 and 2 whatever the length of the lists, so a fourth entry in them would not
// be picked until this number grows.
constexpr int kVariants = 3;

// An entry of a per-variant list; a list too short is reported and its property left as it is.
template <class T>
const T* entry(const std::vector<T>& list, int i, const char* name) {
    // The result points into the caller's list, so it holds only while that list is unchanged;
    // dress uses it at once.
    if (i >= 0 && i < static_cast<int>(list.size())) return &list[static_cast<std::size_t>(i)];
    Log::error(std::string("EnvirementTextureSelection: ") + name + " has no entry " + std::to_string(i));
    return nullptr;
}

// The second test is on the pointer, not on the texture: null means the list had no such entry. An
// entry that exists but holds an empty reference is still passed on to the material.
void setTexture(const AssetRef<Material>& m, const char* property, const AssetRef<Texture>* t) {
    if (m && t) m->setTexture(property, *t);
}

void setColor(const AssetRef<Material>& m, const char* property, const Color* c) {
    if (m && c) m->setColor(property, *c);
}

}  // namespace

void EnvirementTextureSelection::describe(Type<EnvirementTextureSelection>& t) {
    using E = EnvirementTextureSelection;
    t.field("Ground", &E::Ground)
        .field("Wall", &E::Wall)
        .field("Ceiling", &E::Ceiling)
        .field("Door", &E::Door)
        .field("Neutral", &E::Neutral)
        .field("Door1", &E::Door1)
        .field("Door2", &E::Door2)
        .field("Marble", &E::Marble)
        .field("GroundTexture", &E::GroundTexture)
        .field("GroundNormal", &E::GroundNormal)
        .field("WallTexture", &E::WallTexture)
        .field("WallNormal", &E::WallNormal)
        .field("CeilingTexture", &E::CeilingTexture)
        .field("CeilingNormal", &E::CeilingNormal)
        .field("DoorTexture", &E::DoorTexture)
        .field("DoorNormal", &E::DoorNormal)
        .field("NeutralTexture", &E::NeutralTexture)
        .field("MarbleTexture", &E::MarbleTexture)
        .field("GroundColor", &E::GroundColor)
        .field("GroundEmissionColor", &E::GroundEmissionColor)
        .field("WallColor", &E::WallColor)
        .field("WallEmissionColor", &E::WallEmissionColor)
        .field("CeilingColor", &E::CeilingColor)
        .field("CeilingEmissionColor", &E::CeilingEmissionColor)
        .field("DoorColor", &E::DoorColor)
        .field("DoorEmissionColor", &E::DoorEmissionColor)
        .field("NeutralColor", &E::NeutralColor)
        .field("MarbleColor", &E::MarbleColor)
        .op("Next", &E::Next)
        .op("Prev", &E::Prev)
        .op("OnComplete", &E::OnComplete);
}

// Relies on range leaving out its upper bound, as the result goes straight to dress as an index.
void EnvirementTextureSelection::onStart() {
    dress(random().range(0, kVariants));
    Log::info("complete");
}

void EnvirementTextureSelection::dress(int v) {
    // Holds references, so building the table copies no list; it must not outlive the component,
    // and as a local of dress it does not.
    struct Lit {
        const AssetRef<Material>& material;
        const std::vector<AssetRef<Texture>>& texture;
        const std::vector<AssetRef<Texture>>& normal;
        const std::vector<Color>& color;
        const std::vector<Color>& emission;
    };
    // The first six take a normal map, and their colour texture doubles as the emission map.
    const Lit lit[] = {{Ground, GroundTexture, GroundNormal, GroundColor, GroundEmissionColor},
                       {Wall, WallTexture, WallNormal, WallColor, WallEmissionColor},
                       {Ceiling, CeilingTexture, CeilingNormal, CeilingColor, CeilingEmissionColor},
                       {Door, DoorTexture, DoorNormal, DoorColor, DoorEmissionColor},
                       {Door1, DoorTexture, DoorNormal, DoorColor, DoorEmissionColor},
                       {Door2, DoorTexture, DoorNormal, DoorColor, DoorEmissionColor}};
    // The three door materials read the same four lists, so they always match. With variant 2 and
    // only two entries in DoorTexture, the error is therefore logged three times, once for each
    // door.
    for (const Lit& m : lit) {
        // Looked up once and used for two properties, so a missing texture is reported once per
        // material and leaves both _MainTex and _EmissionMap as they were.
        const AssetRef<Texture>* texture = entry(m.texture, v, "a texture list");
        setTexture(m.material, "_MainTex", texture);
        setTexture(m.material, "_BumpMap", entry(m.normal, v, "a normal-map list"));
        setTexture(m.material, "_EmissionMap", texture);
        setColor(m.material, "_Color", entry(m.color, v, "a colour list"));
        setColor(m.material, "_EmissionColor", entry(m.emission, v, "an emission colour list"));
    }
    // These two have no normal or emission lists, so those properties of their materials are not
    // touched.
    setTexture(Neutral, "_MainTex", entry(NeutralTexture, v, "NeutralTexture"));
    setColor(Neutral, "_Color", entry(NeutralColor, v, "NeutralColor"));
    setTexture(Marble, "_MainTex", entry(MarbleTexture, v, "MarbleTexture"));
    setColor(Marble, "_Color", entry(MarbleColor, v, "MarbleColor"));
}

std::int32_t EnvirementTextureSelection::stored() const {
    // The size is capped before the cast, because a larger count would not fit the 32-bit type and
    // could turn negative.
    const auto variants = static_cast<std::int32_t>(
        std::min<std::size_t>(GroundTexture.size(), std::numeric_limits<std::int32_t>::max()));
    return storedIndex(engine().store(), StoreKeys::EnvSelectedTexture, variants);
}

void EnvirementTextureSelection::Next() {
    // Widened to 64 bits so that adding 1 cannot overflow before the range test. With three ground
    // textures, a stored 2 becomes 3, fails the test and wraps to 0.
    std::int64_t index = std::int64_t{stored()} + 1;
    if (index >= static_cast<std::int64_t>(GroundTexture.size())) index = 0;
    engine().store().setInt(StoreKeys::EnvSelectedTexture, static_cast<std::int32_t>(index));
    Log::info(std::to_string(index));
}

void EnvirementTextureSelection::Prev() {
    // Steps down with the same widening: with three ground textures, a stored 0 becomes -1 and
    // wraps to 2.
    std::int64_t index = std::int64_t{stored()} - 1;
    if (index < 0) index = static_cast<std::int64_t>(GroundTexture.size()) - 1;
    Log::info(std::to_string(index));
    engine().store().setInt(StoreKeys::EnvSelectedTexture, static_cast<std::int32_t>(index));
}

void EnvirementTextureSelection::OnComplete() {
    Log::info("col");
}

}  // namespace cb
