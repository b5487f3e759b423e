// Every button, toggle and slider the game ships can be seen and reached by a player: it has a rectangle
// inside the screen at the shapes of screen the game runs on, under an enabled canvas, and a picture or label
// it draws. Buttons inside closed panels are checked as they will stand when their panel opens.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>

#include "app/Types.h"
#include "frontend/Doom_Tweener.h"
#include "platform/backend/Presentation.h"
#include "platform/engine/SceneFile.h"
#include "platform/engine/Store.h"
#include "platform/render/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiLayout.h"

using namespace cb;
namespace fs = std::filesystem;

namespace {

const fs::path kAssets = fs::path(CELLBLOCK_SOURCE_DIR) / "assets";

// 16:9 and 20:9, small and large.
constexpr std::pair<int, int> kScreens[] = {{1280, 720}, {1920, 1080}, {1600, 720}, {2400, 1080}};

// The scenes in the build list, and any other scene file shipped beside them.
std::vector<fs::path> shippedScenes() {
    std::set<fs::path> files;
    std::string error;
    Engine engine;
    for (const SceneSource& s : loadBuildList(engine, kAssets.string(), &error))
        files.insert(kAssets / "scenes" / (s.name + ".json"));
    EXPECT_TRUE(error.empty()) << error;
    for (const auto& entry : fs::directory_iterator(kAssets / "scenes")) {
        // Edited copies the inspector writes beside them are not shipped.
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() == ".json" && entry.path().stem() != "build" &&
            !name.ends_with(".edited.json"))
            files.insert(entry.path());
    }
    return {files.begin(), files.end()};
}

// What is wrong with the button for a player, or empty. Activation is left out: a closed panel opens.
std::string fault(const Object& o) {
    if (!o.getComponent<RectTransform>()) return "no RectTransform: it has no place on screen";
    std::vector<const Object*> chain;
    const Canvas* root = nullptr;
    for (const Object* p = &o; p; p = p->parent()) {
        chain.push_back(p);
        for (const Canvas* c : p->getComponents<Canvas>()) {
            if (!c->enabled()) return "below the disabled canvas of " + p->path();
            root = c;
        }
    }
    if (!root) return "not below a canvas";
    while (chain.back() != &root->object()) chain.pop_back();
    for (const auto& [w, h] : kScreens) {
        Screen::of(o.engine()).setSize(w, h);
        UiFrame f = canvasFrame(*root);
        for (auto it = chain.rbegin() + 1; it != chain.rend(); ++it) f = childFrame(f, **it);
        const UiRect r = f.screen();
        std::ostringstream where;
        where << " at " << w << "x" << h << ": [" << r.x0 << ", " << r.y0 << "] to [" << r.x1 << ", " << r.y1
              << "]";
        if (r.empty()) return "an empty rectangle" + where.str();
        constexpr float kSlack = 0.5f;
        if (r.x0 < -kSlack || r.y0 < -kSlack || r.x1 > static_cast<float>(w) + kSlack ||
            r.y1 > static_cast<float>(h) + kSlack)
            return "not inside the screen" + where.str();
    }
    // A picture of its own or in the children it draws with it (inactive children are not drawn).
    std::vector<const Object*> drawn{&o};
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        const Object* d = drawn[i];
        for (const Image* img : d->getComponents<Image>())
            if (img->enabled() && img->color.a > 0) return "";
        for (const Text* t : d->getComponents<Text>())
            if (t->enabled() && t->color.a > 0 && !t->text.empty()) return "";
        for (const Object* child : d->children())
            if (child->activeSelf()) drawn.push_back(child);
    }
    return "nothing drawn: no visible Image or Text on it or its children";
}

