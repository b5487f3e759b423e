/*
 * Makes and reads values that refer to an object or a component, and words any value for messages.
 * The reference yields only a common base, so kind decides the cast; a value whose reference has
 * no target keeps its kind and reads as null.
 */
#include "platform/engine/Value.h"

#include "platform/engine/Engine.h"

namespace cb {

Value Value::of(const Object* o) {
    Value x;
    x.kind = Kind::Object;
    x.ref.assign(o);
    return x;
}

Value Value::of(const Component* c) {
    Value x;
    x.kind = Kind::Component;
    x.ref.assign(c);
    return x;
}

Object* Value::object() const {
    Handled* h = ref.target();
    if (!h) return nullptr;
    if (kind == Kind::Object) return static_cast<Object*>(h);
    if (kind == Kind::Component) return static_cast<Component*>(h)->owner();
    return nullptr;
}

Component* Value::component() const {
    return kind == Kind::Component ? static_cast<Component*>(ref.target()) : nullptr;
}

std::string Value::describe() const {
    switch (kind) {
        case Kind::None:
            return "(none)";
        case Kind::Bool:
            return b ? "true" : "false";
        case Kind::Int:
            return std::to_string(i);
        case Kind::Float:
            // Prints six decimals: 1.5 reads 1.500000.
            return std::to_string(f);
        case Kind::String:
            return "\"" + s + "\"";
        case Kind::Object: {
            // A reference without a target reads "none", which tells it from no argument at all,
            // "(none)".
            Object* o = object();
            return o ? "object " + o->path() : "none";
        }
        case Kind::Component: {
            Component* c = component();
            return c ? c->type().name + " on " + c->object().path() : "none";
        }
        case Kind::Data:
            return "event record";
    }
    return "?";
}

}  // namespace cb
