/*
 * Turns a record into JSON text by walking its field table. record goes through the fields, field
 * picks the JSON form by kind, and element sends the contents of lists, arrays and maps back to
 * one or the other, so nesting is plain recursion. A pointer to a fresh value travels down beside
 * the source pointer: where it is null everything is written, otherwise record fields that match
 * it are left out unless they are required.
 */
#include "platform/engine/AssetFile.h"
#include "platform/engine/JsonOut.h"

namespace cb {

namespace {

class Writer {
  public:
    explicit Writer(const AssetWriteOptions& options) : options_(options) {}

    // `defaults`: the same field of a fresh record, or null to write everything.
    JsonOut record(const TypeInfo& type, const void* src, const void* defaults, bool inList) const {
        JsonOut out;
        if (type.asList) {
            out = JsonOut::array();
            // The null default makes each element come out in full. In list form a field is known
            // by its position, so leaving one out would shift the rest, and the reader refuses a
            // list of another length.
            for (const Field& f : type.fields) out.push(field(*f.type, f.in(src), nullptr));
        } else {
            out = JsonOut::object();
            for (const Field& f : type.fields) {
                const void* def = defaults ? f.in(defaults) : nullptr;
                // The value is written with the defaults passed on, then its text is compared with
                // the default's own text, made the same way. With a default of 1, a field holding
                // 1 gives equal texts and is skipped, while 2 is written. A nested record that
                // matches throughout gives the same text on both sides and is skipped too.
                JsonOut value = field(*f.type, f.in(src), def);
                // A required field is written whatever it holds: a reader wants to see it.
                if (def && !f.required && value.text() == field(*f.type, def, def).text()) continue;
                out.set(f.name, std::move(value));
            }
        }
        // `inList` is set by element(), so records in arrays and maps are put on one line as well;
        // a record held directly by a field is not marked.
        if (inList && options_.recordsOneLine) out.oneLine();
        return out;
    }

    JsonOut field(const FieldType& t, const void* src, const void* defaults) const {
        switch (t.kind) {
            case FieldKind::Bool:
                return JsonOut::of(*static_cast<const bool*>(src));
            case FieldKind::Int:
                return JsonOut::of(static_cast<std::int64_t>(*static_cast<const std::int32_t*>(src)));
            case FieldKind::Float:
                return JsonOut::ofFloat(*static_cast<const float*>(src));
            case FieldKind::Double:
                return JsonOut::ofDouble(*static_cast<const double*>(src));
            case FieldKind::String:
                return JsonOut::of(*static_cast<const std::string*>(src));
            case FieldKind::Vec3: {
                const Vec3& v = *static_cast<const Vec3*>(src);
                return JsonOut::array()
                    .push(JsonOut::ofFloat(v.x))
                    .push(JsonOut::ofFloat(v.y))
                    .push(JsonOut::ofFloat(v.z));
            }
            case FieldKind::Color: {
                const Color& c = *static_cast<const Color*>(src);
                return JsonOut::array()
                    .push(JsonOut::ofFloat(c.r))
                    .push(JsonOut::ofFloat(c.g))
                    .push(JsonOut::ofFloat(c.b))
                    .push(JsonOut::ofFloat(c.a));
            }
            case FieldKind::LayerMask:
                return JsonOut::of(static_cast<std::int64_t>(static_cast<const LayerMask*>(src)->bits));
            case FieldKind::Key:
                return JsonOut::of(keyName(*static_cast<const Key*>(src)));
            case FieldKind::Enum: {
                const int v = t.getEnum(src);
                const EnumInfo* info = t.enumInfo();
                // A value without a registered name, or an enum without a table, is written as the
                // plain number.
                if (const std::string* name = info ? info->nameOf(v) : nullptr) return JsonOut::of(*name);
                return JsonOut::of(v);
            }
            case FieldKind::ObjectRef:
            case FieldKind::ComponentRef:
                return {};
            case FieldKind::TemplateRef: {
                const auto* ref = static_cast<const TemplateRef*>(src);
                return ref->name.empty() ? JsonOut() : JsonOut::of("template:" + ref->name);
            }
            case FieldKind::AssetRef: {
                const std::string& path = *t.assetPath(const_cast<void*>(src));
                return path.empty() ? JsonOut() : JsonOut::of(path);
            }
            case FieldKind::List:
            case FieldKind::Array: {
                JsonOut list = JsonOut::array();
                const std::size_t n = t.size(src);
                // Here `defaults` is only a switch: elements are compared with one fresh element,
                // not with the element at the same index of the default list. Without a
                // defaultElement they are written in full.
                const void* fresh = defaults && t.defaultElement ? t.defaultElement() : nullptr;
                for (std::size_t i = 0; i < n; ++i)
                    list.push(element(*t.element, t.at(const_cast<void*>(src), i), fresh));
                return list;
            }
            case FieldKind::Map: {
                JsonOut map = JsonOut::object();
                const void* fresh = defaults && t.defaultElement ? t.defaultElement() : nullptr;
                t.forEach(src, [&](const std::string& key, const void* value) {
                    map.set(key, element(*t.element, value, fresh));
                });
                return map;
            }
            case FieldKind::Record: {
                const TypeInfo* type = t.recordType();
                return type ? record(*type, src, defaults, false) : JsonOut();
            }
            case FieldKind::Value: {
                const Value& v = *static_cast<const Value*>(src);
                switch (v.kind) {
                    case Value::Kind::Bool:
                        return JsonOut::of(v.b);
                    case Value::Kind::Int:
                        return JsonOut::of(v.i);
                    case Value::Kind::Float:
                        // With a point, or it would read back as a whole number.
                        return JsonOut::ofFloat(v.f, true);
                    case Value::Kind::String:
                        // A leading # is doubled so that the text is not taken for an object
                        // reference: "#ui" is written as "##ui".
                        return JsonOut::of(v.s.starts_with('#') ? "#" + v.s : v.s);
                    default:
                        return {};
                }
            }
        }
        return {};
    }

  private:
    JsonOut element(const FieldType& t, const void* src, const void* fresh) const {
        // Records go to record() directly, because the way through field() would pass false for
        // `inList`.
        if (t.kind == FieldKind::Record) {
            const TypeInfo* type = t.recordType();
            return type ? record(*type, src, fresh, true) : JsonOut();
        }
        return field(t, src, fresh);
    }

    // Held by reference, so the options must outlive the Writer; writeAssetFields uses both within
    // one expression.
    const AssetWriteOptions& options_;
};

}  // namespace

// `options.defaults`, when set, must point to a record of this same `type`, because the same field
// table is applied to both.
std::string writeAssetFields(const TypeInfo& type, const void* src, const AssetWriteOptions& options) {
    return Writer(options).record(type, src, options.defaults, false).text();
}

}  // namespace cb
