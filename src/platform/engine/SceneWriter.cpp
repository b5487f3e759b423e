/*
 * Turns live objects back into the JSON that a scene is loaded from, and saves that text to disk.
 * A writer walks the object trees twice: the first walk finds which objects are referred to, then
 * these get ids, and the second walk writes the text that is kept. Component fields are compared
 * with a newly made component of the same type and mostly left out when equal, so the text holds
 * what differs. What a file cannot express is replaced or dropped and reported as a note with its
 * place. Saving checks the target path before the scene is turned into text, then swaps the
 * finished file into place.
 */
#include "platform/engine/SceneWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "platform/engine/FieldEdit.h"
#include "platform/engine/JsonFields.h"
#include "platform/engine/JsonOut.h"
#include "platform/engine/Layers.h"

namespace cb {

namespace {

namespace fs = std::filesystem;

// How far a rotation read back from rounded angles may stray from the live one, per quaternion part.
constexpr float kRotationSlack = 2e-6f;

bool nearlySame(Quat a, Quat b) {
    // q and -q are the same rotation.
    const float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // With a = q and b = -q the dot product is negative, so b is flipped to q and all four
    // differences come out 0. Without the flip the same rotation would look up to 2 apart in a
    // part.
    if (dot < 0) b = {-b.x, -b.y, -b.z, -b.w};
    return std::fabs(a.x - b.x) <= kRotationSlack && std::fabs(a.y - b.y) <= kRotationSlack &&
           std::fabs(a.z - b.z) <= kRotationSlack && std::fabs(a.w - b.w) <= kRotationSlack;
}

// Euler angles as a person would type them (30, not 29.999998) when those make the same rotation.
Vec3 tidyAngles(Quat q) {
    const Vec3 e = q.eulerAngles();
    // Rounded up to 360 is 0, as eulerAngles() gives it.
    auto tidy = [](float a, float step) {
        const float r = std::round(a / step) * step;
        return r >= 360 ? r - 360 : r;
    };
    // Whole degrees are tried before hundredths, so the shorter form wins: 29.999998 becomes 30 at
    // the first step, while 12.34 rounds to 12, fails nearlySame and passes at the second. All
    // three angles share one step. If neither step gives the same rotation, the raw angles are
    // returned, so tidying never turns an object by more than the slack.
    for (const float step : {1.0f, 0.01f}) {
        const Vec3 r{tidy(e.x, step), tidy(e.y, step), tidy(e.z, step)};
        if (nearlySame(Quat::euler(r), q)) return r;
    }
    return e;
}

// An id from a name: anything but a slash, not starting with '#'.
std::string idFrom(const std::string& name) {
    // A slash separates the id from the type in "#id/Type", so it cannot stay in an id. "a/b"
    // gives "a_b", "#x" gives "object#x" and an empty name gives "object". Different names can
    // give the same id; run() sorts that out.
    std::string id = name;
    for (char& ch : id) {
        if (ch == '/') ch = '_';
    }
    if (id.empty() || id.front() == '#') id.insert(0, "object");
    return id;
}

// Good for one run() over a tree that stays as it is meanwhile: it keeps plain pointers to the
// live objects, and the second walk relies on the references the first one found.
class Writer {
  public:
    explicit Writer(std::vector<const Object*> roots) : roots_(std::move(roots)) {
        // The whole tree is listed before anything is written, because a reference in the first
        // root may point at an object under the last one, and objectRef() must already know
        // whether that one will be in the file.
        for (const Object* r : roots_) enlist(*r);
    }

    SceneText run() {
        // First through: which objects are referred to, so that they, and only they, get ids.
        for (const Object* r : roots_) object(*r);
        // Ids are unique across the whole file, not just among siblings. Two referenced objects
        // named "Door" become "Door" and "Door_2"; if "Door_2" is already taken, the count goes on
        // to "Door_3". Walking order_ rather than the unordered set gives the same ids for the
        // same tree each time.
        std::set<std::string> taken;
        ids_.clear();
        for (const Object* o : order_) {
            if (!referenced_.count(o)) continue;
            std::string id = idFrom(o->name());
            for (int n = 2; taken.count(id); ++n) id = idFrom(o->name()) + "_" + std::to_string(n);
            taken.insert(id);
            ids_[o] = id;
        }
        // The first walk has already noted each problem it met, and the second meets them again,
        // so the list is emptied to report them once.
        notes_.clear();
        naming_ = true;
        JsonOut list = JsonOut::array();
        for (const Object* r : roots_) list.push(object(*r));
        JsonOut doc = JsonOut::object();
        doc.set("objects", std::move(list));
        return {doc.text(), std::move(notes_)};
    }

