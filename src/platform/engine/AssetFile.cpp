/*
 * Fills one registered record from JSON text. readAssetFields parses the text and passes the root
 * to AssetReader, whose record, field and array call one another down the nested values and write
 * straight into the caller's memory. A JsonFault thrown at any depth ends the read and becomes the
 * error text in one place. Values read before the fault stay written; nothing is rolled back.
 */
#include "platform/engine/AssetFile.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "platform/engine/JsonDoc.h"
#include "platform/engine/JsonFields.h"

namespace cb {

namespace {

[[noreturn]] void noObjects(const JsonPath& at) {
    failAt(at, "an asset file has no objects to refer to");
}

// Writes the values of one file straight into the record it makes; unlike a scene there is nothing to
// build more than once, and no reference to resolve once everything is known.
class AssetReader {
  public:
    explicit AssetReader(Assets* assets) : assets_(assets) {}

    void record(const JsonValue& j, const TypeInfo& type, void* dst, const JsonPath& at, bool root) {
        // Views, not copies: they point into the parsed document or the field table, which must
        // both outlive this call. The names serve the required check below and then onRead.
        std::vector<std::string_view> given;
        if (type.asList) {
            // Position stands for the name here, so the count must match exactly and `required`
            // plays no part: three fields take a list of three.
            if (!j.isArray() || j.size() != type.fields.size()) expectedAt(at, listForm(type), j);
            for (std::size_t i = 0; i < j.size(); ++i) {
                const Field& f = type.fields[i];
                field(j[i], *f.type, f.in(dst), at / i);
                given.push_back(f.name);
            }
        } else {
            if (!j.isObject()) expectedAt(at, root ? "an object" : type.name + " object", j);
            for (std::size_t m = 0; m < j.size(); ++m) {
                const std::string_view key = j.key(m);
                const Field* f = type.findField(key);
                if (!f)
                    failAt(at / key,
                           "unknown key " + inQuotes(key) + " (" + type.name + " has " + keys(type) + ")");
                field(j.value(m), *f->type, f->in(dst), at / key);
                given.push_back(key);
            }
            // Only the presence of the key counts. A field that is absent and not required keeps
            // what the record held before.
            for (const Field& f : type.fields) {
                if (f.required && std::find(given.begin(), given.end(), f.name) == given.end())
                    failAt(at / f.name, "missing");
            }
        }
        // Runs once every field is in place, and before onRead. Nested records have been through
        // both hooks by now, because field() reads them first.
        if (type.validate) {
            std::string why;
            if (!type.validate(dst, &why)) failAt(at, why);
        }
        if (type.onRead) {
            RecordRead read(std::move(given));
            type.onRead(dst, read);
            if (read.failed()) {
                // onRead gives a place relative to its record: "speed" failing at "/layers/0" is
                // reported as "/layers/0/speed".
                const std::string here = at.str();
                throw JsonFault{read.where().empty() ? here : here + "/" + read.where(), read.what()};
            }
        }
    }

  private:
    Assets* assets_;

    static std::string keys(const TypeInfo& type) {
        std::string s;
        for (const Field& f : type.fields) s += (s.empty() ? "" : ", ") + f.name;
        return s.empty() ? "no keys" : s;
    }

    void field(const JsonValue& j, const FieldType& t, void* dst, const JsonPath& at) {
        if (readPlainField(j, t, dst, at)) return;
        switch (t.kind) {
            case FieldKind::ObjectRef:
            case FieldKind::ComponentRef:
                // Null is the one value a reference can have here, and it clears the reference.
                if (!j.isNull()) noObjects(at);
                static_cast<RefBase*>(dst)->reset();
                break;
            case FieldKind::TemplateRef: {
                auto* ref = static_cast<TemplateRef*>(dst);
                ref->name.clear();
                ref->tpl = readTemplateRef(j, at, nullptr, &ref->name);
                break;
            }
            case FieldKind::AssetRef: {
                // Both start empty and both are handed on, even when the read yields only a path,
                // so the field's old asset is not simply left beside a new path.
                std::string path;
                std::shared_ptr<Asset> asset;
                readAssetRef(j, t, at, AssetPaths::Bare, assets_, &path, &asset);
                *t.assetPath(dst) = std::move(path);
                t.setAsset(dst, std::move(asset));
                break;
            }
            case FieldKind::List:
                if (!j.isArray()) expectedAt(at, t.describe(), j);
                // Sized before the loop because each element is read in place, at the address t.at
                // gives.
                t.resize(dst, j.size());
                for (std::size_t i = 0; i < j.size(); ++i) field(j[i], *t.element, t.at(dst, i), at / i);
                break;
            case FieldKind::Array:
                array(j, t, dst, at);
                break;
            case FieldKind::Map:
                // Entries the file does not name keep what the record made.
                if (!j.isObject()) expectedAt(at, t.describe() + " (an object of name: value)", j);
                for (std::size_t m = 0; m < j.size(); ++m)
                    field(j.value(m), *t.element, t.entry(dst, j.key(m)), at / j.key(m));
                break;
            case FieldKind::Record: {
                const TypeInfo* type = t.recordType();
                if (!type) failAt(at, "record type nobody registered (" + demangle(t.cpp.name()) + ")");
                record(j, *type, dst, at, false);
                break;
            }
            case FieldKind::Value: {
                bool reference = false;
                Value v = readValue(j, at, &reference);
                if (reference) noObjects(at);
                *static_cast<Value*>(dst) = std::move(v);
                break;
            }
            default:  // the plain kinds, read above
                break;
        }
    }

    void array(const JsonValue& j, const FieldType& t, void* dst, const JsonPath& at) {
        // Both forms of an array pass this check before t.at is asked for an address: with a count
        // of 4, index 3 is the last one taken.
        auto put = [&](std::size_t index, const JsonValue& v, const JsonPath& here) {
            if (index >= t.count)
                failAt(here, "index " + std::to_string(index) + " out of range (" + t.describe() + ")");
            field(v, *t.element, t.at(dst, index), here);
        };
        if (j.isArray()) {
            // A list shorter than the array is accepted and leaves the remaining elements as they
            // were.
            for (std::size_t i = 0; i < j.size(); ++i) put(i, j[i], at / i);
        } else if (j.isObject()) {
            for (std::size_t m = 0; m < j.size(); ++m) {
                const std::string_view k = j.key(m);
                std::size_t index = 0;
                const auto r = std::from_chars(k.data(), k.data() + k.size(), index);
                // from_chars stops at the first character it cannot use, so "2x" gives 2 with the
                // pointer short of the end, and only the last test refuses it. A minus sign, or a
                // number too large for size_t, fails through r.ec.
                if (k.empty() || r.ec != std::errc() || r.ptr != k.data() + k.size())
                    failAt(at / k, "expected an index");
                put(index, j.value(m), at / k);
            }
        } else {
            expectedAt(at, t.describe() + " (a list, or an object of index: value)", j);
        }
    }
};

}  // namespace

bool readAssetFields(std::string text, const TypeInfo& type, void* out, std::string* error, Assets* assets) {
    JsonDoc doc;
    std::string why;
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
        *error = "not a JSON object: empty file";
        return false;
    }
    if (!doc.parse(std::move(text), &why)) {
        *error = "not a JSON object: " + why;
        return false;
    }
    // Only JsonFault is turned into a message; other exceptions, such as bad_alloc, pass on to the
    // caller.
    try {
        AssetReader(assets).record(doc.root(), type, out, JsonPath(), true);
    } catch (const JsonFault& f) {
        *error = f.message();
        return false;
    }
    return true;
}

}  // namespace cb
