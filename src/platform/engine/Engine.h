#pragma once
// The runtime: owns the objects, runs the frame, keeps time, scheduled calls, routines and scenes.
//
// One frame: read input -> posted calls (work handed over from other threads) -> start calls of
// components enabled since last frame -> fixed steps (per 0.02 s of scaled time: onPhysicsStep, then
// each subsystem's fixed step, e.g. physics and its events) -> onFrame -> due scheduled calls and
// routines -> onLateFrame -> subsystems' late frame -> deferred destroys -> a pending scene load -> draw.
//
// Everything one run holds lives on its engine: the handle table, time, random numbers, templates and
// assets, the subsystems, and the context the packages keep per engine (rosters, settings). Components
// reach it through engine(). Two engines in one process see nothing of each other; what they share is
// the program's own tables (types, names, layers, asset loaders) and the log.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <queue>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/engine/Asset.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Component.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Random.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Template.h"
#include "platform/engine/Value.h"

namespace cb {

class Store;

// A part of the engine that hooks into the frame (physics, drawing, sound).
class Subsystem {
  public:
    virtual ~Subsystem() = default;
    virtual void fixedStep(float /*dt*/) {}
    virtual void lateFrame() {}
    virtual void draw() {}
    virtual void sceneUnloaded() {}

    // The engine it was added to; set before added() is called.
    Engine& engine() const { return *engine_; }
    bool attached() const { return engine_ != nullptr; }

  protected:
    virtual void added() {}

  private:
    friend class Engine;
    Engine* engine_ = nullptr;
};

namespace detail {
struct ContextItem {
    virtual ~ContextItem() = default;
};
template <class T>
struct ContextOf final : ContextItem {
    T value;
};
std::size_t newContextSlot();
// A number per type, the same for every engine.
template <class T>
std::size_t contextSlot() {
    static const std::size_t slot = newContextSlot();
    return slot;
}
}  // namespace detail

// A scene in the build list. `prepare` checks everything that can fail (file, JSON, types, references)
// and returns the builder; only a scene that prepared cleanly replaces the current one.
struct SceneSource {
    using Builder = std::function<void(Engine&)>;
    std::string name;
    std::function<Builder(Engine& engine, std::string* error)> prepare;
    // The scene file it reads, for a scene loaded from a path rather than by its name in the build list.
    std::string file = {};
};

// Wall time the last frame's parts took, in seconds (the inspector shows them; nothing in the game reads
// them, so runs stay reproducible).
struct FrameTimes {
    double update = 0;   // the whole frame but drawing
    double physics = 0;  // the subsystems' fixed steps: the physics step and its events
    double draw = 0;     // while drawing: the frame before's
    int fixedSteps = 0;
};

class Engine {
  public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // ---- running ----
    // Fixed steps one frame may run (two seconds of physics); time beyond them is dropped, so a slow
    // frame cannot make the next one slower still.
    static constexpr int kMaxFixedStepsPerFrame = 100;
    // Runs one frame of `realSeconds` of wall time (capped at maximumDeltaTime).
    void frame(double realSeconds);
    void runFrames(int n, double frameSeconds = 1.0 / 60.0);
    TimeState& time() { return time_; }
    const TimeState& time() const { return time_; }
    const FrameTimes& frameTimes() const { return frameTimes_; }
    // The same time as game code reads it (what a component's clock() gives).
    Clock clock() { return Clock(time_); }
    Input& input() { return input_; }
    // Called every frame right after the input is read, before anything acts on it: a recorder reads
    // the frame's input here, a replay puts the recorded input in its place.
    void setInputTap(std::function<void(Engine&)> tap) { inputTap_ = std::move(tap); }
    void addSubsystem(std::unique_ptr<Subsystem> s);
    template <class S>
    S* subsystem() const {
        for (auto& s : subsystems_) {
            if (auto* p = dynamic_cast<S*>(s.get())) return p;
        }
        return nullptr;
    }

    // ---- this engine's own state ----
    HandleTable& handles() { return handles_; }
    Random& random() { return random_; }
    Templates& templates() { return templates_; }
    Assets& assets() { return assets_; }
    const Assets& assets() const { return assets_; }
    // This engine's T, made on first use and destroyed with the engine after its objects: what a
    // package keeps per engine without the engine knowing the package (rosters, settings).
    template <class T>
    T& context() const;

    // ---- work from other threads ----
    // Thread-safe: queues `fn` to run on the main thread in a later frame, right after input is read
    // (frozen time or not), in the order posted. It is dropped if `target` is gone by then. Take the
    // reference on the main thread and keep a copy for the thread; stop posting before the engine goes.
    template <class T>
    void post(const Ref<T>& target, std::type_identity_t<std::function<void(T&)>> fn);
    std::size_t pendingPosts() const;