  private:
    // Skipping an object that is being destroyed skips its whole subtree too. object() leaves out
    // the same children, so written_ matches what ends up in the text, and a reference into such a
    // subtree is written as none.
    void enlist(const Object& o) {
        if (o.destroying()) return;
        order_.push_back(&o);
        written_.insert(&o);
        for (const Object* c : o.children()) enlist(*c);
    }

    void note(const std::string& what) { notes_.push_back(where_ + ": " + what); }
    // Empty on the first time through, before ids are handed out.
    std::string idOf(const Object* o) const {
        const auto it = ids_.find(o);
        return it == ids_.end() ? std::string() : it->second;
    }

    // The components a file would build on the object, in order: the loader finds "#id/Type" among them.
    static bool buildable(const Component& c) { return !c.destroying() && c.type().create; }

    // One untouched component per type, made on first use and kept until the writer goes, as the
    // yardstick for what a file may leave out. It calls create without checking it; object() has
    // turned away types that have none before component() gets here.
    const Component* fresh(const TypeInfo& type) {
        auto it = fresh_.find(&type);
        if (it == fresh_.end()) it = fresh_.emplace(&type, std::unique_ptr<Component>(type.create())).first;
        return it->second.get();
    }

    // Plain values (the tag "Untagged", layer 0, active, zero position, unit scale, no components
    // or children) are left out. It runs in both walks, and the result of the first is thrown
    // away; what counts there is the references gathered on the way.
    JsonOut object(const Object& o) {
        where_ = o.path();
        JsonOut j = JsonOut::object();
        j.set("name", JsonOut::of(o.name()));
        if (naming_ && ids_.count(&o)) j.set("id", JsonOut::of(idOf(&o)));
        if (o.tag() != "Untagged") j.set("tag", JsonOut::of(o.tag()));
        if (o.layer() != 0) {
            const std::string& name = Layers::name(o.layer());
            int back = -1;
            // The name is used only if looking it up leads back to the same layer. If layers 4 and
            // 9 shared a name and find() gave 4, layer 9 would be written as the number 9 rather
            // than land on layer 4.
            const bool byName = !name.empty() && Layers::find(name, &back) && back == o.layer();
            j.set("layer", byName ? JsonOut::of(name) : JsonOut::of(o.layer()));
        }
        if (!o.activeSelf()) j.set("active", JsonOut::of(false));
        const Vec3 p = o.localPosition(), s = o.localScale();
        if (!(p == Vec3{})) j.set("position", vec3(p));
        if (!(o.localRotation() == Quat{})) j.set("rotation", vec3(tidyAngles(o.localRotation())));
        if (!(s == Vec3::one())) j.set("scale", vec3(s));
        JsonOut comps = JsonOut::array();
        for (const Component* c : o.components()) {
            if (c->destroying()) continue;
            // Types made in code only may be registered under their C++ name.
            const std::string name = demangle(c->type().name.c_str());
            where_ = o.path() + " " + name;
            if (!c->type().create) {
                note(name + " cannot be made from a scene file; left out");
                continue;
            }
            comps.push(component(*c));
        }
        if (comps.size()) j.set("components", std::move(comps));
        JsonOut children = JsonOut::array();
        for (const Object* c : o.children()) {
            if (!c->destroying()) children.push(object(*c));
        }
        if (children.size()) j.set("children", std::move(children));
        return j;
    }

