/*
 * Next and Prev read the stored look, step it by one with wraparound, store it and hand it to
 * apply, which shows a model and puts the look's textures on its materials. The component keeps no
 * look of its own, so a step starts from the stored number and not from what is on screen: the
 * screen opens on look 0, yet with 5 stored, Next goes to 6. Unset objects and materials are
 * skipped, while lists that are too short are logged.
 */
#include "combat/TextureSelection.h"

#include <cstdint>
#include <string>

#include "core/MissionIndex.h"
#include "core/StoreKeys.h"
#include "core/StoredIndex.h"
#include "platform/engine/Store.h"

namespace cb {
namespace {

constexpr int kLooks = kLookCount;

// The texture of a look; a list too short for it is reported instead of read past its end.
const AssetRef<Texture>* entry(const std::vector<AssetRef<Texture>>& list, std::size_t i, const char* name) {
    // The result points into the list itself, so it is good only until the list changes; callers
    // here use it at once.
    if (i < list.size()) return &list[i];
    Log::error(std::string("TextureSelection: ") + name + " has no entry " + std::to_string(i));
    return nullptr;
}

// A null texture, as entry returns for a missing index, leaves the material with the texture it
// had.
void setTexture(const AssetRef<Material>& m, const char* property, const AssetRef<Texture>* t) {
    if (m && t) m->setTexture(property, *t);
}

}  // namespace

void TextureSelection::describe(Type<TextureSelection>& t) {
    t.field("UseAnimator", &TextureSelection::UseAnimator)
        .field("AnimC", &TextureSelection::AnimC)
        .field("TriggerOnChange", &TextureSelection::TriggerOnChange)
        .field("Players", &TextureSelection::Players)
        .field("Player1Skin", &TextureSelection::Player1Skin)
        .field("Player1Head", &TextureSelection::Player1Head)
        .field("Player2", &TextureSelection::Player2)
        .field("Player3", &TextureSelection::Player3)
        .field("Player4", &TextureSelection::Player4)
        .field("Player1SkinTex", &TextureSelection::Player1SkinTex)
        .field("Player1HeadTex", &TextureSelection::Player1HeadTex)
        .field("Player2Tex", &TextureSelection::Player2Tex)
        .field("Player3Tex", &TextureSelection::Player3Tex)
        .field("Player4Tex", &TextureSelection::Player4Tex)
        .op("Next", &TextureSelection::Next)
        .op("Prev", &TextureSelection::Prev)
        .op("OnComplete", &TextureSelection::OnComplete);
}

void TextureSelection::onCreate() {
    show(0);
    // All five materials get the keyword, though only those of models 2 to 4 are later given a
    // _DetailAlbedoMap, by single.
    for (const AssetRef<Material>* m : {&Player1Skin, &Player1Head, &Player2, &Player3, &Player4}) {
        if (*m) (*m)->enableKeyword("_DETAIL_MULX2");
    }
    // The screen opens on look 0 whatever look is stored.
    setTexture(Player1Skin, "_MainTex", entry(Player1SkinTex, 0, "Player1SkinTex"));
    setTexture(Player1Head, "_MainTex", entry(Player1HeadTex, 0, "Player1HeadTex"));
}

// Hides the whole list before showing one, so the model of the last look never stays beside the
// new one. An index past the end leaves none visible.
void TextureSelection::show(std::size_t model) {
    for (const Ref<Object>& p : Players) {
        if (Object* o = p.get()) o->setActive(false);
    }
    if (model < Players.size()) {
        if (Object* o = Players[model].get()) o->setActive(true);
    } else {
        Log::error("TextureSelection: Players has no entry " + std::to_string(model));
    }
}

// Maps a look to a model and to a place in that model's texture lists. Look 2 takes entry 2 of the
// skin and head lists; look 5 shows Players[1] and takes entry 5 - 4 = 1 of Player2Tex.
void TextureSelection::apply(int look) {
    auto skinAndHead = [&](std::size_t i) {
        setTexture(Player1Skin, "_MainTex", entry(Player1SkinTex, i, "Player1SkinTex"));
        setTexture(Player1Head, "_MainTex", entry(Player1HeadTex, i, "Player1HeadTex"));
    };
    auto single = [&](const AssetRef<Material>& m, const std::vector<AssetRef<Texture>>& list, std::size_t i,
                      const char* name) {
        // One lookup serves both maps, so a missing entry is logged once and leaves both as they
        // were.
        const AssetRef<Texture>* t = entry(list, i, name);
        setTexture(m, "_MainTex", t);
        setTexture(m, "_DetailAlbedoMap", t);
    };
    switch (look) {
        case 0:
        case 3:
            show(0);
            skinAndHead(static_cast<std::size_t>(look));
            break;
        case 1:
        case 2:
            // Reached only from looks 0 to 3, which already show model 0.
            skinAndHead(static_cast<std::size_t>(look));
            break;
        case 4:
        case 5:
        case 6:
            show(1);
            single(Player2, Player2Tex, static_cast<std::size_t>(look - 4), "Player2Tex");
            break;
        case 7:
            show(2);
            single(Player3, Player3Tex, 0, "Player3Tex");
            break;
        case 8:
            show(3);
            single(Player4, Player4Tex, 0, "Player4Tex");
            break;
        default:
            break;
    }
}

// Stepped in 64 bits: a stored value at either end of the 32-bit range wraps like any other.
void TextureSelection::Next() {
    std::int64_t look = std::int64_t{storedIndex(engine().store(), StoreKeys::SelectedTexture, kLooks)} + 1;
    // With nine looks, look 8 becomes 9 here and wraps to 0.
    if (look >= kLooks) look = 0;
    engine().store().setInt(StoreKeys::SelectedTexture, static_cast<std::int32_t>(look));
    Log::info(std::to_string(look));
    apply(static_cast<int>(look));
}

void TextureSelection::Prev() {
    std::int64_t look = std::int64_t{storedIndex(engine().store(), StoreKeys::SelectedTexture, kLooks)} - 1;
    // Look 0 becomes -1 here and wraps to the last look.
    if (look < 0) look = kLooks - 1;
    Log::info(std::to_string(look));
    engine().store().setInt(StoreKeys::SelectedTexture, static_cast<std::int32_t>(look));
    apply(static_cast<int>(look));
}

void TextureSelection::OnComplete() {
    Log::info("col");
}

}  // namespace cb
