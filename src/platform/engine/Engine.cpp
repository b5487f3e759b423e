/*
 * Drives a running game from one call per frame: it advances time, hands input and posted work to
 * components, runs their callbacks by type, then destroys, loads and draws at the end. Objects are
 * owned in one list and tracked by raw pointer in others, so deferred work holds handle references
 * and resolves them again before use. Component callbacks follow from a few flags that one routine
 * compares with the object's state, which makes repeated calls harmless. Scene building collects
 * new objects in a batch and holds back their callbacks until the whole batch exists.
 */
#include "platform/engine/Engine.h"

#include <algorithm>
#include <chrono>
#include <unordered_set>

#include "platform/engine/Application.h"
#include "platform/engine/ApplicationEvents.h"
#include "platform/engine/Store.h"

namespace cb {
namespace {
// Selects which of a type's callback runners dispatch uses; a value other than kFrame or
// kLateFrame falls through to the physics step.
enum { kPhysicsStep, kFrame, kLateFrame };
}  // namespace

// Hands out 0, 1, 2 and so on for the whole process. contextSlot keeps its number in a static per
// type, so a type asks once and the number then indexes context_ in every engine.
std::size_t detail::newContextSlot() {
    static std::atomic<std::size_t> next{0};
    return next.fetch_add(1);
}

Engine::Engine() = default;

// Order matters: objects go first, while the subsystems still exist for their onDisable and
// onDestroy calls, then the remaining routine frames, then the subsystems. The roots are copied
// out because destroyRoots edits objects_ as it works.
Engine::~Engine() {
    std::vector<Object*> all;
    for (Object* o : objects_) {
        if (!o->parent()) all.push_back(o);
    }
    destroyRoots(all);
    for (RoutineEntry& r : routines_) {
        if (r.handle) r.handle.destroy();
    }
    routines_.clear();
    subsystems_.clear();
}

void Engine::addSubsystem(std::unique_ptr<Subsystem> s) {
    Subsystem* raw = s.get();
    // Must be set before added() runs, since engine() dereferences it.
    raw->engine_ = this;
    subsystems_.push_back(std::move(s));
    raw->added();
}

// ---- work from other threads ----------------------------------------------------------------------

void Engine::postTo(RefBase target, std::function<void(Component&)> fn) {
    std::lock_guard lock(postMutex_);
    posted_.push_back({target, std::move(fn)});
    // Set while the lock is held, so the flag and the queue change together and runPosted cannot
    // clear the flag for an entry it has not taken.
    hasPosted_.store(true, std::memory_order_release);
}

std::size_t Engine::pendingPosts() const {
    std::lock_guard lock(postMutex_);
    return posted_.size();
}

void Engine::runPosted() {
    // Most frames have nothing posted; they skip the lock.
    if (!hasPosted_.load(std::memory_order_acquire)) return;
    // Swapping the queue out lets the calls run without the lock; a call that posts again would
    // otherwise lock a mutex its own thread already holds.
    std::vector<Posted> batch;
    {
        std::lock_guard lock(postMutex_);
        batch.swap(posted_);
        hasPosted_.store(false, std::memory_order_relaxed);
    }
    // Calls posted while these run (from here or elsewhere) wait for the next frame.
    for (Posted& p : batch) {
        // A target destroyed since the post resolves to null and its call is dropped.
        if (auto* c = static_cast<Component*>(p.target.target()); c && !c->destroying_) p.fn(*c);
    }
}

// ---- the frame ----------------------------------------------------------------------------------

void Engine::runFrames(int n, double frameSeconds) {
    for (int i = 0; i < n && !quitRequested_; ++i) frame(frameSeconds);
}

// The scale test is written as a negated range, so NaN, which fails both comparisons, is replaced
// as well. Callers may pass a negative or very long time; the clamp below turns it into 0 or
// maximumDeltaTime.
void Engine::frame(double realSeconds) {
    // The scale may have been written straight into time(): it must not stall the frame either.
    if (!(time_.timeScale >= 0 && time_.timeScale <= kMaxTimeScale))
        time_.timeScale = soundTimeScale(time_.timeScale, 1);
    using Wall = std::chrono::steady_clock;
    const Wall::time_point start = Wall::now();
    FrameTimes times;
    const float dt =
        static_cast<float>(std::clamp(realSeconds, 0.0, static_cast<double>(time_.maximumDeltaTime)));
    time_.frameCount += 1;
    time_.unscaledDeltaTime = dt;
    // Scaled and unscaled clocks part here: with dt 0.02 and a scale of 0.5, time moves on by 0.01
    // and unscaledTime by 0.02. At scale 0 game time stands still while frames are still counted.
    time_.deltaTime = dt * time_.timeScale;
    time_.time += time_.deltaTime;
    time_.unscaledTime += dt;

    input_.beginFrame();
    if (inputTap_) inputTap_(*this);
    for (AppEvent e : input_.appEvents()) sendApplicationEvent(*this, e);
    runPosted();
    runStarts();

    // Time not used by a fixed step carries over to the next frame. With a fixed step of 0.02, a
    // frame of 0.05 runs two steps and leaves 0.01.
    accumulator_ += time_.deltaTime;
    int steps = 0;
    while (time_.timeScale > 0 && accumulator_ + kTimeEpsilon >= time_.fixedDeltaTime) {
        // The step past the limit is not run: the backlog is thrown away instead, and the warning
        // is logged once per engine.
        if (++steps > kMaxFixedStepsPerFrame) {
            if (!warnedFixedSteps_) {
                Log::warning("physics fell behind: at most " + std::to_string(kMaxFixedStepsPerFrame) +
                             " fixed steps a frame; the rest of the time is dropped");
                warnedFixedSteps_ = true;
            }
            accumulator_ = 0;
            break;
        }
        accumulator_ -= time_.fixedDeltaTime;
        // Moved on before the callbacks, so they and the subsystems see the time at the end of the
        // step they are in.
        time_.fixedTime += time_.fixedDeltaTime;
        time_.inFixedStep = true;
        dispatch(kPhysicsStep);
        // The clock starts after the components' own step callbacks, so the physics figure covers
        // the subsystems alone.
        const Wall::time_point step = Wall::now();
        for (auto& s : subsystems_) s->fixedStep(time_.fixedDeltaTime);
        times.physics += std::chrono::duration<double>(Wall::now() - step).count();
        ++times.fixedSteps;
        time_.inFixedStep = false;
    }
    // The epsilon lets a step start when the sum is a hair short, which can leave a tiny negative
    // remainder; it is cleared rather than carried.
    if (accumulator_ < 0) accumulator_ = 0;

    dispatch(kFrame);
    runInvokes();
    runRoutines();
    dispatch(kLateFrame);
    for (auto& s : subsystems_) s->lateFrame();
    // From here on nothing is iterating the type lists. Destroys come before the pending load, and
    // compactLists comes after both, so the holes they leave are closed before the next frame.
    flushDestroys();
    doPendingLoad();
    sweepRoutines();
    compactLists();
    Application::reap();
    const Wall::time_point drawing = Wall::now();
    times.update = std::chrono::duration<double>(drawing - start).count();
    // Kept before drawing, so what draws them (the inspector) shows this frame's update and the last
    // frame's drawing.
    times.draw = frameTimes_.draw;
    frameTimes_ = times;
    for (auto& s : subsystems_) s->draw();
    frameTimes_.draw = std::chrono::duration<double>(Wall::now() - drawing).count();
}

void Engine::runStarts() {
    // Components enabled during these start calls start next frame, after their own queueing.
    std::vector<RefBase> starting;
    starting.swap(pendingStart_);
    for (const RefBase& r : starting) {
        auto* c = static_cast<Component*>(r.target());
        if (!c) continue;
        // Cleared before the checks, so a component disabled while it waited can be queued again
        // when it is next enabled.
        c->startQueued_ = false;
        if (c->started_ || !c->callbacksOn_) continue;
        // Set before the call: if onStart switches the component off and on again, sync sees it as
        // started and does not queue a second start.
        c->started_ = true;
        c->onStart();
        // live_ depends on started_, so it has to be worked out again here.
        refreshLive(c);
    }
}

// Goes through the lists in type order, so one type's components finish a phase before the next
// type begins. A type without this callback has a null runner and is skipped. The size is read
// before the run, so the runner gets the count from before its callbacks append anything.
void Engine::dispatch(int which) {
    for (std::size_t t = 0; t < lists_.size(); ++t) {
        TypeList& list = lists_[t];
        if (!list.type || list.items.empty()) continue;
        TypeInfo::Run run = which == kFrame       ? list.type->runFrame
                            : which == kLateFrame ? list.type->runLateFrame
                                                  : list.type->runPhysicsStep;
        if (run) run(list.items, list.items.size());
    }
}

Engine::TypeList& Engine::listFor(const TypeInfo& type) {
    const auto i = static_cast<std::size_t>(type.order);
    // Growing may leave entries with a null type, which dispatch skips: order 5 with two lists
    // makes six, and 2 to 4 stay empty until their types turn up.
    if (lists_.size() <= i) lists_.resize(i + 1);
    lists_[i].type = &type;
    return lists_[i];
}

// Closes the gaps in place and keeps the order. Each survivor's listSlot_ is rewritten with its
// new index: in [A, null, B], B moves from slot 2 to slot 1.
void Engine::compactLists() {
    for (TypeList& list : lists_) {
        if (!list.holes) continue;
        std::size_t w = 0;
        for (std::size_t r = 0; r < list.items.size(); ++r) {
            if (Component* c = list.items[r]) {
                c->listSlot_ = static_cast<std::uint32_t>(w);
                list.items[w++] = c;
            }
        }
        list.items.resize(w);
        list.holes = false;
    }
}

void Engine::removeFromLists(Component* c) {
    const TypeInfo& type = c->type();
    if (!(type.hasFrame || type.hasLateFrame || type.hasPhysicsStep)) return;
    TypeList& list = listFor(type);
    if (c->listSlot_ < list.items.size() && list.items[c->listSlot_] == c) {
        // The slot is emptied, not erased, so a run over this list keeps its positions and the
        // other components' listSlot_ stays right. The check above makes a second removal do
        // nothing.
        list.items[c->listSlot_] = nullptr;
        list.holes = true;
    }
}

// ---- component and object state -------------------------------------------------------------------

void Engine::refreshLive(Component* c) {
    // A cached answer, so whatever changes one of these inputs has to lead back here or live_ goes
    // stale.
    c->live_ =
        c->enabled_ && c->started_ && c->callbacksOn_ && !c->destroying_ && c->object_->activeInHierarchy();
}

void Engine::componentAdded(Component* c) {
    const TypeInfo& type = c->type();
    if (type.hasFrame || type.hasLateFrame || type.hasPhysicsStep) {
        // Listed even while disabled or inactive; membership lasts until destruction, and live_
        // carries the on or off state.
        TypeList& list = listFor(type);
        c->listSlot_ = static_cast<std::uint32_t>(list.items.size());
        list.items.push_back(c);
    }
    // An object still in a batch is not built yet; commit syncs its components later.
    if (c->object_->built_) sync(c);
}

// Compares what the component should be with what it was last told and makes just the calls that
// differ. A first activation gives onCreate, then onEnable, with the start queued for runStarts;
// switching off and on later gives onDisable and onEnable without a new start.
void Engine::sync(Component* c) {
    Object* o = c->object_;
    if (c->destroying_) return;
    if (o->activeInHierarchy() && !c->created_) {
        c->created_ = true;
        // onCreate may destroy its own component; the handle tells, where the raw pointer could
        // not.
        const RefBase self(c);
        c->onCreate();
        if (!self.target()) return;
    }
    // Worked out after onCreate, which may have disabled the component or deactivated its object.
    const bool wanted = c->enabled_ && o->activeInHierarchy() && c->created_ && !c->destroying_;
    if (wanted && !c->callbacksOn_) {
        // Flipped before the callback, so a nested sync from inside it finds nothing left to do.
        c->callbacksOn_ = true;
        if (!c->started_ && !c->startQueued_) {
            c->startQueued_ = true;
            pendingStart_.emplace_back(c);
        }
        c->onEnable();
    } else if (!wanted && c->callbacksOn_) {
        c->callbacksOn_ = false;
        c->onDisable();
    }
    refreshLive(c);
}

void Engine::setComponentEnabled(Component* c, bool) {
    // The new value is not read from the parameter: sync looks at enabled_, which must already be
    // written.
    if (c->object_->built_) sync(c);
}

void Engine::objectActivationChanged(Object* root) {
    root->updateActiveInHierarchy(root->parent() ? root->parent()->activeInHierarchy() : true);
    // The components are gathered as references before the first callback, because callbacks may
    // add, move or destroy parts of this tree.
    std::vector<RefBase> comps;
    std::vector<Object*> stack{root};
    while (!stack.empty()) {
        Object* o = stack.back();
        stack.pop_back();
        for (Component* c : o->componentList_) comps.emplace_back(c);
        // Pushed in reverse so the first child is popped first, giving parents before children and
        // siblings in order.
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(*it);
    }
    for (const RefBase& r : comps) {
        auto* c = static_cast<Component*>(r.target());
        if (!c) continue;
        // Deactivating an object ends its components' routines; disabling a component through
        // setComponentEnabled does not.
        if (!c->object_->activeInHierarchy()) stopAllRoutines(c);
        sync(c);
    }
}

Object* Engine::createObject(std::string name, Object* parent) {
    auto owned = std::unique_ptr<Object>(new Object(*this, std::move(name)));
    Object* o = owned.get();
    o->scene_ = sceneHandle_;
    owned_.push_back(std::move(owned));
    objects_.push_back(o);
    if (parent) {
        o->parent_ = parent;
        // The parent's scene wins over the current one, so a child made under an object kept
        // across loads is kept too.
        o->scene_ = parent->scene_;
        parent->children_.push_back(o);
    }
    if (!batches_.empty()) {
        // The object stays unbuilt, and its components get no callbacks, until commit.
        batches_.back()->objects.push_back(o);
    } else {
        o->built_ = true;
        o->updateActiveInHierarchy(parent ? parent->activeInHierarchy() : true);
    }
    return o;
}

void Engine::commit(Batch& batch) {
    // Marked before the first callback, so a component added to one of these objects by another's
    // onCreate is synced at once by componentAdded.
    for (Object* o : batch.objects) o->built_ = true;
    std::unordered_set<Object*> inBatch(batch.objects.begin(), batch.objects.end());
    for (Object* o : batch.objects) {
        // Starts from objects whose parent is missing or outside the batch, since their state
        // depends on nothing else in it.
        if (!o->parent_ || !inBatch.count(o->parent_)) {
            o->updateActiveInHierarchy(o->parent_ ? o->parent_->activeInHierarchy() : true);
        }
    }
    std::vector<RefBase> comps;
    for (Object* o : batch.objects) {
        for (Component* c : o->componentList_) comps.emplace_back(c);
    }
    for (const RefBase& r : comps) {
        if (auto* c = static_cast<Component*>(r.target())) sync(c);
    }
}

// ---- destruction ----------------------------------------------------------------------------------

void Engine::destroy(Object* object, float delay) {
    if (!object) return;
    if (delay > 0) {
        // Due in game time, so the wait stretches with the time scale and stops when it is 0. seq_
        // keeps equal due times in the order they were asked for.
        delayed_.push({time_.time + delay, ++seq_, RefBase(object)});
    } else {
        destroyQueue_.emplace_back(object);
    }
}

void Engine::destroy(Component* component, float delay) {
    if (!component) return;
    if (delay > 0) {
        delayed_.push({time_.time + delay, ++seq_, RefBase(component)});
    } else {
        destroyQueue_.emplace_back(component);
    }
}

void Engine::destroyImmediate(Object* object) {
    // The flag check makes a call from within the object's own destruction do nothing.
    if (object && !object->destroying_) destroyRoots({object});
}

void Engine::destroyImmediate(Component* c) {
    if (c && !c->destroying_) destroyComponentNow(c);
}

void Engine::flushDestroys() {
    while (!delayed_.empty() && delayed_.top().due <= time_.time + kTimeEpsilon) {
        destroyQueue_.push_back(delayed_.top().target);
        delayed_.pop();
    }
    // Destroy calls may queue more; go until none are left.
    while (!destroyQueue_.empty()) {
        std::vector<RefBase> queue;
        queue.swap(destroyQueue_);
        std::vector<Object*> roots;
        for (const RefBase& r : queue) {
            Handled* h = r.target();
            if (!h) continue;
            if (auto* c = dynamic_cast<Component*>(h)) {
                // Components go at once, while objects are collected and removed together below. A
                // component queued twice resolves to null the second time.
                if (!c->destroying_) destroyComponentNow(c);
            } else if (auto* o = dynamic_cast<Object*>(h); o && !o->destroying_) {
                roots.push_back(o);
            }
        }
        // A child queued with its parent goes with the parent.
        std::unordered_set<Object*> set(roots.begin(), roots.end());
        std::vector<Object*> top;
        for (Object* o : roots) {
            bool under = false;
            // Checks the whole chain of parents, so a grandchild is dropped even if the object
            // between was not queued. The search in the next line removes objects queued twice.
            for (Object* p = o->parent_; p; p = p->parent_) under |= set.count(p) != 0;
            if (!under && std::find(top.begin(), top.end(), o) == top.end()) top.push_back(o);
        }
        if (!top.empty()) destroyRoots(top);
    }
}

void Engine::destroyComponentNow(Component* c) {
    // Set first, so sync and destroyImmediate leave the component alone if its own callbacks reach
    // them.
    c->destroying_ = true;
    stopAllRoutines(c);
    if (c->callbacksOn_) {
        c->callbacksOn_ = false;
        c->onDisable();
    }
    // A component whose object was never active got no onCreate, and so gets no onDestroy.
    if (c->created_) c->onDestroy();
    c->live_ = false;
    removeFromLists(c);
    Object* o = c->object_;
    auto& list = o->componentList_;
    list.erase(std::find(list.begin(), list.end(), c));
    auto& owned = o->components_;
    // Erasing the owning pointer deletes the component, so c must not be touched after this.
    owned.erase(std::find_if(owned.begin(), owned.end(), [c](auto& p) { return p.get() == c; }));
}

// Works in passes over the whole doomed set: mark, call back, unlist, detach, free. During the
// callbacks the doomed objects are still in memory, so one can still reach another.
void Engine::destroyRoots(const std::vector<Object*>& roots, bool callbacks) {
    std::vector<Object*> doomed;
    for (Object* root : roots) {
        std::vector<Object*> stack{root};
        while (!stack.empty()) {
            Object* o = stack.back();
            stack.pop_back();
            // Skips what an overlapping root or an outer call has already marked, so nothing is
            // doomed twice.
            if (o->destroying_) continue;
            o->destroying_ = true;
            doomed.push_back(o);
            for (Object* c : o->children_) stack.push_back(c);
        }
    }
    if (callbacks) {
        std::vector<RefBase> comps;
        for (Object* o : doomed) {
            for (Component* c : o->componentList_) comps.emplace_back(c);
        }
        for (const RefBase& r : comps) {
            auto* c = static_cast<Component*>(r.target());
            if (!c) continue;
            c->destroying_ = true;
            c->live_ = false;
            stopAllRoutines(c);
            if (c->callbacksOn_) {
                c->callbacksOn_ = false;
                c->onDisable();
            }
            if (c->created_) c->onDestroy();
        }
    }
    for (Object* o : doomed) {
        o->activeInHierarchy_ = false;
        // Runs over the current component lists again, which also covers components added during
        // the callbacks.
        for (Component* c : o->componentList_) {
            c->destroying_ = true;
            c->live_ = false;
            removeFromLists(c);
        }
    }
    std::unordered_set<Object*> dead(doomed.begin(), doomed.end());
    for (Object* root : roots) {
        // Only a surviving parent needs its child list edited; a doomed parent's list is cleared
        // below.
        if (root->parent_ && !dead.count(root->parent_)) {
            auto& siblings = root->parent_->children_;
            siblings.erase(std::find(siblings.begin(), siblings.end(), root));
        }
    }
    objects_.erase(
        std::remove_if(objects_.begin(), objects_.end(), [&](Object* o) { return dead.count(o) != 0; }),
        objects_.end());
    // Components first, so none outlives its object even for a moment.
    for (Object* o : doomed) {
        o->componentList_.clear();
        o->components_.clear();
        o->children_.clear();
    }
    owned_.erase(
        std::remove_if(owned_.begin(), owned_.end(), [&](auto& p) { return dead.count(p.get()) != 0; }),
        owned_.end());
}

void Engine::keepAcrossLoads(Object* object) {
    if (!object) return;
    // unloadScene judges a whole tree by its root's scene, so a kept object must become a root or
    // it would go with its old parent.
    if (object->parent_) object->setParent(nullptr);
    std::vector<Object*> stack{object};
    while (!stack.empty()) {
        Object* o = stack.back();
        stack.pop_back();
        // Marks the descendants too, so one that is later detached into a root is still kept.
        o->scene_ = -1;
        for (Object* c : o->children_) stack.push_back(c);
    }
}

// ---- look-ups -------------------------------------------------------------------------------------

Object* Engine::findWithTag(std::string_view tag) const {
    for (Object* o : objects_) {
        if (o->activeInHierarchy() && o->tag_ == tag) return o;
    }
    return nullptr;
}

std::vector<Object*> Engine::findAllWithTag(std::string_view tag) const {
    std::vector<Object*> out;
    for (Object* o : objects_) {
        if (o->activeInHierarchy() && o->tag_ == tag) out.push_back(o);
    }
    return out;
}

namespace {
// A plain name matches at any depth, first in creation order. With a slash the search starts at
// the roots: "/A/B" becomes "A/B", the root must be named "A", and "B" is looked up under it. "/A"
// matches a root alone.
Object* findIn(const std::vector<Object*>& objects, std::string_view nameOrPath, bool includeInactive) {
    if (nameOrPath.empty()) return nullptr;
    const bool isPath = nameOrPath.find('/') != std::string_view::npos;
    std::string_view rest = nameOrPath;
    if (rest.front() == '/') rest.remove_prefix(1);
    for (Object* o : objects) {
        if (o->destroying() || (!includeInactive && !o->activeInHierarchy())) continue;
        if (!isPath) {
            if (o->name() == nameOrPath) return o;
            continue;
        }
        if (o->parent()) continue;
        const std::size_t slash = rest.find('/');
        if (o->name() != rest.substr(0, slash)) continue;
        Object* hit = slash == std::string_view::npos ? o : o->findChild(rest.substr(slash + 1));
        // A miss or an inactive hit does not end the search; another root of the same name may
        // hold the path.
        if (hit && (includeInactive || hit->activeInHierarchy())) return hit;
    }
    return nullptr;
}
}  // namespace

Object* Engine::find(std::string_view nameOrPath) const {
    return findIn(objects_, nameOrPath, false);
}

Object* Engine::findIncludingInactive(std::string_view nameOrPath) const {
    return findIn(objects_, nameOrPath, true);
}

Component* Engine::findComponent(const TypeInfo& type, bool includeInactive) const {
    for (Object* o : objects_) {
        if (!includeInactive && !o->activeInHierarchy()) continue;
        if (o->destroying()) continue;
        if (Component* c = o->getComponent(type)) return c;
    }
    return nullptr;
}

std::vector<Object*> Engine::roots() const {
    std::vector<Object*> out;
    for (Object* o : objects_) {
        if (!o->parent()) out.push_back(o);
    }
    return out;
}

// ---- scheduled calls and messages (routines: Routine.cpp, copies: Template.cpp) --------------------

bool Engine::invoke(Component* target, std::string_view opName, float seconds, Value arg) {
    if (!target) return false;
    // Resolved now, with or without an argument, so an unknown name fails at the caller and not
    // when the call falls due.
    const Op* op = pickOp(target->type(), findName(opName), !arg.isNone());
    if (!op) {
        Log::error("scheduled call: " + target->type().name + " has no operation " + std::string(opName));
        return false;
    }
    invokes_.push({time_.time + std::max(0.0f, seconds), ++seq_, time_.frameCount, RefBase(target), op,
                   std::move(arg)});
    return true;
}

void Engine::runInvokes() {
    if (time_.timeScale <= 0) return;
    // Held aside until the loop ends; pushed straight back, a due call would be popped again
    // without end.
    std::vector<Invoke> notYet;
    while (!invokes_.empty() && invokes_.top().due <= time_.time + kTimeEpsilon) {
        Invoke call = invokes_.top();
        invokes_.pop();
        // A call made in frame 12 with 0 seconds runs in frame 13 at the earliest, so an operation
        // that schedules itself cannot trap the loop.
        if (call.frame >= time_.frameCount) {
            notYet.push_back(std::move(call));  // scheduled during this frame: a later frame runs it
            continue;
        }
        if (auto* c = static_cast<Component*>(call.target.target()); c && !c->destroying_) {
            std::string error;
            if (!callOp(c, *call.op, call.arg, &error))
                Log::error("scheduled call " + call.op->name + ": " + error);
        }
    }
    for (Invoke& call : notYet) invokes_.push(std::move(call));
}

int Engine::sendMessage(Object* target, std::string_view op, const Value& arg) {
    return sendMessage(target, findName(op), arg);
}

int Engine::sendMessage(Object* target, NameId op, const Value& arg) {
    if (!target || op == kNoName || !target->activeInHierarchy()) return 0;
    int count = 0;
    const bool hasArg = !arg.isNone();
    auto& list = target->componentList_;
    // Goes by index and reads the size again each time, because an operation may add or remove
    // components and invalidate iterators.
    for (std::size_t i = 0; i < list.size(); ++i) {
        Component* c = list[i];
        if (c->destroying_) continue;
        const Op* found = c->type().pick(op, hasArg);
        if (!found) continue;
        // An operation without parameters is called directly, and an argument that was sent is
        // ignored.
        if (found->arity == 0) {
            found->call(c, arg);
            ++count;
        } else if (callOp(c, *found, arg)) {
            ++count;
        } else {
            std::string error;
            callOp(c, *found, arg, &error);  // fails again without calling; this time for the reason
            Log::error("message " + found->name + " to " + target->path() + ": " + error);
        }
        // An operation that deactivates the object keeps the message from its remaining
        // components.
        if (!target->activeInHierarchy()) break;
    }
    return count;
}

int Engine::broadcastMessage(Object* target, std::string_view op, const Value& arg) {
    if (!target) return 0;
    // Receivers are fixed before the first message; a descendant destroyed by an earlier one is
    // skipped.
    std::vector<RefBase> all;
    std::vector<Object*> stack{target};
    while (!stack.empty()) {
        Object* o = stack.back();
        stack.pop_back();
        all.emplace_back(o);
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(*it);
    }
    int count = 0;
    const NameId id = findName(op);
    for (const RefBase& r : all) {
        if (auto* o = static_cast<Object*>(r.target())) count += sendMessage(o, id, arg);
    }
    return count;
}

// ---- scenes ---------------------------------------------------------------------------------------

bool Engine::loadScene(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(buildList_.size())) {
        Log::error("no scene with build index " + std::to_string(buildIndex));
        return false;
    }
    // One load can be pending: a later request in the same frame replaces this one. The entry is
    // copied, so a changed build list does not affect it.
    pendingLoad_ = std::make_unique<SceneSource>(buildList_[static_cast<std::size_t>(buildIndex)]);
    pendingIndex_ = buildIndex;
    return true;
}