    // ---- objects ----
    Object* createObject(std::string name, Object* parent = nullptr);
    // Copies a template (or an existing object) at a position and rotation, under a parent or at the
    // root; the copy is active and its components get their created and enabled calls at once.
    Object* instantiate(const Template& tpl, Vec3 position, Quat rotation, Object* parent = nullptr);
    Object* instantiate(const Template& tpl, Object* parent = nullptr);
    Object* instantiate(const Object& original, Vec3 position, Quat rotation, Object* parent = nullptr);
    // Destroys at the end of this frame, or after `delay` seconds of game time.
    void destroy(Object* object, float delay = 0);
    void destroy(Component* component, float delay = 0);
    // Destroys at once, with the disabled and destroyed calls.
    void destroyImmediate(Object* object);
    void destroyImmediate(Component* component);
    void keepAcrossLoads(Object* object);

    // ---- look-ups (active objects unless stated) ----
    Object* findWithTag(std::string_view tag) const;
    std::vector<Object*> findAllWithTag(std::string_view tag) const;
    // A name, or a path from the root: "/UICanvas/SuccessPanel" ("UICanvas/SuccessPanel" too).
    Object* find(std::string_view nameOrPath) const;
    Object* findIncludingInactive(std::string_view nameOrPath) const;
    template <class T>
    T* findObjectOfType(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> findObjectsOfType(bool includeInactive = false) const;
    Component* findComponent(const TypeInfo& type, bool includeInactive = false) const;
    const std::vector<Object*>& objects() const { return objects_; }
    std::vector<Object*> roots() const;

    // ---- scheduled calls, routines, messages ----
    // Runs `op` on `target` after `seconds` of game time; with 0 s on the next frame, never now.
    // False (and an error line) when the component's type has no such operation.
    bool invoke(Component* target, std::string_view op, float seconds, Value arg = {});
    std::size_t pendingInvokes() const { return invokes_.size(); }
    void startRoutine(Component* owner, Routine routine);
    void stopAllRoutines(Component* owner);
    std::size_t routineCount() const { return routines_.size(); }
    // Calls the operation on every component of the object that has one; returns how many did.
    int sendMessage(Object* target, std::string_view op, const Value& arg);
    int sendMessage(Object* target, NameId op, const Value& arg);
    // Without an argument; no empty argument is built per call.
    int sendMessage(Object* target, std::string_view op) { return sendMessage(target, op, noArgument()); }
    int sendMessage(Object* target, NameId op) { return sendMessage(target, op, noArgument()); }
    // The same on the object and all its descendants.
    int broadcastMessage(Object* target, std::string_view op, const Value& arg = {});

    // ---- scenes ----
    void setBuildList(std::vector<SceneSource> scenes) { buildList_ = std::move(scenes); }
    const std::vector<SceneSource>& buildList() const { return buildList_; }
    // Queue a load for the end of this frame. False if there is no such scene.
    bool loadScene(int buildIndex);
    bool loadScene(std::string_view name);
    bool loadScene(SceneSource source);
    void reloadScene();
    // Loads now (tests and start-up); false with the reason logged if it could not.
    bool loadSceneNow(int buildIndex);
    bool loadSceneNow(const SceneSource& source, int buildIndex = -1);
    const std::string& activeSceneName() const { return sceneName_; }
    // The active scene's source (its name, and its file when it came from a path); null before any.
    const SceneSource* activeSource() const { return activeSource_.get(); }
    int activeSceneIndex() const { return sceneIndex_; }
    // The last scene load that was refused, or empty.
    const std::string& sceneLoadError() const { return sceneLoadError_; }
    int sceneLoadFailures() const { return sceneLoadFailures_; }

    // ---- application ----
    void quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }
    void setStore(std::unique_ptr<Store> store);
    Store& store();
    bool hasStore() const { return store_ != nullptr; }

    // Component plumbing used by Object and Component.
    void componentAdded(Component* c);
    void setComponentEnabled(Component* c, bool enabled);
    void objectActivationChanged(Object* root);

  private:
    // Keeps sums of frame times from missing a due time by a hair.
    static constexpr double kTimeEpsilon = 1e-6;

    struct Posted {
        RefBase target;
        std::function<void(Component&)> fn;
    };
    struct Invoke {
        double due;
        std::uint64_t seq;
        long long frame;
        RefBase target;
        const Op* op;
        Value arg;
        bool operator>(const Invoke& o) const { return due != o.due ? due > o.due : seq > o.seq; }
    };
    struct RoutineEntry {
        RefBase owner;
        Routine::Handle handle;
        long long startFrame;
    };
    struct DelayedDestroy {
        double due;
        std::uint64_t seq;
        RefBase target;
        bool operator>(const DelayedDestroy& o) const { return due != o.due ? due > o.due : seq > o.seq; }
    };
    struct TypeList {
        const TypeInfo* type = nullptr;
        std::vector<Component*> items;
        bool holes = false;
    };
    struct Batch {
        std::vector<Object*> objects;
    };

