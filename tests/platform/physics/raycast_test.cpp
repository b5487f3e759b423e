/*
 * Casts rays along x or z through a few boxes and balls whose near faces can be worked out by
 * hand, then checks which colliders come back, in what order and how far off. Nothing is stepped
 * between placing objects and casting, so the queries must see new, moved-layer and deactivated
 * objects at once. Most tests ask the fixture's world directly; the last goes through the static
 * Physics calls, which find the world from an engine.
 */
#include <algorithm>
#include <random>

#include "PhysicsFixture.h"

using namespace cb;
using namespace cbtest;

TEST_F(PhysicsTest, RayHitsComeNearestFirstAndCapped) {
    // Ten boxes along x, made in a shuffled order so creation order cannot pass for distance order.
    std::vector<int> order{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    std::shuffle(order.begin(), order.end(), std::mt19937(3));
    // Box k is centred at 2k and 1 wide, so its near face is at 2k - 0.5: 1.5 for B1, 19.5 for
    // B10. A limit of 7 therefore keeps the faces at 1.5, 3.5 and 5.5 and drops the one at 7.5.
    for (int i : order) box("B" + std::to_string(i), {2.0f * static_cast<float>(i), 0, 0}, {1, 1, 1});
    const std::vector<RaycastHit> all = world->raycastAll({0, 0, 0}, {1, 0, 0}, PhysicsWorld::infinity,
                                                          PhysicsWorld::defaultRaycastLayers, 64);
    ASSERT_EQ(all.size(), 10u);
    for (std::size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(all[i].object->name(), "B" + std::to_string(i + 1));
        EXPECT_NEAR(all[i].distance, 2.0f * static_cast<float>(i + 1) - 0.5f, 1e-3f);
        EXPECT_NEAR(all[i].point.x, all[i].distance, 1e-3f);
        EXPECT_NEAR(all[i].normal.x, -1, 1e-3f);
        EXPECT_FALSE(all[i].isTrigger);
    }
    const std::vector<RaycastHit> four = world->raycastAll({0, 0, 0}, {1, 0, 0}, PhysicsWorld::infinity,
                                                           PhysicsWorld::defaultRaycastLayers, 4);
    // A cap must keep the nearest hits, not whichever four were met first.
    ASSERT_EQ(four.size(), 4u);
    EXPECT_EQ(four[3].object->name(), "B4");
    RaycastHit buffer[3];
    ASSERT_EQ(world->raycastNonAlloc({0, 0, 0}, {1, 0, 0}, buffer, 3), 3);
    EXPECT_EQ(buffer[0].object->name(), "B1");
    EXPECT_EQ(buffer[2].object->name(), "B3");
    // The distance limit and the nearest-hit cast.
    EXPECT_EQ(world->raycastAll({0, 0, 0}, {1, 0, 0}, 7).size(), 3u);
    RaycastHit nearest;
    ASSERT_TRUE(world->raycast({0, 0, 0}, {2, 0, 0}, &nearest));  // the direction need not be a unit
    EXPECT_EQ(nearest.object->name(), "B1");
    // B1's face is at 1.5, just past the 1.4 limit. The zero direction after it points nowhere and
    // must count as a miss.
    EXPECT_FALSE(world->raycast({0, 0, 0}, {1, 0, 0}, &nearest, 1.4f));
    EXPECT_FALSE(world->raycast({0, 0, 0}, {0, 0, 0}, &nearest));
}

TEST_F(PhysicsTest, TriggersShowInRayHitsAndCanBeLeftOut) {
    box("Wall", {3, 0, 0}, {1, 1, 1});
    box("Zone", {6, 0, 0}, {2, 2, 2}, true);
    sphere("Post", {9, 0, 0}, 0.5f);
    // With no trigger argument given, triggers are reported along with solids.
    const auto hits = world->raycastAll({0, 0, 0}, {1, 0, 0});
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[1].object->name(), "Zone");
    EXPECT_TRUE(hits[1].isTrigger);
    EXPECT_NEAR(hits[1].distance, 5, 1e-3f);  // a trigger box is exactly its size
    EXPECT_FALSE(hits[0].isTrigger);
    EXPECT_FALSE(hits[2].isTrigger);
    const auto solid = world->raycastAll({0, 0, 0}, {1, 0, 0}, PhysicsWorld::infinity,
                                         PhysicsWorld::defaultRaycastLayers, 64, QueryTriggers::Ignore);
    ASSERT_EQ(solid.size(), 2u);
    EXPECT_EQ(solid[1].object->name(), "Post");
}

