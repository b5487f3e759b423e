/*
 * Turns names and values into the text that nodes log, join and show. A warning is put together
 * from the node's title, the path of the parent given through SetParent, and the complaint, then
 * goes to GraphLog. Values that hold nothing readable become empty text rather than an error.
 */
#include "platform/visualscript/Node.h"

#include <charconv>

#include "platform/engine/Component.h"
#include "platform/engine/Registry.h"
#include "platform/visualscript/GraphLog.h"

namespace cb::nodes {

void Node::SetParent(Object* parent) {
    parent_ = parent;
}

void Node::warn(std::string_view title, std::string_view what) const {
    std::string line(title);
    // Without a living parent the place is left out: "Teleport: the destination is empty".
    if (Object* p = parent_.get()) line += " (graph on " + p->path() + ")";
    line += ": ";
    line += what;
    GraphLog::warning(line);
}

std::string textOf(const Value& value, bool cleanNames) {
    switch (value.kind) {
        case Value::Kind::None:
        case Value::Kind::Data:
            return "";
        case Value::Kind::Bool:
            return value.b ? "True" : "False";
        case Value::Kind::Int:
            return std::to_string(value.i);
        case Value::Kind::Float: {
            char buf[32];
            // Writes the shortest digits that read back as the same number, so 0.5 gives "0.5". No
            // terminating zero is written, hence the string ends at r.ptr.
            auto r = std::to_chars(buf, buf + sizeof buf, value.f);
            return std::string(buf, r.ptr);
        }
        case Value::Kind::String:
            return value.s;
        case Value::Kind::Object: {
            Object* o = value.object();
            if (!o) return "";
            return cleanNames ? o->name() : o->name() + " (Object)";
        }
        case Value::Kind::Component: {
            Component* c = value.component();
            if (!c) return "";
            return cleanNames ? c->object().name() : c->object().name() + " (" + c->type().name + ")";
        }
    }
    return "";
}

std::string nameOf(const Object* object) {
    return object ? object->path() : "nothing";
}

}  // namespace cb::nodes
