#pragma once
// A scene or template file compiled into a plan: every key checked, every value converted to its
// field's type, every reference resolved to an object or component of the same file. Building from a
// plan cannot fail, so a scene either loads whole or is refused before anything is built.
#include <memory>
#include <string>

namespace cb {

class Engine;
class Object;
struct ScenePlan;

// A scene: {"objects": [object, ...]}. A template: one object (with its children) at the root.
// Templates and assets are found through `engine`. Null with `error` = "LABEL: /json/path: fault" (or
// "LABEL: line L, column C: fault" for text that is not JSON) when the file cannot load.
std::shared_ptr<const ScenePlan> compileScene(Engine& engine, std::string text, const std::string& label,
                                              std::string* error);
std::shared_ptr<const ScenePlan> compileTemplate(Engine& engine, std::string text, const std::string& label,
                                                 std::string* error);

// Builds the plan's objects under `parent` (or at the root) and sets every field; returns the first
// root object. Call it while the engine collects a batch (scene load, instantiate), so the lifecycle
// calls come once everything stands.
Object* buildPlan(const ScenePlan& plan, Engine& engine, Object* parent);
std::size_t planObjectCount(const ScenePlan& plan);

}  // namespace cb