    void postTo(RefBase target, std::function<void(Component&)> fn);
    void runPosted();
    void runStarts();
    void dispatch(int which);
    void runInvokes();
    void runRoutines();
    void advance(Routine::Handle h);
    bool ready(Routine::promise_type& p) const;
    bool stepRoutine(Routine::Handle h);  // true when finished
    void sweepRoutines();
    void flushDestroys();
    void destroyRoots(const std::vector<Object*>& roots, bool callbacks = true);
    void destroyComponentNow(Component* c);
    void unloadScene();
    void doPendingLoad();
    void commit(Batch& batch);
    // Brings a component's created / enabled / disabled calls in line with its object's state.
    void sync(Component* c);
    void refreshLive(Component* c);
    void compactLists();
    void removeFromLists(Component* c);
    Object* copyTemplate(const Template& tpl, Object* parent, const Vec3* position, const Quat* rotation);
    Object* cloneTree(const Object& src, Object* parent, std::vector<std::pair<const Object*, Object*>>& map);
    void remapRefs(Object* copy, const std::vector<std::pair<const Object*, Object*>>& map);
    TypeList& listFor(const TypeInfo& type);
    static const Value& noArgument() {
        static const Value none;
        return none;
    }

    // First, so it closes last: every object and component gives its handle back before.
    HandleTable handles_;
    mutable std::vector<std::unique_ptr<detail::ContextItem>> context_;
    Random random_;
    Templates templates_;
    Assets assets_;

    TimeState time_;
    FrameTimes frameTimes_;
    double accumulator_ = 0;
    bool warnedFixedSteps_ = false;
    Input input_;
    std::function<void(Engine&)> inputTap_;
    std::vector<std::unique_ptr<Subsystem>> subsystems_;

    std::vector<std::unique_ptr<Object>> owned_;
    std::vector<Object*> objects_;
    std::vector<Batch*> batches_;

    std::vector<TypeList> lists_;  // by type order
    std::vector<RefBase> pendingStart_;

    std::priority_queue<Invoke, std::vector<Invoke>, std::greater<Invoke>> invokes_;
    std::uint64_t seq_ = 0;
    std::vector<RoutineEntry> routines_;
    bool sweeping_ = false;
    std::vector<RefBase> destroyQueue_;
    std::priority_queue<DelayedDestroy, std::vector<DelayedDestroy>, std::greater<DelayedDestroy>> delayed_;

    std::vector<SceneSource> buildList_;
    std::unique_ptr<SceneSource> pendingLoad_;
    int pendingIndex_ = -1;
    std::unique_ptr<SceneSource> activeSource_;
    std::string sceneName_;
    int sceneIndex_ = -1;
    int sceneHandle_ = 0;
    std::string sceneLoadError_;
    int sceneLoadFailures_ = 0;

    bool quitRequested_ = false;
    std::unique_ptr<Store> store_;

    mutable std::mutex postMutex_;
    std::vector<Posted> posted_;
    std::atomic<bool> hasPosted_{false};
};

// ---- templates needing the engine ----

template <class T, class... A>
T* Object::addComponent(A&&... args) {
    const TypeInfo& type = registry().ensure<T>();
    auto owned = std::make_unique<T>(std::forward<A>(args)...);
    T* raw = owned.get();
    static_cast<Component*>(raw)->setType(type);
    attachComponent(std::move(owned));
    return raw;
}

template <class T>
T& Engine::context() const {
    const std::size_t slot = detail::contextSlot<T>();
    if (slot >= context_.size()) context_.resize(slot + 1);
    std::unique_ptr<detail::ContextItem>& item = context_[slot];
    if (!item) item = std::make_unique<detail::ContextOf<T>>();
    return static_cast<detail::ContextOf<T>*>(item.get())->value;
}

template <class T>
void Engine::post(const Ref<T>& target, std::type_identity_t<std::function<void(T&)>> fn) {
    static_assert(std::is_base_of_v<Component, T>, "post targets a component");
    postTo(target, [fn = std::move(fn)](Component& c) { fn(static_cast<T&>(c)); });
}

template <class T>
T* Engine::findObjectOfType(bool includeInactive) const {
    for (Object* o : objects_) {
        if (!includeInactive && !o->activeInHierarchy()) continue;
        if (T* t = o->getComponent<T>()) return t;
    }
    return nullptr;
}

template <class T>
std::vector<T*> Engine::findObjectsOfType(bool includeInactive) const {
    std::vector<T*> out;
    for (Object* o : objects_) {
        if (!includeInactive && !o->activeInHierarchy()) continue;
        for (T* t : o->getComponents<T>()) out.push_back(t);
    }
    return out;
}

}  // namespace cb
