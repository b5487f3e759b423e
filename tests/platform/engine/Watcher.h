/*
 * Gathers what happens to a component into one list of text lines shared by the whole process. The
 * engine callbacks and the operations named in the field table each build a short text and hand it
 * to note, which puts the object's name in front; the per-frame callbacks pass through frameNote
 * first, which can drop them. A test calls registerWatcher before it uses the type by name, and
 * takeJournal to read the lines gathered since the last take.
 */
#pragma once
// A component that writes every call it gets into a shared journal, "name:call", for order tests.
#include <string>
#include <vector>

#include "platform/engine/Engine.h"

namespace cbtest {

inline std::vector<std::string>& journal() {
    static std::vector<std::string> j;
    return j;
}
inline std::vector<std::string> takeJournal() {
    // Copied before the clear, because journal() hands out a reference to the one list.
    auto out = journal();
    journal().clear();
    return out;
}

struct Watcher : cb::Component {
    bool quietFrames = false;  // leave out the per-frame calls
    void onCreate() override { note("create"); }
    void onEnable() override { note("enable"); }
    void onStart() override { note("start"); }
    void onPhysicsStep() override { frameNote("physics"); }
    void onFrame() override { frameNote("frame"); }
    void onLateFrame() override { frameNote("late"); }
    void onDisable() override { note("disable"); }
    void onDestroy() override { note("destroy"); }
    void Ping() { note("ping"); }
    void PingWith(int v) { note("ping " + std::to_string(v)); }
    void Say(std::string s) { note("say " + s); }
    void Scale(float f) { note("scale " + std::to_string(f)); }
    void Flag(bool b) { note(b ? "flag on" : "flag off"); }
    // A null object is written as "touch none", so a call without a target still leaves a line.
    void Touch(cb::Object* o) { note(std::string("touch ") + (o ? o->name() : "none")); }
    void note(const std::string& what) { journal().push_back(object().name() + ":" + what); }
    void frameNote(const std::string& what) {
        if (!quietFrames) note(what);
    }
    static void describe(cb::Type<Watcher>& t) {
        t.field("quietFrames", &Watcher::quietFrames)
            .op("Ping", &Watcher::Ping)
            .op("PingWith", &Watcher::PingWith)
            .op("Say", &Watcher::Say)
            .op("Scale", &Watcher::Scale)
            .op("Flag", &Watcher::Flag)
            .op("Touch", &Watcher::Touch);
    }
};

inline void registerWatcher() {
    cb::registry().add<Watcher>("Watcher");
}

}  // namespace cbtest