TEST_F(PhysicsTest, LayerMasksChooseWhatARaySees) {
    struct Case {
        const char* name;
        LayerMask mask;
        const char* seen;
    };
    box("OnDefault", {2, 0, 0}, {1, 1, 1});
    // Layer 2 is the one the default mask leaves out, so this box shows up only when a mask asks
    // for it.
    box("OnIgnoreRaycast", {4, 0, 0}, {1, 1, 1})->setLayer(2);
    box("OnEight", {6, 0, 0}, {1, 1, 1})->setLayer(8);
    const std::vector<Case> cases = {
        {"default layers leave out Ignore Raycast", PhysicsWorld::defaultRaycastLayers, "OnDefault OnEight"},
        {"everything", LayerMask::everything(), "OnDefault OnIgnoreRaycast OnEight"},
        {"only layer 8", LayerMask::only(8), "OnEight"},
        {"nothing", LayerMask::nothing(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string seen;
        // Joining the names in hit order lets one string comparison check both which boxes were
        // seen and their order.
        for (const RaycastHit& h : world->raycastAll({0, 0, 0}, {1, 0, 0}, PhysicsWorld::infinity, c.mask)) {
            seen += (seen.empty() ? "" : " ") + h.object->name();
        }
        EXPECT_EQ(seen, c.seen);
    }
}

TEST_F(PhysicsTest, ARayIgnoresWhatItStartsInsideAndWhatLeftTheWorld) {
    // Self spans -1 to 1 and so holds the ray's origin; only Far may be reported.
    Object* self = box("Self", {0, 0, 0}, {2, 2, 2});
    Object* far = sphere("Far", {5, 0, 0}, 1);
    auto hits = world->raycastAll({0, 0, 0}, {1, 0, 0});
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].object.get(), far);
    far->setActive(false);
    EXPECT_TRUE(world->raycastAll({0, 0, 0}, {1, 0, 0}).empty());
    far->setActive(true);
    self->setActive(false);
    // This ray starts outside Self, so it would report Self as well as Far if the deactivated box
    // were still in the world.
    EXPECT_EQ(world->raycastAll({-5, 0, 0}, {1, 0, 0}).size(), 1u);
}

TEST_F(PhysicsTest, ARayNamesTheColliderItHitOnABodyOfSeveral) {
    Object* car = make("Car", {0, 0, 0});
    auto* front = car->addComponent<BoxCollider>();
    auto* back = car->addComponent<SphereCollider>();
    back->center = {0, 0, 3};
    Rigidbody* rb = body(car, false, true);
    const auto hits = world->raycastAll({0, 0, -5}, {0, 0, 1});
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].collider.get(), front);
    EXPECT_EQ(hits[1].collider.get(), back);
    // The ball is centred at z = 3 with radius 0.5, so its near side is at 2.5, which is 7.5 from
    // the start at -5.
    EXPECT_NEAR(hits[1].distance, 7.5f, 1e-3f);
    EXPECT_EQ(hits[0].rigidbody.get(), rb);
    EXPECT_EQ(hits[1].rigidbody.get(), rb);
    // Two colliders on one body count as a single object in the world, yet each hit above still
    // names its own collider.
    EXPECT_EQ(world->objectCount(), 1);
}

TEST_F(PhysicsTest, PhysicsCallsUseTheGivenEnginesWorld) {
    box("Wall", {3, 0, 0}, {1, 1, 1});
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast(*engine, {0, 0, 0}, {1, 0, 0}, &hit));
    EXPECT_EQ(hit.object->name(), "Wall");
    EXPECT_EQ(Physics::raycastAll(*engine, {0, 0, 0}, {1, 0, 0}).size(), 1u);
    EXPECT_EQ(Physics::world(*engine), world);
    Engine bare;  // made later, without physics
    // An engine without physics gives a null world, and a cast through it is a plain miss.
    EXPECT_EQ(Physics::world(bare), nullptr);
    EXPECT_FALSE(Physics::raycast(bare, {0, 0, 0}, {1, 0, 0}, &hit));
    EXPECT_TRUE(Physics::raycast(*engine, {0, 0, 0}, {1, 0, 0}, &hit)) << "the first engine keeps its world";
}