    JsonOut component(const Component& c) {
        const TypeInfo& type = c.type();
        const std::string at = where_;
        JsonOut j = JsonOut::object();
        j.set("type", JsonOut::of(type.name));
        if (!c.enabled()) {
            // When the component has a field of its own called "enabled", that key belongs to the
            // field, so the component's disabled state has no place in the file and is noted
            // instead.
            if (type.findField("enabled"))
                note("disabled, but its field \"enabled\" takes that key; written enabled");
            else
                j.set("enabled", JsonOut::of(false));
        }
        // A component that rearranged its file's values when it was created is written as authored.
        std::unique_ptr<Component> authored;
        if (type.authored) {
            // The undoing is done on a clone, so the live component keeps its rearranged values.
            // The clone must outlive the field loop, which reads through pointers into it.
            authored.reset(type.clone(c));
            type.authored(*authored);
        }
        const Component& from = authored ? *authored : c;
        const Component* base = fresh(type);
        std::set<std::string_view> seen;
        for (const Field& f : type.fields) {
            // If two fields share a name, the first in the type's list is written and later ones
            // are passed over, as an object holds one value per key.
            if (!seen.insert(f.name).second) continue;
            const void* value = f.in(static_cast<const void*>(&from));
            const void* start = f.in(static_cast<const void*>(base));
            // A required field is written even when it equals the starting value. For another
            // field, a value of 5 where a new component also has 5 is left out, and loading gets
            // the 5 from the component itself.
            if (!f.required && sameValue(*f.type, value, start)) continue;
            where_ = at + "." + f.name;
            j.set(f.name, this->value(*f.type, value, start));
        }
        where_ = at;
        return j;
    }

    // JSON has no way to write infinity or NaN, so these become 0 with a note that names the field
    // through where_.
    JsonOut number(float f, bool point = false) {
        if (std::isfinite(f)) return JsonOut::ofFloat(f, point);
        note("not a finite number; written as 0");
        return JsonOut::ofFloat(0, point);
    }

    JsonOut vec3(Vec3 v) { return JsonOut::array().push(number(v.x)).push(number(v.y)).push(number(v.z)); }

