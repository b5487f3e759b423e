/*
 * Implements what the graphs share: counting relays, holding and resuming at breakpoints,
 * publishing variables and binding to event components. Each relay passes enterRelay, which may
 * refuse it or store it as the continuation that a later frameStep runs. The relay count, the
 * break flag and that continuation are the state linking these steps. SetParent must come first,
 * since the engine it stores is the way to the debugger, the input and the scene.
 */
#include "graphs/GraphFrame.h"

#include <charconv>
#include <cstdio>
#include <limits>

#include "platform/engine/Engine.h"
#include "platform/visualscript/CompareObjects.h"
#include "platform/visualscript/GraphLog.h"
#include "platform/visualscript/GraphMaster.h"
#include "platform/visualscript/Node.h"

namespace cb {
namespace {

// Game time for a log line: six significant digits, without the noise of float sums.
std::string seconds(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// Gives the fewest digits that read back as the same float, so 0.1f becomes "0.1". to_chars writes
// no terminating zero, so the end pointer sets the length.
std::string shortest(float v) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

template <class T>
T* getOrAdd(Object& o) {
    T* c = o.getComponent<T>();
    return c ? c : o.addComponent<T>();
}

}  // namespace

// ---- the editor's value table ---------------------------------------------------------------------

void EditorValues::write(std::string_view text) {
    if (next_ >= vars_.size()) return;
    master_.setValue(keys_[next_], text);
    master_.setValue(vars_[next_].guid, text);
    ++next_;
}
void EditorValues::put(const Ref<Object>& value) {
    // A null object still writes an empty text, which keeps the later variables in their own
    // slots.
    write(value ? value->name() : "");
}
void EditorValues::put(Key value) {
    write(keyName(value));
}
void EditorValues::put(std::string_view value) {
    write(value);
}
void EditorValues::put(Vec3 v) {
    write("(" + shortest(v.x) + ", " + shortest(v.y) + ", " + shortest(v.z) + ")");
}
void EditorValues::put(const std::vector<std::string>& value) {
    std::string text;
    for (const std::string& s : value) text += (text.empty() ? "" : ", ") + s;
    write(text);
}
void EditorValues::put(const Value& value) {
    write(nodes::textOf(value));
}

// ---- the frame --------------------------------------------------------------------------------------

GraphFrame::GraphFrame(std::string_view name, std::span<const NodeInfo> nodes,
                       std::span<const VariableInfo> variables)
    : name_(name), nodes_(nodes), variables_(variables) {}

// Calls the non-virtual clean-up rather than destroyStep: the derived part is already gone here,
// so removeFinishedHandlers could no longer reach a graph's override.
GraphFrame::~GraphFrame() {
    UnregisterEventListeners();
}

// A null parent clears the engine as well; input() then returns an empty input, and findActive and
// master() return null.
void GraphFrame::SetParent(Object* parent) {
    owner_ = parent;
    engine_ = parent ? &parent->engine() : nullptr;
    parentNodes(parent);
}

const NodeInfo* GraphFrame::node(int number) const {
    for (const NodeInfo& n : nodes_) {
        if (n.number == number) return &n;
    }
    return nullptr;
}

bool GraphFrame::enterRelay(const NodeInfo& node, ContinueExecution again) {
    const std::int32_t count = relayCallCount;
    // Counts on past the limit without wrapping round to a negative count.
    if (count < std::numeric_limits<std::int32_t>::max()) relayCallCount = count + 1;
    // Tests the count from before this call, so counts 0 to 999 pass. The 1000th relay still runs
    // but leaves the count at 1000, which neither enterEvent nor frameStep resets, so the graph
    // then stays stopped.
    if (count >= MaxRelayCallCount) {
        GraphLog::error("Possible endless loop detected in " + std::string(name_) + " at " +
                        std::string(node.title) +
                        ". If this is intended, raise the maximum node recursion in the graph editor's "
                        "preferences and regenerate the graph.");
        return false;
    }
    return !CheckDebugBreak(node.guid, node.title, std::move(again));
}

void GraphFrame::enterEvent() {
    if (relayCallCount < MaxRelayCallCount) relayCallCount = 0;
}

void GraphFrame::frameStep(float deltaTime) {
    if (relayCallCount < MaxRelayCallCount) relayCallCount = 0;
    if (m_ContinueExecution) {
        // The continuation is moved out and both fields are cleared before the call. The resumed
        // chain may reach another breakpoint and store a new continuation, which clearing
        // afterwards would wipe out; a flag still set would make each relay return at once.
        ContinueExecution resume = std::move(m_ContinueExecution);
        m_ContinueExecution = nullptr;
        m_Breakpoint = false;
        resume();
        return;
    }
    UpdateEditorValues();
    advanceLatentNodes(deltaTime);
}

void GraphFrame::destroyStep() {
    UnregisterEventListeners();
    removeFinishedHandlers();
}

// On the first arrival at a breakpoint the guid is noted and the relay saved. frameStep later runs
// that relay, which comes back here with the same guid; the match clears the note and lets the
// node run, so its next pass breaks again. While the graph is held, other relays return without
// replacing the saved one.
bool GraphFrame::CheckDebugBreak(std::string_view guid, std::string_view name, ContinueExecution method) {
    if (m_Breakpoint) return true;
    GraphMaster* m = master();
    if (!m || !m->hasBreakpoint(guid)) return false;
    if (m->currentBreakpoint == guid) {
        // The relay that broke here is being resumed.
        m->currentBreakpoint.clear();
        return false;
    }
    m->currentBreakpoint = std::string(guid);
    UpdateEditorValues();
    GraphLog::info("BREAK: " + std::string(name) + " ((Time: " + seconds(engine_->time().time));
    m->pauseEditor();
    m_ContinueExecution = std::move(method);
    m_Breakpoint = true;
    return true;
}

void GraphFrame::UpdateEditorValues() {
    GraphMaster* m = master();
    if (!m) return;
    // The keys are built once and reused. A graph named "door" with a variable "speed" gets
    // "door.graph:speed".
    if (editorKeys_.empty()) {
        for (const VariableInfo& v : variables_)
            editorKeys_.push_back(std::string(name_) + std::string(SourceExtension) + ":" +
                                  std::string(v.name));
    }
    EditorValues out(*m, editorKeys_, variables_);
    writeVariables(out);
}

GraphMaster* GraphFrame::master() const {
    // Without a master the graphs run without the debugger's hooks.
    return engine_ ? GraphMaster::of(*engine_) : nullptr;
}

// ---- the scene -----------------------------------------------------------------------------------

const Input& GraphFrame::input() const {
    static const Input none;
    return engine_ ? engine_->input() : none;
}

Object* GraphFrame::findActive(std::string_view name) const {
    return engine_ ? engine_->find(name) : nullptr;
}

void GraphFrame::bindReference(nodes::CompareObjects& node, std::string_view name) const {
    // A name that matches no active object leaves B null.
    if (!node.B) node.B = findActive(name);
}

void GraphFrame::fillList(std::vector<Ref<Object>>& list, const Ref<Object>& value) {
    if (list.empty()) list.resize(1);
    list[0] = value;
}

void GraphFrame::fillList(std::vector<Value>& list, const Value& value) {
    if (list.empty()) list.resize(1);
    list[0] = value;
}

// The graph itself is the key under which its handlers are added and later removed. triggers_
// remembers one component only, so a graph listens to one trigger source at a time. The trigger
// count belongs to the component, so whoever sets it last decides it for all its listeners.
void GraphFrame::listenToTriggers(Object& source, std::int32_t timesToTrigger,
                                  TriggerEvents::Event::Handler enter, TriggerEvents::Event::Handler exit,
                                  TriggerEvents::Event::Handler inside) {
    auto* events = getOrAdd<TriggerEvents>(source);
    events->setTimesToTrigger(timesToTrigger);
    events->OnEnterTrigger.add(this, std::move(enter));
    events->OnExitTrigger.add(this, std::move(exit));
    events->WhileInsideTrigger.add(this, std::move(inside));
    triggers_ = events;
}

void GraphFrame::listenToHits(Object& source, ControllerCollisionEvents::Event::Handler hit) {
    auto* events = getOrAdd<ControllerCollisionEvents>(source);
    events->OnHit.add(this, std::move(hit));
    hits_ = events;
}

// May run twice, from destroyStep and again from the destructor: the refs are reset at the end, so
// the second run finds nothing to remove.
void GraphFrame::UnregisterEventListeners() {
    if (TriggerEvents* t = triggers_.get()) {
        t->OnEnterTrigger.remove(this);
        t->OnExitTrigger.remove(this);
        t->WhileInsideTrigger.remove(this);
    }
    if (ControllerCollisionEvents* h = hits_.get()) h->OnHit.remove(this);
    triggers_.reset();
    hits_.reset();
}

bool graphVersionAccepted(std::string_view generatedFor, Engine& engine) {
    if (generatedFor == GraphLogic::RuntimeVersion) return true;
    GraphLog::error("The generated code is not compatible with the current runtime, version " +
                    std::string(GraphLogic::RuntimeVersion));
    // Without a master there is no editor to pause; the logged error and the false result remain.
    if (GraphMaster* m = GraphMaster::of(engine)) m->pauseEditor();
    return false;
}

}  // namespace cb
