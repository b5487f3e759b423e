#pragma once
// The live objects of a scene written back as a scene file (SceneFile.h), through the registry's field
// tables, the same ones the loader reads: loading the text builds the same objects with the same
// values.
//  - Objects: name, tag, layer, active, local position, rotation (Euler degrees) and scale, their
//    components in order, their children; keys at their defaults are left out.
//  - Components: type, enabled, and every registered field that differs from a fresh component of its
//    type (a file that leaves a field out leaves it as the component makes it); records likewise. A
//    type that rearranges its file's values when it is created is written as it puts them back
//    (Type::authored).
//  - References: "#id" for an object and "#id/Type" for a component, with ids made from the names of
//    the objects something refers to; "template:Name"; "asset:path".
#include <string>
#include <vector>

#include "platform/engine/Engine.h"

namespace cb {

struct SceneText {
    std::string text;
    // What the text cannot say as it stands, each with the object and field it is about: a component
    // type that cannot be made from a file (left out), a reference to an object outside the scene or
    // to an asset made in code (written as none), a number that is not finite (written as 0).
    std::vector<std::string> notes;
};

// Every root object of the engine and all below it, leaving out objects kept across scene loads (the
// scene that made them makes them again) and objects being destroyed.
SceneText writeScene(const Engine& engine);
// These objects and all below them, as the roots of a scene.
SceneText writeObjects(const std::vector<const Object*>& roots);

struct SceneFileOptions {
    // Files in the asset folder are the game's own: only edited copies (NAME.edited.json) are written
    // over there unless this is set.
    bool overwriteAssets = false;
};

// Writes the scene to `file` whole or not at all (a temporary file beside it, flushed to disk, then
// renamed over it); `notes` gets the writer's notes. False with the reason in `error`: a file of the
// game's own in the asset folder, a folder that cannot be written.
bool writeSceneFile(const Engine& engine, const std::string& file, const SceneFileOptions& options,
                    std::vector<std::string>* notes, std::string* error);

// Where an edited copy of a scene goes unless the user says otherwise: beside the shipped scenes,
// <the engine's asset folder>/scenes/NAME.edited.json.
std::string editedScenePath(const Engine& engine, const std::string& sceneName);

}  // namespace cb