    // `start`: the value a file that leaves it out gets (records leave out what equals it), or null.
    JsonOut value(const FieldType& t, const void* p, const void* start) {
        switch (t.kind) {
            case FieldKind::Bool:
                return JsonOut::of(*static_cast<const bool*>(p));
            case FieldKind::Int:
                return JsonOut::of(static_cast<std::int64_t>(*static_cast<const std::int32_t*>(p)));
            case FieldKind::Float:
                return number(*static_cast<const float*>(p));
            case FieldKind::Double: {
                const double d = *static_cast<const double*>(p);
                if (std::isfinite(d)) return JsonOut::ofDouble(d);
                note("not a finite number; written as 0");
                return JsonOut::ofDouble(0);
            }
            case FieldKind::String:
                return JsonOut::of(*static_cast<const std::string*>(p));
            case FieldKind::Vec3:
                return vec3(*static_cast<const Vec3*>(p));
            case FieldKind::Color: {
                const Color& c = *static_cast<const Color*>(p);
                JsonOut j = JsonOut::array().push(number(c.r)).push(number(c.g)).push(number(c.b));
                // A full alpha of 1 is left out, so an opaque colour has three numbers and any
                // other has four.
                if (c.a != 1) j.push(number(c.a));
                return j;
            }
            case FieldKind::LayerMask:
                return layerMask(static_cast<const LayerMask*>(p)->bits);
            case FieldKind::Key:
                return JsonOut::of(keyName(*static_cast<const Key*>(p)));
            case FieldKind::Enum:
                return enumValue(t, t.getEnum(p));
            case FieldKind::ObjectRef:
                return objectRef(static_cast<const Object*>(static_cast<const RefBase*>(p)->target()));
            case FieldKind::ComponentRef:
                return componentRef(static_cast<const Component*>(static_cast<const RefBase*>(p)->target()));
            case FieldKind::TemplateRef: {
                const auto* ref = static_cast<const TemplateRef*>(p);
                if (ref->name.empty()) {
                    // An empty name alone is an unset reference and is written as none without a
                    // word. The note is for a reference that does hold a template, since that is
                    // lost in the file.
                    if (ref->tpl) note("a template made in code has no name to write; written as none");
                    return {};
                }
                return JsonOut::of("template:" + ref->name);
            }
            case FieldKind::AssetRef: {
                const std::string& path = *t.assetPath(const_cast<void*>(p));
                if (path.empty()) {
                    if (t.hasAsset(p)) note("an asset made in code has no path to write; written as none");
                    return {};
                }
                if (!safeAssetPath(path)) {
                    note("asset path " + inQuotes(path) + " leaves the asset folder; written as none");
                    return {};
                }
                return JsonOut::of("asset:" + path);
            }
            case FieldKind::List: {
                JsonOut j = JsonOut::array();
                const std::size_t n = t.size(p), had = start ? t.size(start) : 0;
                // A file's items fill the list the component made, then new ones start fresh.
                for (std::size_t i = 0; i < n; ++i) {
                    // If the component starts with two records and now has three, items 0 and 1
                    // are compared with those two and item 2 with the default element. Comparing
                    // an item with the wrong start would leave out fields that loading then fills
                    // differently. The items themselves are all written, since their position
                    // counts.
                    const void* from = i < had ? t.at(const_cast<void*>(start), i) : t.defaultElement();
                    j.push(value(*t.element, t.at(const_cast<void*>(p), i), from));
                }
                return j;
            }
            case FieldKind::Array: {
                JsonOut j = JsonOut::array();
                for (std::size_t i = 0; i < t.count; ++i) {
                    j.push(value(*t.element, t.at(const_cast<void*>(p), i),
                                 start ? t.at(const_cast<void*>(start), i) : nullptr));
                }
                return j;
            }
            case FieldKind::Map: {
                std::map<std::string, const void*> before;
                if (start) t.forEach(start, [&](const std::string& k, const void* v) { before[k] = v; });
                JsonOut j = JsonOut::object();
                std::size_t kept = 0;
                t.forEach(p, [&](const std::string& key, const void* v) {
                    const auto it = before.find(key);
                    // Counts the starting entries that are still there. With a start of {a, b} and
                    // a present {b, c}, kept is 1 of 2, so the loss of a is noted: loading would
                    // bring it back.
                    kept += it != before.end();
                    j.set(key, value(*t.element, v, it != before.end() ? it->second : t.defaultElement()));
                });
                if (kept < before.size())
                    note("entries the component starts with were taken out, which a file cannot say");
                return j;
            }
            case FieldKind::Record:
                return record(t, p, start);
            case FieldKind::Value:
                return argument(*static_cast<const Value*>(p));
        }
        return {};
    }

    JsonOut record(const FieldType& t, const void* p, const void* start) {
        // A record nested in a record comes back here through value(), so the start passed along
        // is the matching part of the outer start. A null start means there is nothing to compare
        // with, and all its fields are written.
        const TypeInfo* type = t.recordType();
        if (!type) {
            note("record type nobody registered (" + demangle(t.cpp.name()) + "); written empty");
            return JsonOut::object();
        }
        const std::string at = where_;
        // A record written as a list is told apart by position alone, so no field may be left out,
        // even one equal to its start; a gap would shift the later values.
        if (type->asList) {
            JsonOut j = JsonOut::array();
            for (const Field& f : type->fields)
                j.push(value(*f.type, f.in(p), start ? f.in(start) : nullptr));
            return j;
        }
        JsonOut j = JsonOut::object();
        std::set<std::string_view> seen;
        for (const Field& f : type->fields) {
            if (!seen.insert(f.name).second) continue;
            const void* from = start ? f.in(start) : nullptr;
            if (!f.required && from && sameValue(*f.type, f.in(p), from)) continue;
            where_ = at + "." + f.name;
            j.set(f.name, value(*f.type, f.in(p), from));
        }
        // Put back so that a note made after this record, for the next list item for example, does
        // not carry the name of this record's last field.
        where_ = at;
        return j;
    }

