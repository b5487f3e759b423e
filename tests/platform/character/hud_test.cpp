// The HUD's readouts of the player's weapon, headless: the rounds in the magazine and in reserve as the
// player fires and the weapon reloads, and the weapon's reserve running out.
#include "CharacterFixture.h"
#include "platform/character/AmmoCounter.h"
#include "platform/character/HitScanGun.h"
#include "platform/ui/Text.h"

using namespace cb;
using namespace cbtest;

namespace {

// Sets up a player with a rifle in hand, a pistol in the next slot and a label that shows the
// count. The tests press the real fire button and read the label's text, so input, motor, weapon
// and counter are exercised together.
class Hud : public CharacterTest {
  public:
    void SetUp() override {
        CharacterTest::SetUp();
        ground();
        motor = character("Player");
        motor->object().addComponent<PlayerController>();
        engine->createObject("Camera")->addComponent<ThirdPersonCamera>();
        rifle = weapon("Rifle", 5, 12);
        pistol = weapon("Pistol", 8, -1);
        // Slot 0 holds nothing and stands for empty hands, so the rifle is slot 1 and the pistol
        // slot 2.
        motor->weapons = {nullptr, rifle, pistol};
        motor->currentWeapon = 1;
        Object* label = engine->createObject("AmmoCount");
        text = label->addComponent<Text>();
        // Set before the counter is added; the tests expect this colour back once the magazine is
        // no longer low.
        text->color = Color::white();
        counter = label->addComponent<AmmoCounter>();
        frames(2);
    }
    HitScanGun* weapon(const std::string& name, int magazine, int reserve) {
        Object* o = engine->createObject(name, &motor->object());
        auto* g = o->addComponent<HitScanGun>();
        g->magazineSize = g->ammo = magazine;
        // A negative reserve means one without end: it is never drawn down and shows as the
        // infinity sign.
        g->reserve = reserve;
        g->fireRate = 10;
        // Half a second is 30 frames, so the 35 frames the tests wait see a reload through.
        g->reloadTime = 0.5f;
        g->drawTime = 0;
        g->holder = &motor->object();
        return g;
    }
    // The left button held until the weapon has fired `n` more shots (or a second goes by).
    void shoot(HitScanGun* g, int n) {
        // Counting from the shots already fired lets a test call this repeatedly. The button goes
        // up as soon as the count is reached, and the check after one more frame catches a shot
        // too many as well as one too few.
        const int until = g->shotsFired() + n;
        engine->input().keyEvent(Key::Mouse0, true);
        for (int i = 0; i < 60 && g->shotsFired() < until; ++i) frames(1);
        engine->input().keyEvent(Key::Mouse0, false);
        frames(1);
        EXPECT_EQ(g->shotsFired(), until);
    }

    CharacterMotor* motor = nullptr;
    HitScanGun *rifle = nullptr, *pistol = nullptr;
    Text* text = nullptr;
    AmmoCounter* counter = nullptr;
};

}  // namespace

TEST_F(Hud, TheAmmunitionCountFollowsShotsAndReloads) {
    EXPECT_EQ(text->text, "5 / 12") << "the magazine, then the reserve";
    // Two rounds of five are 40 percent, still above the quarter at which the colour changes; the
    // next shot leaves 20 percent.
    shoot(rifle, 3);
    EXPECT_EQ(text->text, "2 / 12");
    EXPECT_EQ(text->color, Color::white());
    shoot(rifle, 1);
    EXPECT_EQ(text->text, "1 / 12");
    EXPECT_EQ(text->color, counter->lowColor) << "a quarter of the magazine or less";
    // The last round: the weapon reloads by itself and the count says so until it is done.
    shoot(rifle, 1);
    EXPECT_EQ(text->text, "RELOADING");
    frames(35);
    EXPECT_EQ(text->text, "5 / 7") << "the reserve gave what the magazine lacked";
    EXPECT_EQ(text->color, Color::white());
    shoot(rifle, 5);
    frames(35);
    EXPECT_EQ(text->text, "5 / 2");
    shoot(rifle, 5);
    frames(35);
    EXPECT_EQ(text->text, "2 / 0") << "only two rounds were left";
    shoot(rifle, 2);
    frames(35);
    EXPECT_EQ(text->text, "0 / 0") << "nothing to reload from";
    EXPECT_FALSE(rifle->isReloading());
    engine->input().keyEvent(Key::Mouse0, true);
    frames(20);
    engine->input().keyEvent(Key::Mouse0, false);
    frames(1);
    // The 5 rounds first loaded and the 12 in reserve make 17, so nothing was lost or gained over
    // the three reloads.
    EXPECT_EQ(rifle->shotsFired(), 17) << "not one more";
    EXPECT_EQ(text->text, "0 / 0");
}

TEST_F(Hud, TheCountIsOfTheWeaponChosenAndEmptyHandsShowNothing) {
    ASSERT_TRUE(motor->switchWeapon(2));
    frames(1);
    EXPECT_EQ(text->text, "8 / \u221e") << "a reserve without end";
    shoot(pistol, 8);
    frames(35);
    EXPECT_EQ(text->text, "8 / \u221e");
    ASSERT_TRUE(motor->switchWeapon(0));
    frames(1);
    EXPECT_EQ(text->text, "");
    // A counter given its motor reads that one, whoever the player is.
    CharacterMotor* other = character("Soldier", {5, 0, 0});
    HitScanGun* carbine = weapon("Carbine", 20, 40);
    other->weapons = {carbine};
    // The carbine was built as a child of the player, but it is the list of the motor given here
    // that the counter follows.
    counter->motor = other;
    frames(2);
    EXPECT_EQ(text->text, "20 / 40");
}

TEST_F(Hud, AReloadTakesOnlyWhatTheMagazineLacks) {
    // With 12 of 30 loaded, 18 are lacking: a reserve of 100 drops to 82, while a reserve of 5 is
    // used up and leaves 17. An empty reserve, a full magazine or an overfull one (40 of 30)
    // starts no reload and changes no number.
    struct Case {
        int magazine, ammo, reserve;
        int ammoAfter, reserveAfter;
        bool reloads;
    } cases[] = {
        {30, 12, 100, 30, 82, true}, {30, 12, 5, 17, 0, true},      {30, 0, -1, 30, -1, true},
        {30, 12, 0, 12, 0, false},   {30, 30, 100, 30, 100, false}, {30, 40, 100, 40, 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.ammo) + " of " + std::to_string(c.magazine) + ", " +
                     std::to_string(c.reserve) + " in reserve");
        rifle->magazineSize = c.magazine;
        rifle->ammo = c.ammo;
        rifle->reserve = c.reserve;
        rifle->Reload();
        EXPECT_EQ(rifle->isReloading(), c.reloads);
        // Waiting in every case also ends the reload before the same rifle is set up for the next
        // one.
        frames(35);
        EXPECT_EQ(rifle->ammo, c.ammoAfter);
        EXPECT_EQ(rifle->reserve, c.reserveAfter);
    }
}
