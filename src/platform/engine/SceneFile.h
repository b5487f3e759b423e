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
// References: "#id" (an object of the same file), "#id/Type" (a component on it), "template:Name"
// (assets/templates/Name.json), "asset:path" (relative to the asset folder). A file that cannot load
// is refused whole, with one message naming the file, the JSON path and the fault.
#include <string>
#include <vector>

#include "platform/engine/Engine.h"

namespace cb {

// The build list <assetDir>/scenes/build.json, {"scenes": ["MainMenu", "Gameplay", ...]}: index 0 the
// main menu, 1 gameplay, each NAME read from <assetDir>/scenes/NAME.json when it loads. Also points
// the template finder at <assetDir>/templates. Empty, with `error` set, when the list itself is bad.
std::vector<SceneSource> loadBuildList(const std::string& assetDir, std::string* error);

// A scene read from a file when it loads; its name is the file name without folder and ".json".
SceneSource sceneFromFile(const std::string& path);

// A scene from JSON text (tests and tools); `label` names it in messages.
SceneSource sceneFromText(const std::string& name, std::string text, const std::string& label);

// Where template files are found: <folder>/NAME.json. Until set, <asset root>/templates.
void setTemplateFolder(const std::string& folder);

}  // namespace cb