    JsonOut layerMask(std::uint32_t bits) {
        // A few layers by name read better than their bits; many (or all) are clearer as a number.
        int count = 0;
        // Each turn clears the lowest set bit, so binary 10100 goes to 10000 and then 0, giving a
        // count of 2. Widening the unsigned bits to 64 keeps a full mask at 4294967295 instead of
        // -1.
        for (std::uint32_t b = bits; b; b &= b - 1) ++count;
        if (count == 0 || count > 4) return JsonOut::of(static_cast<std::int64_t>(bits));
        JsonOut j = JsonOut::array();
        for (int i = 0; i < Layers::count; ++i) {
            if (!(bits & (1u << i))) continue;
            const std::string& name = Layers::name(i);
            int back = -1;
            const bool byName = !name.empty() && Layers::find(name, &back) && back == i;
            j.push(byName ? JsonOut::of(name) : JsonOut::of(i));
        }
        return j;
    }

    JsonOut enumValue(const FieldType& t, int v) {
        const EnumInfo* info = t.enumInfo();
        if (!info) return JsonOut::of(v);
        if (const std::string* name = info->nameOf(v)) return JsonOut::of(*name);
        // A file refuses a number that names no value; the scene must still load.
        const std::pair<std::string, int>& first = info->values.front();
        note(std::to_string(v) + " is not a value of " + info->name + "; written as " + first.first);
        return JsonOut::of(first.first);
    }

    JsonOut objectRef(const Object* target) {
        if (!target) return {};
        if (!written_.count(target)) {
            note("refers to " + target->path() + ", which is not in the scene; written as none");
            return {};
        }
        // In the first walk this insert is what earns the target its id, and the "#" returned has
        // nothing after it. In the second walk idOf() finds the id, because the same references
        // were met before.
        referenced_.insert(target);
        return JsonOut::of("#" + idOf(target));
    }

    JsonOut componentRef(const Component* target) {
        if (!target) return {};
        const Object* o = target->owner();
        if (!written_.count(o) || !buildable(*target)) {
            note("refers to " + target->type().name + " on " + o->path() + ", which is not in the scene; " +
                 "written as none");
            return {};
        }
        // "#id/Type" is the first component of the object that is a Type.
        for (const Component* c : o->components()) {
            // Components a file would not build are skipped, as the loader will not see them when
            // it counts. isA also accepts derived types: if a component of a derived type stands
            // before the target, the reference would land on that one, so the change is noted.
            if (!buildable(*c) || !c->type().isA(target->type())) continue;
            if (c != target)
                note("refers to a " + target->type().name + " of " + o->path() +
                     " after the first, which a file cannot name; written as the first");
            break;
        }
        // The owner is what gets the id; the component is then found on it by type.
        referenced_.insert(o);
        return JsonOut::of("#" + idOf(o) + "/" + target->type().name);
    }

    JsonOut argument(const Value& v) {
        switch (v.kind) {
            case Value::Kind::None:
                return {};
            case Value::Kind::Bool:
                return JsonOut::of(v.b);
            case Value::Kind::Int:
                return JsonOut::of(v.i);
            case Value::Kind::Float:
                // An argument has no field type to tell a reader what kind of number it is, so a
                // Float asks for the form with a point, which fields do not need.
                return number(v.f, true);
            case Value::Kind::String:
                // A leading '#' would read as a reference: "##x" is the text "#x".
                return JsonOut::of(v.s.starts_with('#') ? "#" + v.s : v.s);
            case Value::Kind::Object: {
                const Object* o = v.object();
                // Kind says that a reference was set, so a null here means the target has gone
                // since. objectRef() would write none silently, hence the note first.
                if (!o) note("refers to an object that is gone; written as none");
                return objectRef(o);
            }
            case Value::Kind::Component: {
                const Component* c = v.component();
                if (!c) note("refers to a component that is gone; written as none");
                return componentRef(c);
            }
            case Value::Kind::Data:
                note("an event record cannot be written; written as none");
                return {};
        }
        return {};
    }

