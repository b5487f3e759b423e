#pragma once
// Shared set-up for the presentation tests: types and loaders registered, a quiet log, the asset folder
// of the repository for an engine, and small builders for UI objects.
#include <gtest/gtest.h>

#include "platform/anim/AnimTypes.h"
#include "platform/audio/AudioTypes.h"
#include "platform/backend/Presentation.h"
#include "platform/engine/Binding.h"
#include "platform/engine/Engine.h"
#include "platform/render/RenderTypes.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiTypes.h"

namespace cbtest {

// A button's target: counts the calls of its operations.
struct Recorder : cb::Component {
    int hits = 0;
    int last = 0;
    void Hit() { ++hits; }
    void HitWith(int v) {
        ++hits;
        last = v;
    }
    static void describe(cb::Type<Recorder>& t) {
        t.op("Hit", &Recorder::Hit).op("HitWith", &Recorder::HitWith);
    }
};

inline void presentationSetUp() {
    cb::Log::setEcho(false);
    cb::registerEngineTypes();
    cb::registerRenderTypes();
    cb::registerUiTypes();
    cb::registerAudioTypes();
    cb::registerAnimTypes();
    cb::registry().add<Recorder>("PresentationRecorder");
}

// The same, with `engine` reading the repository's assets.
inline void presentationSetUp(cb::Engine& engine) {
    presentationSetUp();
    engine.assets().setRoot(CELLBLOCK_SOURCE_DIR "/assets");
}

inline const char* presentationData() {
    return CELLBLOCK_SOURCE_DIR "/tests/scenarios/presentation/scenes";
}

// A rectangle placed by its bottom-left corner in its parent, in canvas units.
inline cb::Object* uiBox(cb::Object* parent, const std::string& name, float x, float y, float w, float h) {
    cb::Object* o = parent->engine().createObject(name, parent);
    auto* rt = o->addComponent<cb::RectTransform>();
    rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0, 0};
    rt->anchoredPosition = {x, y, 0};
    rt->sizeDelta = {w, h, 0};
    return o;
}

// A button whose click calls Recorder.Hit on `target`.
inline cb::Button* uiButton(cb::Object* parent, const std::string& name, float x, float y, float w, float h,
                            cb::Object* target) {
    cb::Object* o = uiBox(parent, name, x, y, w, h);
    o->addComponent<cb::Image>();
    auto* b = o->addComponent<cb::Button>();
    cb::Binding bind;
    bind.target = target;
    bind.component = "PresentationRecorder";
    bind.op = "Hit";
    b->onClick.push_back(bind);
    return b;
}

}  // namespace cbtest
