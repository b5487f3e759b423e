/*
 * Checks the type registry as its users meet it: a field found by name gives its kind, a readable
 * description and an address inside a live component, and an operation found by name is chosen by
 * its argument and then called. The fixture registers its types before each test, so within one
 * process the same type goes in under the same name repeatedly and must be accepted. Tests then
 * reach a type through registry() or through a component's own type().
 */
#include <gtest/gtest.h>

#include "FixtureTypes.h"
#include "platform/engine/Engine.h"

using namespace cb;

namespace {
// Adds no field of its own, so a lookup of "speed" or "parts" on it succeeds only by going on to
// the base named in describe.
struct Derived : FixtureProbe {
    static void describe(Type<Derived>& t) { t.base<FixtureProbe>(); }
};

// Operations by name: two forms of one name, told apart by their argument, and a one-argument form
// called without one.
struct Overloads : Component {
    // Names the form that ran last and its argument, the one trace a call by name leaves for the
    // tests.
    std::string last;
    void Go() { last = "Go()"; }
    void Go(bool x) { last = x ? "Go(true)" : "Go(false)"; }
    void Only(int x) { last = "Only " + std::to_string(x); }
    static void describe(Type<Overloads>& t) {
        // Go has two forms, so its address alone is ambiguous and the cast picks one. Only has a
        // single form and needs no cast.
        t.op("Go", static_cast<void (Overloads::*)()>(&Overloads::Go))
            .op("Go", static_cast<void (Overloads::*)(bool)>(&Overloads::Go))
            .op("Only", &Overloads::Only);
    }
};

class Registered : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::setEcho(false);
        registerFixtureProbe();
        registry().add<Derived>("Derived");
        registry().add<Overloads>("Overloads");
    }
    Engine engine;
};
}  // namespace

TEST_F(Registered, FieldsCarryTheirKinds) {
    const TypeInfo* t = registry().find("FixtureProbe");
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->isComponent);
    struct Case {
        const char* field;
        FieldKind kind;
        const char* described;
    };
    // The kind tells only the outermost layer: counts, parts, paths and friends are all List, and
    // just the description shows what they hold.
    const Case cases[] = {
        {"flag", FieldKind::Bool, "bool"},
        {"count", FieldKind::Int, "int"},
        {"speed", FieldKind::Float, "float"},
        {"precise", FieldKind::Double, "double"},
        {"label", FieldKind::String, "string"},
        {"offset", FieldKind::Vec3, "vector"},
        {"tint", FieldKind::Color, "colour"},
        {"mask", FieldKind::LayerMask, "layer mask"},
        {"key", FieldKind::Key, "key"},
        {"mode", FieldKind::Enum, "FixtureMode"},
        {"target", FieldKind::ObjectRef, "object reference"},
        {"peer", FieldKind::ComponentRef, "reference to FixtureProbe"},
        {"spawn", FieldKind::TemplateRef, "template reference"},
        {"sound", FieldKind::AssetRef, "asset reference"},
        {"counts", FieldKind::List, "list of int"},
        {"slots", FieldKind::Array, "array of 3 float"},
        {"part", FieldKind::Record, "FixturePart"},
        {"parts", FieldKind::List, "list of FixturePart"},
        {"paths", FieldKind::List, "list of list of vector"},
        {"friends", FieldKind::List, "list of object reference"},
        {"arg", FieldKind::Value, "value"},
    };
    for (const Case& c : cases) {
        const Field* f = t->findField(c.field);
        // Stops the test here, since the next lines go through the pointer.
        ASSERT_NE(f, nullptr) << c.field;
        EXPECT_EQ(f->type->kind, c.kind) << c.field;
        EXPECT_EQ(f->type->describe(), c.described) << c.field;
    }
    // Compared by address: the element must lead to the very TypeInfo the registry hands out.
    EXPECT_EQ(t->findField("parts")->type->element->recordType(), registry().find("FixturePart"));
    EXPECT_EQ(t->findField("mode")->type->enumInfo()->values.size(), 4u);
}

// Writes through untyped addresses and reads back through the typed members, so a wrong offset
// shows up as a wrong value.
TEST_F(Registered, FieldsAreReachedThroughTheirAddresses) {
    Object* o = engine.createObject("o");
    auto* e = o->addComponent<Derived>();
    const TypeInfo& t = e->type();
    EXPECT_EQ(t.name, "Derived");
    EXPECT_TRUE(t.isA(*registry().find("FixtureProbe")));
    // The cast to Component* comes before the type is lost, because in() counts from the
    // component's address and a void* keeps no way to adjust it.
    void* self = static_cast<Component*>(e);
    *static_cast<float*>(t.findField("speed")->in(self)) = 2.5f;
    const FieldType& list = *t.findField("parts")->type;
    void* parts = t.findField("parts")->in(self);
    // Elements must exist before at() can give their addresses; index 1 is valid only after this.
    list.resize(parts, 2);
    const TypeInfo* part = list.element->recordType();
    *static_cast<std::int32_t*>(part->findField("hp")->in(list.at(parts, 1))) = 4;
    static_cast<RefBase*>(part->findField("owner")->in(list.at(parts, 0)))->assign(o);
    const FieldType& mode = *t.findField("mode")->type;
    mode.setEnum(t.findField("mode")->in(self), 2);
    EXPECT_EQ(e->speed, 2.5f);
    ASSERT_EQ(e->parts.size(), 2u);
    EXPECT_EQ(e->parts[1].hp, 4);
    EXPECT_EQ(e->parts[0].owner.get(), o);
    EXPECT_EQ(e->mode, FixtureMode::Done);
}

TEST_F(Registered, OverloadsAreChosenByArgument) {
    Object* o = engine.createObject("o");
    auto* e = o->addComponent<Overloads>();
    const TypeInfo& t = e->type();
    struct Case {
        const char* op;
        Value arg;
        const char* expect;
    };
    const Case cases[] = {
        {"Go", Value(), "Go()"},
        {"Go", Value::of(true), "Go(true)"},
        {"Only", Value::of(5), "Only 5"},
        {"Only", Value(), "Only 0"},  // the one form there is, with a default argument
    };
    for (const Case& c : cases) {
        // The last argument says whether a value was given, which is what separates Go() from
        // Go(bool).
        const Op* op = pickOp(t, findName(c.op), !c.arg.isNone());
        ASSERT_NE(op, nullptr) << c.op;
        EXPECT_TRUE(callOp(e, *op, c.arg));
        EXPECT_EQ(e->last, c.expect);
    }
    std::string error;
    // A string is not converted to an int: the call reports false and puts the reason in error.
    EXPECT_FALSE(callOp(e, *t.findOp("Only", 1), Value::of("five"), &error));
    EXPECT_EQ(error, "argument \"five\" is not an int");
}

TEST_F(Registered, ClashingRegistrationsAreErrors) {
    struct Twice : Component {
        void A(int) {}
        void B(float) {}
    };
    TypeInfo& t = registry().add<Twice>("Twice");
    // Wrapping the TypeInfo by hand lets the test add operations one at a time and expect only the
    // second to throw.
    Type<Twice> b(t);
    b.op("A", &Twice::A);
    EXPECT_THROW(b.op("A", &Twice::B), std::logic_error) << "same name and arity, other argument";
    struct Other : Component {};
    EXPECT_THROW(registry().add<Other>("Twice"), std::logic_error);
}
