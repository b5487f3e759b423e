#pragma once
// A component's registered fields as the inspector shows and changes them, through the registry's
// field tables, the ones scene files are read with: each value as one line of text, and a value typed
// in a scene file's syntax taken back through the scene files' own converters (JsonFields.h), so the
// inspector accepts and refuses what a scene file would. Where a file names an object by id, the
// inspector names it by path ("/UICanvas/PlayButton").
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Engine.h"

namespace cb {

// One value somewhere inside a component: a field, an item of a list, an entry of a map, a field of
// a record.
struct FieldSlot {
    std::string label;  // the field's name, "[2]" for an item, the key of a map entry
    const FieldType* type = nullptr;
    void* at = nullptr;
};

// Every registered field of the component in table order (a name given twice: its first, as files
// read it).
std::vector<FieldSlot> fieldsOf(Component& component);
// What a list or fixed array holds, a map's entries, a record's fields; nothing for other kinds.
std::vector<FieldSlot> membersOf(const FieldSlot& slot);

// Whether two values of the type are the same (references: the same target; floats: ==).
bool sameValue(const FieldType& type, const void* a, const void* b);

// The value in one line: 2.5, true, text (strings bare), [1, 2, 3], Escape, Done, ["Default", "UI"],
// /UICanvas/PlayButton, none, template:Crate, asset:sounds/click.wav; lists and records in full.
std::string fieldText(const FieldType& type, const void* value);

// Sets a value from text, or leaves it as it was and says why. Numbers, booleans, vectors, colours,
// layer masks, keys, enums, templates and assets as a scene file writes them (JSON, where a bare word
// counts as a string: Escape, #ff0000, template:Crate, none); strings as typed; object and component
// references as a path or none; binding arguments as a scalar, a path, or "PATH (Type)" for a
// component. Templates and assets are found and loaded through the engine, as its scenes' are. Lists,
// arrays, maps and records change through their members (and resizeList).
bool setFieldText(Engine& engine, const FieldType& type, void* value, std::string_view text,
                  std::string* error);

// A list's new length; new items start as a file's new items do. False for other kinds.
bool resizeList(const FieldSlot& slot, std::size_t length);

}  // namespace cb