bool Engine::loadScene(std::string_view name) {
    for (std::size_t i = 0; i < buildList_.size(); ++i) {
        if (buildList_[i].name == name) return loadScene(static_cast<int>(i));
    }
    Log::error("no scene named " + std::string(name) + " in the build list");
    return false;
}

bool Engine::loadScene(SceneSource source) {
    pendingLoad_ = std::make_unique<SceneSource>(std::move(source));
    // Stays -1 when the name is not in the build list; with duplicate names the last match stands.
    pendingIndex_ = -1;
    for (std::size_t i = 0; i < buildList_.size(); ++i) {
        if (buildList_[i].name == pendingLoad_->name) pendingIndex_ = static_cast<int>(i);
    }
    return true;
}

void Engine::reloadScene() {
    if (activeSource_) loadScene(*activeSource_);
}

void Engine::doPendingLoad() {
    if (!pendingLoad_) return;
    // Taken out first, so a load requested by the new scene's own callbacks is kept for the next
    // frame and does not replace the source in use.
    std::unique_ptr<SceneSource> source = std::move(pendingLoad_);
    loadSceneNow(*source, pendingIndex_);
}

bool Engine::loadSceneNow(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(buildList_.size())) {
        Log::error("no scene with build index " + std::to_string(buildIndex));
        return false;
    }
    return loadSceneNow(buildList_[static_cast<std::size_t>(buildIndex)], buildIndex);
}