TEST(ShippedScenes, EveryButtonHasARectangleOnScreenAndSomethingDrawn) {
    Log::setEcho(false);
    registerAllTypes();
    const fs::path data = fs::temp_directory_path() / ("cb_shipped_" + std::to_string(::getpid()));
    fs::remove_all(data);
    const std::vector<fs::path> scenes = shippedScenes();
    ASSERT_GE(scenes.size(), 2u) << "the main menu and the gameplay scene at least";
    std::vector<std::string> faults;
    int buttons = 0;
    for (const fs::path& file : scenes) {
        Engine engine;
        engine.assets().setRoot(kAssets.string());
        std::string error;
        auto store = Store::open(data, &error);
        ASSERT_TRUE(store) << error;
        engine.setStore(std::move(store));
        installNullPresentation(engine);
        ASSERT_TRUE(engine.loadSceneNow(sceneFromFile(file.string()))) << engine.sceneLoadError();
        // The menu's entrance flies its buttons in from off the screen: check them where they land.
        for (const Doom_Tweener* t : engine.findObjectsOfType<Doom_Tweener>(true)) {
            if (!t->OnMainMenu) continue;
            for (const Ref<Object>* flown :
                 {&t->Play, &t->RateUs, &t->MoreApp, &t->PrivacyPolicy, &t->SelectPlayer}) {
                RectTransform* rt = flown->get() ? (*flown)->getComponent<RectTransform>() : nullptr;
                if (rt) rt->anchoredPosition = {0, 0, 0};
            }
        }
        // Otherwise as the file has them: no frame has run, so no component has yet opened or closed
        // anything.
        // Buttons, toggles and the sliders a player drags (a loading bar is only looked at).
        for (const Object* o : engine.objects()) {
            const Slider* slider = o->getComponent<Slider>();
            if (!o->getComponent<Button>() && !o->getComponent<Toggle>() && !(slider && slider->interactable))
                continue;
            ++buttons;
            if (std::string why = fault(*o); !why.empty())
                faults.push_back(file.filename().string() + ": " + o->path() + ": " + why);
        }
        engine.setStore(nullptr);
    }
    fs::remove_all(data);
    EXPECT_GT(buttons, 10);
    std::string all;
    for (const std::string& f : faults) all += "\n  " + f;
    EXPECT_TRUE(faults.empty()) << faults.size() << " buttons a player cannot see or reach:" << all;
}

// The check itself: each way a button can be lost to a player is told apart.
TEST(ShippedScenes, TheCheckNamesWhatKeepsAButtonFromAPlayer) {
    Log::setEcho(false);
    registerAllTypes();
    Engine engine;
    installNullPresentation(engine);
    const std::string button = R"({"type": "Button"})";
    const std::string label =
        R"("children": [{"name": "Label", "components": [{"type": "Text", "text": "GO"}]}])";
    const std::string scene = R"({"objects": [{"name": "UI", "components": [{"type": "Canvas"}], "children": [
        {"name": "Fine", "active": false, "components": [{"type": "RectTransform"}, )" +
                              button + "], " + label + R"(},
        {"name": "Bare", "components": [)" +
                              button + "], " + label + R"(},
        {"name": "Flat", "components": [{"type": "RectTransform", "sizeDelta": [0, 40, 0]}, )" +
                              button + "], " + label + R"(},
        {"name": "Wide", "components": [{"type": "RectTransform", "sizeDelta": [1500, 40, 0]}, )" +
                              button + "], " + label + R"(},
        {"name": "Blank", "components": [{"type": "RectTransform"}, )" +
                              button + R"(]},
        {"name": "Clear", "components": [{"type": "RectTransform"}, {"type": "Image", "color": [1, 1, 1, 0]},
            )" + button + R"(]},
        {"name": "Off", "components": [{"type": "Canvas", "enabled": false}], "children": [
            {"name": "Inside", "components": [{"type": "RectTransform"}, )" +
                              button + "], " + label + R"(}]}]},
        {"name": "Loose", "components": [{"type": "RectTransform"}, )" +
                              button + "], " + label + "}]}";
    ASSERT_TRUE(engine.loadSceneNow(sceneFromText("Check", scene, "check.json"))) << engine.sceneLoadError();
    const std::pair<const char*, const char*> cases[] = {
        {"/UI/Fine", ""},
        {"/UI/Bare", "no RectTransform"},
        {"/UI/Flat", "an empty rectangle at 1280x720"},
        {"/UI/Wide", "not inside the screen at 1280x720"},
        {"/UI/Blank", "nothing drawn"},
        {"/UI/Clear", "nothing drawn"},
        {"/UI/Off/Inside", "below the disabled canvas of /UI/Off"},
        {"/Loose", "not below a canvas"},
    };
    for (const auto& [path, said] : cases) {
        const Object* o = engine.findIncludingInactive(path);
        ASSERT_NE(o, nullptr) << path;
        const std::string why = fault(*o);
        if (*said == 0)
            EXPECT_EQ(why, "") << path;
        else
            EXPECT_NE(why.find(said), std::string::npos) << path << ": " << why;
    }
}

}  // namespace
