// The character-look screen and the environment variants: which model shows, which textures land on
// the shared materials, and what the store keeps.
#include <climits>
#include <set>

#include "GameFixture.h"
#include "combat/EnvirementTextureSelection.h"
#include "combat/TextureSelection.h"
#include "core/StoreKeys.h"
#include "platform/engine/Random.h"

using namespace cb;

namespace cbtest {
namespace {

// Checks two components that put textures on shared materials, TextureSelection for the character
// looks and EnvirementTextureSelection for the surroundings. The helpers build textures and
// materials in memory, with paths that serve as their identity, so a test can tell by a string
// which texture landed where. Each fixture writes the stored index first, then loads a scene
// holding a filled-in component. The tests call Next() or Prev() on it and read back the store,
// the log, the materials and, for the characters, the active model.
AssetRef<Texture> texture(const std::string& name) {
    auto t = Texture::fromPixels(1, 1, {255, 255, 255, 255});
    t->path = "textures/" + name + ".png";
    return {t->path, t};
}

// The material starts with no textures set by the test, so whatever mainTex() later finds on it
// was put there afterwards.
AssetRef<Material> material(const std::string& name) {
    auto m = std::make_shared<Material>();
    m->path = "materials/" + name + ".json";
    return {m->path, m};
}

// Returns a path so that comparisons and failure messages stay readable. A property without a
// texture gives "none" rather than a null to dereference.
std::string mainTex(const AssetRef<Material>& m, const char* property = "_MainTex") {
    auto t = m->texture(property);
    return t ? t->path : "none";
}

class Looks : public GameTest {
  protected:
    // The index must be in the store before the scene loads, so that the component starts with it
    // present. Use the reference from the latest call, since each call loads a new scene with new
    // materials.
    TextureSelection& open(int stored) {
        store().setInt(StoreKeys::SelectedTexture, stored);
        loadScene(
            [](Engine& e) {
                auto* s = e.createObject("PlayPanel")->addComponent<TextureSelection>();
                for (int i = 0; i < 4; ++i)
                    s->Players.emplace_back(e.createObject("Model" + std::to_string(i)));
                s->Player1Skin = material("skin");
                s->Player1Head = material("head");
                s->Player2 = material("guard");
                s->Player3 = material("warden");
                s->Player4 = material("medic");
                // The list lengths define the nine looks. Looks 0 to 3 are the four skin and head
                // pairs on model 0, 4 to 6 the three guard textures on model 1, 7 the warden on
                // model 2 and 8 the medic on model 3. Adding a texture shifts the later numbers
                // and the expectations below.
                for (int i = 0; i < 4; ++i) {
                    s->Player1SkinTex.push_back(texture("skin" + std::to_string(i)));
                    s->Player1HeadTex.push_back(texture("head" + std::to_string(i)));
                }
                for (int i = 0; i < 3; ++i) s->Player2Tex.push_back(texture("guard" + std::to_string(i)));
                s->Player3Tex.push_back(texture("warden0"));
                s->Player4Tex.push_back(texture("medic0"));
            },
            "init");
        return *engine().findObjectOfType<TextureSelection>();
    }
    // Gives -1 when no model is active. A second active model is reported as a failure on the
    // spot, and the higher index is returned.
    int shownModel() {
        int shown = -1;
        for (int i = 0; i < 4; ++i) {
            if (active("Model" + std::to_string(i))) {
                EXPECT_EQ(shown, -1) << "two models shown";
                shown = i;
            }
        }
        return shown;
    }
};

TEST_F(Looks, TheScreenOpensOnLookZeroWhateverIsStored) {
    TextureSelection& s = open(5);
    EXPECT_EQ(shownModel(), 0);
    EXPECT_EQ(mainTex(s.Player1Skin), "textures/skin0.png");
    EXPECT_EQ(mainTex(s.Player1Head), "textures/head0.png");
    // The keyword is expected on all five materials, including those of the models not shown.
    for (const AssetRef<Material>* m : {&s.Player1Skin, &s.Player1Head, &s.Player2, &s.Player3, &s.Player4})
        EXPECT_TRUE((*m)->isKeywordEnabled("_DETAIL_MULX2"));
    EXPECT_EQ(store().getInt(StoreKeys::SelectedTexture), 5);  // left as it was
}

TEST_F(Looks, NextAndPreviousWrapOverTheNineLooks) {
    struct Case {
        int stored;
        bool next;
        int look;   // stored afterwards
        int model;  // shown afterwards
        const char* material;
        const char* texture;  // its _MainTex afterwards
    };
    // The rows cover both wraps (8 to 0 and 0 to 8), steps within a model (5 to 6, which is guard
    // texture 6 - 4 = 2) and a step from one model to the next (6 to 7).
    const Case cases[] = {
        {8, true, 0, 0, "skin", "textures/skin0.png"},     {0, false, 8, 3, "medic", "textures/medic0.png"},
        {5, true, 6, 1, "guard", "textures/guard2.png"},   {5, false, 4, 1, "guard", "textures/guard0.png"},
        {6, true, 7, 2, "warden", "textures/warden0.png"}, {3, false, 2, 0, "skin", "textures/skin2.png"},
        {2, true, 3, 0, "head", "textures/head3.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.stored) + (c.next ? " next" : " prev"));
        TextureSelection& s = open(c.stored);
        // Marked after loading, so the count below concerns the step and not the opening of the
        // screen.
        markLog();
        c.next ? s.Next() : s.Prev();
        EXPECT_EQ(store().getInt(StoreKeys::SelectedTexture), c.look);
        EXPECT_EQ(logCount(std::to_string(c.look)), 1);
        EXPECT_EQ(shownModel(), c.model);
        const std::string m = c.material;
        // All branches are lvalues of one type, so this binds to the component's own handle
        // without a copy. A name that matches none of the four falls through to the medic.
        const AssetRef<Material>& mat = m == "skin"     ? s.Player1Skin
                                        : m == "head"   ? s.Player1Head
                                        : m == "guard"  ? s.Player2
                                        : m == "warden" ? s.Player3
                                                        : s.Player4;
        EXPECT_EQ(mainTex(mat), c.texture);
        // Models 1 to 3 carry the look's texture as detail map as well. Model 0 is left out of
        // this check.
        if (c.model > 0) {
            EXPECT_EQ(mainTex(mat, "_DetailAlbedoMap"), c.texture);
        }
    }
}

TEST_F(Looks, AStoredLookOutsideTheNineWrapsForwardAndChangesNothingBackward) {
    TextureSelection& s = open(12);
    // 12 is past the last look, so going forward lands on 0 and not on 13.
    s.Next();
    EXPECT_EQ(store().getInt(StoreKeys::SelectedTexture), 0);

    TextureSelection& again = open(12);
    // A marker texture shows whether the step writes to this material at all. Without it, an
    // untouched material and one dressed again could look alike.
    again.Player2->setTexture("_MainTex", texture("untouched"));
    again.Prev();
    // Going backward just subtracts one. 11 still names no look, so the model and textures from
    // opening the screen remain.
    EXPECT_EQ(store().getInt(StoreKeys::SelectedTexture), 11);
    EXPECT_EQ(shownModel(), 0);
    EXPECT_EQ(mainTex(again.Player2), "textures/untouched.png");
    EXPECT_EQ(mainTex(again.Player1Skin), "textures/skin0.png");

    // The ends of the 32-bit range wrap like any other value.
    open(INT32_MAX).Next();
    // A plain increment would overflow here, so the range has to be tested before adding.
    EXPECT_EQ(store().getInt(StoreKeys::SelectedTexture), 0);
    open(INT32_MIN).Prev();
    // Below the range, unlike above it, going backward wraps to the last look.
    EXPECT_EQ(store().getInt(StoreKeys::SelectedTexture), 8);
}

class Environment : public GameTest {
  protected:
    EnvirementTextureSelection* dress(int stored) {
        store().setInt(StoreKeys::EnvSelectedTexture, stored);
        loadScene(
            [](Engine& e) {
                auto* s = e.createObject("Prison")->addComponent<EnvirementTextureSelection>();
                const char* names[] = {"Ground",  "Wall",  "Ceiling", "Door",
                                       "Neutral", "Door1", "Door2",   "Marble"};
                // Runs parallel to names, so both lists must keep the same order and length.
                AssetRef<Material>* slots[] = {&s->Ground,  &s->Wall,  &s->Ceiling, &s->Door,
                                               &s->Neutral, &s->Door1, &s->Door2,   &s->Marble};
                for (int i = 0; i < 8; ++i) *slots[i] = material(names[i]);
                // Every value of a variant carries its number: variant 1 has "wall1", a grey of
                // 0.2 and a green emission of 0.2. Grey against pure green also tells a base
                // colour from an emission colour.
                for (int v = 0; v < 3; ++v) {
                    const std::string n = std::to_string(v);
                    // The first element spells out std::pair because the type of the braced list
                    // is deduced from it.
                    for (auto [list, name] : {std::pair{&s->GroundTexture, "ground"},
                                              {&s->GroundNormal, "groundN"},
                                              {&s->WallTexture, "wall"},
                                              {&s->WallNormal, "wallN"},
                                              {&s->CeilingTexture, "ceiling"},
                                              {&s->CeilingNormal, "ceilingN"},
                                              {&s->DoorTexture, "door"},
                                              {&s->DoorNormal, "doorN"},
                                              {&s->NeutralTexture, "neutral"},
                                              {&s->MarbleTexture, "marble"}})
                        list->push_back(texture(name + n));
                    const float f = 0.1f * static_cast<float>(v + 1);
                    for (auto* list : {&s->GroundColor, &s->WallColor, &s->CeilingColor, &s->DoorColor,
                                       &s->NeutralColor, &s->MarbleColor})
                        list->push_back({f, f, f, 1});
                    for (auto* list : {&s->GroundEmissionColor, &s->WallEmissionColor,
                                       &s->CeilingEmissionColor, &s->DoorEmissionColor})
                        list->push_back({0, f, 0, 1});
                }
            },
            "gameplay");
        markLog();
        // The dressing happens in this first frame, after the log mark, so its "complete" line can
        // be counted.
        engine().frame(1.0 / 60);
        return engine().findObjectOfType<EnvirementTextureSelection>();
    }
    // The variant the materials were dressed in.
    int variant(const EnvirementTextureSelection& s) {
        const std::string path = mainTex(s.Ground);  // textures/groundN.png
        // The digit stands just before ".png": in "textures/ground2.png", 20 characters long, it
        // is at index 15. This needs a texture on Ground and a variant of one digit.
        return path[path.size() - 5] - '0';
    }
};

TEST_F(Environment, StartingPicksAVariantAndDressesEveryMaterialFromIt) {
    EnvirementTextureSelection* s = dress(0);
    EXPECT_EQ(logCount("complete"), 1);
    const std::string v = std::to_string(variant(*s));
    // Repeats the expression used in dress(), so the floats are the same to the bit and the
    // colours can be compared for equality.
    const float f = 0.1f * static_cast<float>(variant(*s) + 1);
    EXPECT_EQ(mainTex(s->Wall), "textures/wall" + v + ".png");
    EXPECT_EQ(mainTex(s->Wall, "_BumpMap"), "textures/wallN" + v + ".png");
    // The emission map is the wall's base texture again, as there is no separate emission list.
    EXPECT_EQ(mainTex(s->Wall, "_EmissionMap"), "textures/wall" + v + ".png");
    EXPECT_EQ(s->Wall->color("_EmissionColor"), (Color{0, f, 0, 1}));
    // Three door materials are dressed from the one door list.
    for (const AssetRef<Material>* door : {&s->Door, &s->Door1, &s->Door2}) {
        EXPECT_EQ(mainTex(*door), "textures/door" + v + ".png");
        EXPECT_EQ(mainTex(*door, "_EmissionMap"), "textures/door" + v + ".png");
        EXPECT_EQ((*door)->color(), (Color{f, f, f, 1}));
    }
    EXPECT_EQ(mainTex(s->Neutral), "textures/neutral" + v + ".png");
    // The neutral surface has no list of normal maps, so its bump slot must stay empty.
    EXPECT_EQ(mainTex(s->Neutral, "_BumpMap"), "none");
    EXPECT_EQ(s->Marble->color(), (Color{f, f, f, 1}));
    EXPECT_EQ(mainTex(s->Marble, "_EmissionMap"), "none");
}

TEST_F(Environment, ThePickIsRandomAndTheStoredIndexHasNoSayInIt) {
    std::set<int> picked;
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
        engine().random().seed(seed);
        const int first = variant(*dress(0));
        // Seeded again because the first pick has advanced the generator. With equal seeds, a
        // different variant could come only from the stored index, 0 against 2.
        engine().random().seed(seed);
        EXPECT_EQ(variant(*dress(2)), first) << "seed " << seed;
        picked.insert(first);
    }
    // Twelve seeds must between them reach all three variants, which rules out a fixed pick.
    EXPECT_EQ(picked.size(), 3u);
}

TEST_F(Environment, NextAndPreviousStepTheStoredIndexOnly) {
    struct Case {
        int stored;
        bool next;
        int expected;
    };
    // With three variants the index wraps from 2 to 0 and from 0 to 2. INT32_MIN must wrap to 2 as
    // well, without overflowing on the subtraction.
    const Case cases[] = {{2, true, 0}, {0, false, 2}, {1, true, 2}, {1, false, 0}, {INT32_MIN, false, 2}};
    for (const Case& c : cases) {
        EnvirementTextureSelection* s = dress(c.stored);
        const std::string before = mainTex(s->Ground);
        markLog();
        c.next ? s->Next() : s->Prev();
        EXPECT_EQ(store().getInt(StoreKeys::EnvSelectedTexture), c.expected) << c.stored;
        EXPECT_EQ(logCount(std::to_string(c.expected)), 1);
        // The new index goes to the store while the materials keep the variant picked at the
        // start.
        EXPECT_EQ(mainTex(s->Ground), before);
    }
}

}  // namespace
}  // namespace cbtest
