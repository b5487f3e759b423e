#pragma once
// Scenes and object templates from JSON files, through the type registry.
//
//   {"objects": [
//     {"name": "UI", "id": "ui", "tag": "UI", "layer": "UI", "position": [0, 0, 0],
//      "components": [{"type": "GameManager_KT70", "speed": 2.5}],
//      "children": [{"name": "Play", "components": [{"type": "Button", "onClick": [
//        {"target": "#ui", "component": "GameManager_KT70", "op": "OnTapPlay"}]}]}]}
//   ]}
//
// An object: "name", "id" (for references, unique in the file), "tag", "layer" (0-31 or a layer name),
// "active", "position", "rotation" (Euler degrees [x, y, z]), "scale", "children", "components". A
// component: "type" (its registered name), "enabled", and its fields. Field values by kind: numbers,
// strings, booleans; vectors [x, y, z]; colours [r, g, b(, a)] or "#rrggbb(aa)"; layer masks as a number
// or a list of layers; keys and enums by name or number; lists as arrays; fixed arrays as arrays or
// {"index": value}; maps as {"name": value}; records as objects (a few, like clip keys, as lists of
// their fields: [time, value]); binding arguments any scalar or "#id". References: "#id" (an
// object of the same file), "#id/Type" (a component on it; a bare "#id" for a component field takes
// its first component of the field's type), "template:Name" (<templates>/Name.json, one object at the
// root; a template may name others, 64 deep at most, and never itself), "asset:path" (relative to
// the asset folder, loaded through the engine's Assets; a kind of asset with no loader keeps its path
// and is reported once).
//
// Everything is checked before anything is built: unknown keys, types and fields, JSON types, ranges,
// fields a type requires, ids, references, templates (read and checked in turn), assets (a damaged
// material, clip or controller file refuses the scene; see AssetFile.h), and button bindings (target,
// component type, operation, argument). A file that cannot load is refused whole, with one message
// naming the file, the JSON path and the fault:
//   scenes/Gameplay.json: /objects/3/components/1/speed: expected number, got string
#include <string>
#include <vector>

#include "platform/engine/Engine.h"

namespace cb {

// The build list <assetDir>/scenes/build.json, {"scenes": ["MainMenu", "Gameplay", ...]}: index 0 the
// main menu, 1 gameplay, each NAME read from <assetDir>/scenes/NAME.json when it loads. Also points
// the engine's template finder at <assetDir>/templates. Empty, with `error` set, when the list itself
// is bad.
std::vector<SceneSource> loadBuildList(Engine& engine, const std::string& assetDir, std::string* error);

// A scene read from a file when it loads; its name is the file name without folder and ".json".
SceneSource sceneFromFile(const std::string& path);

// A scene from JSON text (tests and tools); `label` names it in messages.
SceneSource sceneFromText(const std::string& name, std::string text, const std::string& label);

// Where the engine finds template files: <folder>/NAME.json. Until set, <asset root>/templates.
void setTemplateFolder(Engine& engine, const std::string& folder);

}  // namespace cb
