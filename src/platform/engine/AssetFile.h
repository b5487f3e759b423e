#pragma once
// Asset files (materials, animation clips, animator controllers, ...) read through the field tables of
// the type registry, the way scene files are. A file is one object whose keys are the fields of the
// asset's registered record, written as in scene files, except that asset paths are bare
// ("textures/brick.png") and there are no objects to refer to. A new kind of asset file is a
// describe(), not a parser:
//
//   void DoorClip::describe(cb::Type<DoorClip>& t) {
//       t.required("open", &DoorClip::open).field("speed", &DoorClip::speed);
//   }
//   void DoorClip::onRead(cb::RecordRead& r) {  // what no single field can say
//       if (speed <= 0) r.fail("speed", "must be more than 0");
//   }
//
// Unknown keys, wrong JSON types, values out of range, missing required fields and whatever a record's
// onRead refuses refuse the whole file with one message, "/layers/0/default: no state B"; nothing is
// handed out half-read.
#include <memory>
#include <string>

#include "platform/engine/Registry.h"

namespace cb {

// The record's fields as the text of an asset file, through the same field table, in the table's
// order: reading the text back with readAssetFields gives the same values (floats exactly). Object and
// component references and assets made in code have no form in a file and come out as null. What
// settings and replay files are written with; a writer for a new kind is a describe(), as its reader.
struct AssetWriteOptions {
    // Fields at the value a fresh record gives them are left out (a reader leaves them so too): the
    // record's own against `defaults`, those of records in lists and maps against a fresh element.
    const void* defaults = nullptr;
    // Records in lists one to a line.
    bool recordsOneLine = false;
};
std::string writeAssetFields(const TypeInfo& type, const void* record, const AssetWriteOptions& options = {});

template <class T>
std::string writeAssetFile(const T& record, AssetWriteOptions options = {}) {
    const TypeInfo* type = registry().find<T>();
    if (!type) return {};
    return writeAssetFields(*type, static_cast<const void*>(&record), options);
}

// The same, leaving out what a fresh T has.
template <class T>
std::string writeAssetFileLean(const T& record, bool recordsOneLine = false) {
    static const T fresh{};
    AssetWriteOptions options;
    options.defaults = &fresh;
    options.recordsOneLine = recordsOneLine;
    return writeAssetFile(record, options);
}

// Reads `text` into `out`, a fresh record of `type`. False with `error` = "/json/path: what is wrong"
// (or "not a JSON object: line L, column C: what") when it cannot; `out` is then not to be used.
// Asset paths in the file load into `assets` (kept as paths alone without it).
bool readAssetFields(std::string text, const TypeInfo& type, void* out, std::string* error,
                     Assets* assets = nullptr);

// A fresh T read from `text` through T's registered field table; null with `error` set when the text
// cannot be read.
template <class T>
std::shared_ptr<T> readAssetFile(std::string text, std::string* error, Assets* assets = nullptr) {
    std::string why;
    auto asset = std::make_shared<T>();
    const TypeInfo* type = registry().find<T>();
    if (!type)
        why = "no field table registered for this kind of asset";
    else if (readAssetFields(std::move(text), *type, static_cast<void*>(asset.get()), &why, assets))
        return asset;
    if (error) *error = why;
    return nullptr;
}

}  // namespace cb