    std::vector<const Object*> roots_;
    // Its order decides who gets the plain id when names clash: the earlier object does.
    std::vector<const Object*> order_;  // every object written, parents before children
    std::unordered_set<const Object*> written_;
    std::unordered_set<const Object*> referenced_;
    std::unordered_map<const Object*, std::string> ids_;
    std::map<const TypeInfo*, std::unique_ptr<Component>> fresh_;
    std::vector<std::string> notes_;
    // The place that note() puts before its text: an object's path, then the component, then the
    // field, joined by dots inside records. Code that goes deeper sets it and restores it.
    std::string where_;
    bool naming_ = false;
};

std::string lowered(std::string s) {
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes above 127 can be as plain char.
    for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

bool inside(const fs::path& file, const fs::path& folder) {
    const std::string f = file.string(), d = folder.string();
    // The slash test keeps a sibling with the same beginning out: "/game/assets2/a" starts with
    // "/game/assets", but the next character is "2". Both paths must already be in canonical form,
    // since this compares text. An empty folder contains nothing.
    return !d.empty() && f.size() > d.size() && f.compare(0, d.size(), d) == 0 && f[d.size()] == '/';
}

// Writes and flushes to disk, then renames over the target: a crash leaves the old file or the new.
bool replaceFile(const fs::path& file, const std::string& text, std::string* error) {
    // The temporary file sits in the target's own folder, so the rename stays within one file
    // system, where it replaces the old file in one step. A leftover from an interrupted save is
    // emptied on opening.
    const fs::path temp = file.string() + ".writing";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        *error = "cannot write " + file.string() + ": " + std::strerror(errno);
        return false;
    }
    std::size_t done = 0;
    // write() may take fewer bytes than asked, so the loop goes on from where it stopped: of 10000
    // bytes with 4096 taken, the next call offers the remaining 5904. A call broken off by a
    // signal is simply repeated.
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            *error = "cannot write " + file.string() + ": " + std::strerror(errno);
            ::close(fd);
            ::unlink(temp.c_str());
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        *error = "cannot write " + file.string() + ": " + std::strerror(errno);
        ::unlink(temp.c_str());
        return false;
    }
    if (::rename(temp.c_str(), file.c_str()) != 0) {
        *error = "cannot write " + file.string() + ": " + std::strerror(errno);
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace

SceneText writeObjects(const std::vector<const Object*>& roots) {
    return Writer(roots).run();
}

SceneText writeScene(const Engine& engine) {
    std::vector<const Object*> roots;
    for (const Object* o : engine.roots()) {
        // Roots with the scene handle -1 stay out along with their children, so references from
        // the scene to them are written as none with a note.
        if (o->sceneHandle() != -1 && !o->destroying()) roots.push_back(o);
    }
    return writeObjects(roots);
}

std::string editedScenePath(const Engine& engine, const std::string& sceneName) {
    // For "level1" this ends in "scenes/level1.edited.json", a name that writeSceneFile() will
    // overwrite without being given leave.
    return (fs::path(engine.assets().file("scenes")) / (sceneName + ".edited.json")).string();
}

bool writeSceneFile(const Engine& engine, const std::string& file, const SceneFileOptions& options,
                    std::vector<std::string>* notes, std::string* error) {
    std::string why;
    // From here on error can be written through without a null check, here and in replaceFile().
    if (!error) error = &why;
    if (file.empty()) {
        *error = "no file named";
        return false;
    }
    std::error_code ec;
    // Resolves links and ".." as far as the path exists, so the file need not be there yet and a
    // roundabout path into the asset folder is still recognised by inside().
    const fs::path target = fs::weakly_canonical(fs::absolute(file, ec), ec);
    const std::string& root = engine.assets().root();
    const fs::path assets = root.empty() ? fs::path() : fs::weakly_canonical(fs::absolute(root, ec), ec);
    const bool edited = lowered(target.filename().string()).ends_with(".edited.json");
    // Refuses only when all four hold: no leave given, not an edited copy, within the asset
    // folder, and already there. A new file among the assets is therefore allowed. With no asset
    // root, inside() is false and this check does not apply.
    if (!options.overwriteAssets && !edited && inside(target, assets) && fs::exists(target, ec)) {
        *error = file + " is one of the game's own files; write an edited copy beside it (" +
                 target.stem().string() + ".edited.json) or say that it may be overwritten";
        return false;
    }
    if (fs::is_directory(target, ec)) {
        *error = file + " is a folder";
        return false;
    }
    SceneText scene = writeScene(engine);
    // Handed over before the file is written, so the caller has the notes even when saving fails.
    if (notes) *notes = scene.notes;
    return replaceFile(target, scene.text, error);
}

}  // namespace cb