bool Engine::loadSceneNow(const SceneSource& source, int index) {
    std::string error;
    // A source without a prepare function gives an empty builder and is refused like a failed one.
    // The current scene is still untouched at this point.
    SceneSource::Builder builder = source.prepare ? source.prepare(*this, &error) : SceneSource::Builder();
    if (!builder) {
        sceneLoadError_ = error.empty() ? "scene " + source.name + " cannot load" : error;
        ++sceneLoadFailures_;
        Log::error(sceneLoadError_);
        return false;
    }
    sceneLoadError_.clear();
    unloadScene();
    // New objects carry this number, while kept ones carry -1.
    ++sceneHandle_;
    sceneName_ = source.name;
    sceneIndex_ = index;
    // The source passed in may be *activeSource_ itself: the copy is finished before the old one
    // is released, and source is not read after this line.
    activeSource_ = std::make_unique<SceneSource>(source);
    Batch batch;
    batches_.push_back(&batch);
    builder(*this);
    // Popped before commit, so objects created by the callbacks are built at once instead of
    // joining a batch already being processed.
    batches_.pop_back();
    commit(batch);
    return true;
}

void Engine::unloadScene() {
    std::vector<Object*> doomed;
    for (Object* o : objects_) {
        // Takes in objects made before the first load as well, whose scene number is 0.
        if (!o->parent_ && o->scene_ != -1) doomed.push_back(o);
    }
    destroyRoots(doomed);
    // Told after the objects are gone, so their onDestroy calls have already run.
    for (auto& s : subsystems_) s->sceneUnloaded();
}

// ---- application ----------------------------------------------------------------------------------

void Engine::setStore(std::unique_ptr<Store> store) {
    store_ = std::move(store);
}

Store& Engine::store() {
    // Throws when no store was set; hasStore lets a caller check first.
    if (!store_) throw std::logic_error("the engine has no store");
    return *store_;
}

}  // namespace cb
