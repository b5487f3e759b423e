/*
 * Turns scene files, scene text and template files into things the engine can build on demand. A
 * SceneSource carries a prepare function that reads and compiles the JSON when called and returns
 * a builder holding the finished plan; loadBuildList makes one source for each listed name.
 * Templates are found through a finder set on the engine's template store, and compiling one file
 * can call that finder again for the templates it names. These nested calls share the
 * TemplateFiles kept in the engine's context: the folder, the chain being read and the depth
 * fault.
 */
#include "platform/engine/SceneFile.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/engine/Asset.h"
#include "platform/engine/JsonDoc.h"
#include "platform/engine/ScenePlan.h"

namespace cb {

namespace {

enum class Read { Ok, Missing, Failed };

// Missing covers whatever is not a regular file, such as a folder, and also a check that fails: ec
// keeps is_regular_file from throwing.
Read readFile(const std::string& file, std::string* text) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return Read::Missing;
    return readWholeFile(file, text) ? Read::Ok : Read::Failed;
}

// Names that become file names: no folders, nothing hidden.
bool safeName(const std::string& name) {
    // The first-character test also stops "." and "..", and a slash or backslash fails the test
    // below, so the name can't step into another folder.
    if (name.empty() || name.front() == '.' || name.front() == ' ') return false;
    return std::all_of(name.begin(), name.end(), [](char ch) {
        // The cast is needed because isalnum is undefined for negative char values, which bytes of
        // non-ASCII text can be.
        return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '-' || ch == '.' ||
               ch == ' ' || ch == '(' || ch == ')';
    });
}

// ---- templates ------------------------------------------------------------------------------------

class FileTemplate : public Template {
  public:
    explicit FileTemplate(std::shared_ptr<const ScenePlan> plan) : plan_(std::move(plan)) {}
    Object* build(Engine& engine, Object* parent) const override { return buildPlan(*plan_, engine, parent); }

  private:
    // Shared and read-only, so one compiled template can be built many times.
    std::shared_ptr<const ScenePlan> plan_;
};

// Where an engine finds its template files, and which it is reading right now.
struct TemplateFiles {
    // Empty means the "templates" folder of the engine's assets, worked out at each lookup.
    std::string folder;
    // One that reaches itself again would never finish.
    std::vector<std::string> reading;
    // Set when a chain ran too deep: every level of it reports that one fault, not its own wrapping.
    std::string tooDeep;
    bool installed = false;
};

// Each template named by one being read is read in turn, on the stack: a chain is cut off here.
constexpr std::size_t kMaxTemplateDepth = 64;

std::shared_ptr<const Template> findTemplateFile(Engine& engine, const std::string& name,
                                                 std::string* error) {
    TemplateFiles& files = engine.context<TemplateFiles>();
    std::vector<std::string>& reading = files.reading;
    // Checked before the name becomes part of a path.
    if (!safeName(name)) {
        *error = "bad template name " + std::string("\"") + name + "\"";
        return nullptr;
    }
    // If A names B and B names A, reading holds A and B when A is asked for again, and the message
    // shows A -> B -> A.
    if (std::find(reading.begin(), reading.end(), name) != reading.end()) {
        std::string chain;
        for (const std::string& r : reading) chain += r + " -> ";
        *error = "template refers to itself: " + chain + name;
        return nullptr;
    }
    // reading holds the templates around this one, so with 64 of them open the 65th is refused.
    if (reading.size() >= kMaxTemplateDepth) {
        std::string chain;
        for (std::size_t i = 0; i < reading.size(); ++i) {
            // Shortens a long chain to its first three and last three names. With 64 names, i
            // jumps from 3 to 61, and the loop goes on with entries 61, 62 and 63.
            if (i == 3 && reading.size() > 6) {
                chain += "... -> ";
                i = reading.size() - 3;
            }
            chain += reading[i] + " -> ";
        }
        files.tooDeep =
            "templates nested deeper than " + std::to_string(kMaxTemplateDepth) + " levels: " + chain + name;
        *error = files.tooDeep;
        return nullptr;
    }
    const std::string& set = files.folder;
    const std::string folder = set.empty() ? engine.assets().file("templates") : set;
    const std::string file = folder + "/" + name + ".json";
    const std::string label = "templates/" + name + ".json";
    // safeName rules out folders in the name, but a link inside the folder could still lead
    // elsewhere.
    if (!insideFolder(file, folder)) {
        *error = label + ": a link leads it outside the templates folder";
        return nullptr;
    }
    std::string text;
    switch (readFile(file, &text)) {
        case Read::Missing:
            *error = "no template named " + name + " (no file " + label + ")";
            return nullptr;
        case Read::Failed:
            *error = label + ": cannot read file";
            return nullptr;
        case Read::Ok:
            break;
    }
    // compileTemplate may come back into findTemplateFile for the templates this one names, so the
    // name has to be on the chain before the call and off it afterwards.
    reading.push_back(name);
    std::shared_ptr<const ScenePlan> plan = compileTemplate(engine, std::move(text), label, error);
    reading.pop_back();
    // Each level would put its own label and path before the fault from below. Taking the stored
    // message instead keeps it to one line however deep the chain is.
    if (!plan && !files.tooDeep.empty()) {
        *error = files.tooDeep;
        // Only the outermost lookup clears it; a leftover message would otherwise replace the
        // fault of some later, unrelated template.
        if (reading.empty()) files.tooDeep.clear();
    }
    if (!plan) return nullptr;
    return std::make_shared<FileTemplate>(std::move(plan));
}

void useTemplateFiles(Engine& engine) {
    TemplateFiles& files = engine.context<TemplateFiles>();
    // The finder is set once for an engine. It reads the folder at each lookup, so it need not be
    // set again when the folder changes.
    if (files.installed) return;
    files.installed = true;
    engine.templates().setFinder([&engine](const std::string& name, std::string* error) {
        return findTemplateFile(engine, name, error);
    });
}

// ---- scenes ---------------------------------------------------------------------------------------

// `folder`, when given, is where the file must stay with its links followed.
SceneSource sceneSource(std::string name, std::string file, std::string label, std::string folder = {}) {
    SceneSource s;
    s.name = std::move(name);
    s.prepare = [file = std::move(file), label = std::move(label), folder = std::move(folder)](
                    Engine& engine, std::string* error) -> SceneSource::Builder {
        // Must come before compiling, which already resolves the template references in the file.
        useTemplateFiles(engine);
        if (!folder.empty() && !insideFolder(file, folder)) {
            *error = label + ": a link leads it outside the scenes folder";
            return {};
        }
        std::string text;
        switch (readFile(file, &text)) {
            case Read::Missing:
                *error = label + ": no such scene file";
                return {};
            case Read::Failed:
                *error = label + ": cannot read file";
                return {};
            case Read::Ok:
                break;
        }
        std::shared_ptr<const ScenePlan> plan = compileScene(engine, std::move(text), label, error);
        if (!plan) return {};
        // The builder shares ownership of the plan, so it stays usable after prepare has returned.
        return [plan](Engine& into) { buildPlan(*plan, into, nullptr); };
    };
    return s;
}

// The caller still has to return its empty result after this.
void fail(std::string* error, std::string what) {
    *error = "scenes/build.json: " + std::move(what);
}

}  // namespace

