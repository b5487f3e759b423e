#pragma once
// The one optional argument of an operation called by name (scheduled call, message, button binding,
// scenario step).
#include <string>
#include <typeindex>
#include <typeinfo>

#include "platform/engine/Ref.h"

namespace cb {

class Object;
class Component;

struct Value {
    enum class Kind { None, Bool, Int, Float, String, Object, Component, Data };
    Kind kind = Kind::None;
    bool b = false;
    int i = 0;
    float f = 0;
    std::string s;
    RefBase ref;
    // Data: a pointer to a record that lives for the duration of the call (collision reports and the like).
    const void* data = nullptr;
    std::type_index dataType = typeid(void);

    Value() = default;
    static Value of(bool v) {
        Value x;
        x.kind = Kind::Bool;
        x.b = v;
        return x;
    }
    static Value of(int v) {
        Value x;
        x.kind = Kind::Int;
        x.i = v;
        return x;
    }
    static Value of(float v) {
        Value x;
        x.kind = Kind::Float;
        x.f = v;
        return x;
    }
    static Value of(std::string v) {
        Value x;
        x.kind = Kind::String;
        x.s = std::move(v);
        return x;
    }
    static Value of(const char* v) { return of(std::string(v)); }
    static Value of(const Object* o);
    static Value of(const Component* c);
    template <class D>
    static Value ofData(const D& d) {
        Value x;
        x.kind = Kind::Data;
        x.data = &d;
        x.dataType = typeid(D);
        return x;
    }

    bool isNone() const { return kind == Kind::None; }
    Object* object() const;        // Object, or the object of a Component
    Component* component() const;  // Component only
    std::string describe() const;  // for messages
};

}  // namespace cb
