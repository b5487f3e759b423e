#pragma once
// The frame every graph of the game runs on. A graph class holds its nodes, its variables and one relay
// operation per node input; this base holds what they all share: the relay count that stops a runaway
// chain, the debugger's break check and resume, the editor's value table, the frame step, the scene
// look-ups and the binding to an event source.
//
// A relay runs its node once: enterRelay() counts it and asks the debugger; then the relay copies the
// wired variables into the node's inputs, runs the node, copies the outputs back and follows the links
// whose output is true, each linked relay finishing (with all it starts) before the next one.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Input.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Value.h"
#include "platform/visualscript/ControllerCollisionEvents.h"
#include "platform/visualscript/GraphLogic.h"
#include "platform/visualscript/TriggerEvents.h"

namespace cb {

class Engine;
class GraphMaster;
namespace nodes {
class CompareObjects;
}

// A node as the debugger and the log know it: the identifier breakpoints name, and its kind's title.
struct NodeInfo {
    int number;
    std::string_view guid;
    std::string_view title;
};

// A graph variable as the editor's value table keys it: its name (a numbered variable goes by its
// number) and the identifier of its variable node.
struct VariableInfo {
    std::string_view name;
    std::string_view guid;
};

// What a trigger event node keeps: its count (0: unlimited) and the object of the last event.
struct TriggerEventFields {
    std::int32_t TimesToTrigger = 0;
    Ref<Object> Other;
};

// Writes a graph's variables into the editor's value table, in the order of the graph's variables.
class EditorValues {
  public:
    void put(const Ref<Object>& value);
    void put(Key value);
    void put(std::string_view value);
    void put(Vec3 value);
    void put(const std::vector<std::string>& value);
    void put(const Value& value);

  private:
    friend class GraphFrame;
    EditorValues(GraphMaster& master, const std::vector<std::string>& keys,
                 std::span<const VariableInfo> vars)
        : master_(master), keys_(keys), vars_(vars) {}
    void write(std::string_view text);
    GraphMaster& master_;
    const std::vector<std::string>& keys_;
    std::span<const VariableInfo> vars_;
    std::size_t next_ = 0;
};

class GraphFrame : public GraphLogic {
  public:
    using ContinueExecution = std::function<void()>;
    // The graph format the game's graphs were generated for, and the extension of their source files.
    static constexpr std::string_view GeneratedFor = "1.CMR";
    static constexpr std::string_view SourceExtension = ".graph";
    // Node relays allowed between two resets of the count (each event and each frame step resets it).
    static constexpr std::int32_t MaxRelayCallCount = 1000;

    ~GraphFrame() override;

    // What the component wrapper calls: wake() and SetParent() when it is created, SyncSceneHooks()
    // when it starts, frameStep() every frame, destroyStep() when it is destroyed.
    virtual void wake() {}
    void SetParent(Object* parent) override;
    virtual void SyncSceneHooks() = 0;
    void SyncEventListeners() {}
    // Takes this graph's handlers off the event component it listens to.
    void UnregisterEventListeners();
    void frameStep(float deltaTime);
    void destroyStep();

    // True when the relay asking must return: the graph is held at a break, or stops at one now.
    bool CheckDebugBreak(std::string_view guid, std::string_view name, ContinueExecution method);
    // Publishes every variable to the runtime master's value table (nothing without a master).
    void UpdateEditorValues();

    std::string_view graphName() const { return name_; }
    const NodeInfo* node(int number) const;
    std::span<const VariableInfo> variables() const { return variables_; }
    Object* ownerObject() const { return owner_.get(); }

    ContinueExecution m_ContinueExecution;
    bool m_Breakpoint = false;
    std::int32_t relayCallCount = 0;

  protected:
    GraphFrame(std::string_view name, std::span<const NodeInfo> nodes,
               std::span<const VariableInfo> variables);

    // A node relay's first steps; false when the relay must return.
    bool enterRelay(const NodeInfo& node, ContinueExecution again);
    // An event's entry, before its data is stored: the count starts again unless the graph tripped.
    void enterEvent();

    // What each graph adds to the frame.
    virtual void parentNodes(Object* parent) = 0;              // SetParent of every node
    virtual void writeVariables(EditorValues& out) const = 0;  // every variable, in order
    virtual void advanceLatentNodes(float /*deltaTime*/) {}
    virtual void removeFinishedHandlers() {}

    Engine* engine() const { return engine_; }
    const Input& input() const;
    // An active object of the scene with that name, or null.
    Object* findActive(std::string_view name) const;
    // A compare node's reference object, looked up by name once at start unless the scene set it.
    void bindReference(nodes::CompareObjects& node, std::string_view name) const;
    // A list input fed by one variable is filled in place: grown to one element, element 0 set.
    static void fillList(std::vector<Ref<Object>>& list, const Ref<Object>& value);
    static void fillList(std::vector<Value>& list, const Value& value);

    // Gets or adds the event component on the source and adds this graph's handlers to it.
    void listenToTriggers(Object& source, std::int32_t timesToTrigger, TriggerEvents::Event::Handler enter,
                          TriggerEvents::Event::Handler exit, TriggerEvents::Event::Handler inside);
    void listenToHits(Object& source, ControllerCollisionEvents::Event::Handler hit);

  private:
    GraphMaster* master() const;

    std::string_view name_;
    std::span<const NodeInfo> nodes_;
    std::span<const VariableInfo> variables_;
    Ref<Object> owner_;
    Engine* engine_ = nullptr;
    Ref<TriggerEvents> triggers_;
    Ref<ControllerCollisionEvents> hits_;
    std::vector<std::string> editorKeys_;
};

// The wrapper's check when it is created: a graph generated for another format than the runtime's
// writes an error, asks the editor to pause, and must not run.
bool graphVersionAccepted(std::string_view generatedFor, Engine& engine);

}  // namespace cb