void setTemplateFolder(Engine& engine, const std::string& folder) {
    // Affects lookups from now on; templates that are already compiled are not touched here.
    engine.context<TemplateFiles>().folder = folder;
    useTemplateFiles(engine);
}

SceneSource sceneFromFile(const std::string& path) {
    std::string name = std::filesystem::path(path).filename().string();
    // "levels/Intro.json" gives the name "Intro"; a file with another ending keeps its full file
    // name.
    if (name.ends_with(".json")) name.resize(name.size() - 5);
    // No folder is given, so the file isn't tied to one.
    SceneSource s = sceneSource(std::move(name), path, path);
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    // If the absolute path can't be worked out, the path is kept as it was given.
    s.file = ec ? path : absolute.lexically_normal().string();
    return s;
}

SceneSource sceneFromText(const std::string& name, std::string text, const std::string& label) {
    SceneSource s;
    s.name = name;
    s.prepare = [text = std::move(text), label](Engine& engine, std::string* error) -> SceneSource::Builder {
        useTemplateFiles(engine);
        // The lambda is not mutable, so text is const here and std::move copies it. The source
        // thus keeps its text and can be prepared again; a mutable lambda would use it up the
        // first time.
        std::shared_ptr<const ScenePlan> plan = compileScene(engine, std::move(text), label, error);
        if (!plan) return {};
        return [plan](Engine& into) { buildPlan(*plan, into, nullptr); };
    };
    return s;
}

std::vector<SceneSource> loadBuildList(Engine& engine, const std::string& assetDir, std::string* error) {
    // Done first, so the template folder is set even when the list is then refused.
    setTemplateFolder(engine, assetDir + "/templates");
    const std::string scenes = assetDir + "/scenes";
    std::string text;
    switch (readFile(scenes + "/build.json", &text)) {
        case Read::Missing:
            fail(error, "no such file (in " + assetDir + ")");
            return {};
        case Read::Failed:
            fail(error, "cannot read file");
            return {};
        case Read::Ok:
            break;
    }
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
        fail(error, "empty file");
        return {};
    }
    JsonDoc doc;
    std::string why;
    if (!doc.parse(std::move(text), &why)) {
        fail(error, why);
        return {};
    }
    const JsonValue root = doc.root();
    if (!root.isObject() || !root.has("scenes")) {
        fail(error, "expected {\"scenes\": [\"MainMenu\", \"Gameplay\", ...]}");
        return {};
    }
    // Refuses other keys beside "scenes" instead of passing over a misspelt one.
    for (std::size_t i = 0; i < root.size(); ++i) {
        if (root.key(i) != "scenes") {
            fail(error, "/" + std::string(root.key(i)) + ": unknown key (the build list has \"scenes\")");
            return {};
        }
    }
    const JsonValue list = root.get("scenes");
    if (!list.isArray() || list.size() == 0) {
        fail(error, "/scenes: expected a non-empty list of scene names");
        return {};
    }
    std::vector<SceneSource> out;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string at = "/scenes/" + std::to_string(i) + ": ";
        if (!list[i].isString()) {
            fail(error, at + "expected string, got " + list[i].typeName());
            return {};
        }
        const std::string name(list[i].str());
        // Checked before the name is put into a file path.
        if (!safeName(name)) {
            fail(error, at + "\"" + name + "\" is not a scene name (letters, digits, spaces, _ - . ( ))");
            return {};
        }
        for (const SceneSource& s : out) {
            // The comparison is exact: "Menu" and "menu" count as two scenes.
            if (s.name == name) {
                fail(error, at + "scene \"" + name + "\" is listed twice");
                return {};
            }
        }
        const std::string file = scenes + "/" + name + ".json";
        std::error_code ec;
        // Just a warning, so a list can name scenes still to be made and the others keep their
        // indexes. If the file is still absent when the scene is prepared, that load fails.
        if (!std::filesystem::is_regular_file(file, ec)) {
            Log::warning("build list: scene " + std::to_string(i) + " has no file scenes/" + name +
                         ".json yet");
        }
        out.push_back(sceneSource(name, file, "scenes/" + name + ".json", scenes));
    }
    return out;
}

}  // namespace cb
