#include <gtest/gtest.h>

#include "platform/engine/Engine.h"

using namespace cb;

namespace {
enum class Mood { Calm = 0, Angry = 2 };

struct Stop {
    Ref<Object> place;
    float delay = 0;
    static void describe(Type<Stop>& t) { t.field("place", &Stop::place).field("delay", &Stop::delay); }
};

struct Everything : Component {
    bool b = false;
    std::int32_t i = 0;
    float f = 0;
    double d = 0;
    std::string s;
    Vec3 v;
    Color c;
    LayerMask mask;
    Key key = Key::None;
    Mood mood = Mood::Calm;
    Ref<Object> obj;
    Ref<Everything> comp;
    TemplateRef tpl;
    std::vector<float> list;
    std::array<std::int32_t, 3> fixed{};
    std::vector<Stop> stops;
    std::vector<std::vector<Ref<Object>>> nested;
    int calls = 0;
    std::string last;

    void Go() { ++calls, last = "Go()"; }
    void Go(bool x) { ++calls, last = x ? "Go(true)" : "Go(false)"; }
    void Only(int x) { ++calls, last = "Only " + std::to_string(x); }

    static void describe(Type<Everything>& t) {
        t.field("b", &Everything::b)
            .field("i", &Everything::i)
            .field("f", &Everything::f)
            .field("d", &Everything::d)
            .field("s", &Everything::s)
            .field("v", &Everything::v)
            .field("c", &Everything::c)
            .field("mask", &Everything::mask)
            .field("key", &Everything::key)
            .field("mood", &Everything::mood)
            .field("obj", &Everything::obj)
            .field("comp", &Everything::comp)
            .field("tpl", &Everything::tpl)
            .field("list", &Everything::list)
            .field("fixed", &Everything::fixed)
            .field("stops", &Everything::stops)
            .field("nested", &Everything::nested)
            .op("Go", static_cast<void (Everything::*)()>(&Everything::Go))
            .op("Go", static_cast<void (Everything::*)(bool)>(&Everything::Go))
            .op("Only", &Everything::Only);
    }
};
struct Derived : Everything {
    static void describe(Type<Derived>& t) { t.base<Everything>(); }
};

class Registered : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::setEcho(false);
        registry().add<Stop>("Stop");
        registry().addEnum<Mood>("Mood", {{"Calm", 0}, {"Angry", 2}});
        registry().add<Everything>("Everything");
        registry().add<Derived>("Derived");
    }
    Engine engine;
};
}  // namespace

TEST_F(Registered, FieldsCarryTheirKinds) {
    const TypeInfo* t = registry().find("Everything");
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->isComponent);
    struct Case {
        const char* field;
        FieldKind kind;
        const char* described;
    };
    const Case cases[] = {
        {"b", FieldKind::Bool, "bool"},
        {"i", FieldKind::Int, "int"},
        {"f", FieldKind::Float, "float"},
        {"d", FieldKind::Double, "double"},
        {"s", FieldKind::String, "string"},
        {"v", FieldKind::Vec3, "vector"},
        {"c", FieldKind::Color, "colour"},
        {"mask", FieldKind::LayerMask, "layer mask"},
        {"key", FieldKind::Key, "key"},
        {"mood", FieldKind::Enum, "Mood"},
        {"obj", FieldKind::ObjectRef, "object reference"},
        {"comp", FieldKind::ComponentRef, "reference to Everything"},
        {"tpl", FieldKind::TemplateRef, "template reference"},
        {"list", FieldKind::List, "list of float"},
        {"fixed", FieldKind::Array, "array of 3 int"},
        {"stops", FieldKind::List, "list of Stop"},
        {"nested", FieldKind::List, "list of list of object reference"},
    };
    for (const Case& c : cases) {
        const Field* f = t->findField(c.field);
        ASSERT_NE(f, nullptr) << c.field;
        EXPECT_EQ(f->type->kind, c.kind) << c.field;
        EXPECT_EQ(f->type->describe(), c.described) << c.field;
    }
    EXPECT_EQ(t->findField("stops")->type->element->recordType(), registry().find("Stop"));
    EXPECT_EQ(t->findField("mood")->type->enumInfo()->values.size(), 2u);
}

TEST_F(Registered, FieldsAreReachedThroughTheirAddresses) {
    Object* o = engine.createObject("o");
    auto* e = o->addComponent<Derived>();
    const TypeInfo& t = e->type();
    EXPECT_EQ(t.name, "Derived");
    EXPECT_TRUE(t.isA(*registry().find("Everything")));
    void* self = static_cast<Component*>(e);
    *static_cast<float*>(t.findField("f")->in(self)) = 2.5f;
    const FieldType& list = *t.findField("stops")->type;
    void* stops = t.findField("stops")->in(self);
    list.resize(stops, 2);
    const TypeInfo* stop = list.element->recordType();
    *static_cast<float*>(stop->findField("delay")->in(list.at(stops, 1))) = 4;
    static_cast<RefBase*>(stop->findField("place")->in(list.at(stops, 0)))->assign(o);
    const FieldType& mood = *t.findField("mood")->type;
    mood.setEnum(t.findField("mood")->in(self), 2);
    EXPECT_EQ(e->f, 2.5f);
    ASSERT_EQ(e->stops.size(), 2u);
    EXPECT_EQ(e->stops[1].delay, 4);
    EXPECT_EQ(e->stops[0].place.get(), o);
    EXPECT_EQ(e->mood, Mood::Angry);
}

TEST_F(Registered, OverloadsAreChosenByArgument) {
    Object* o = engine.createObject("o");
    auto* e = o->addComponent<Everything>();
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
        const Op* op = pickOp(t, findName(c.op), !c.arg.isNone());
        ASSERT_NE(op, nullptr) << c.op;
        EXPECT_TRUE(callOp(e, *op, c.arg));
        EXPECT_EQ(e->last, c.expect);
    }
    std::string error;
    EXPECT_FALSE(callOp(e, *t.findOp("Only", 1), Value::of("five"), &error));
    EXPECT_EQ(error, "argument \"five\" is not an int");
}

TEST_F(Registered, ClashingRegistrationsAreErrors) {
    struct Twice : Component {
        void A(int) {}
        void B(float) {}
    };
    TypeInfo& t = registry().add<Twice>("Twice");
    Type<Twice> b(t);
    b.op("A", &Twice::A);
    EXPECT_THROW(b.op("A", &Twice::B), std::logic_error) << "same name and arity, other argument";
    struct Other : Component {};
    EXPECT_THROW(registry().add<Other>("Twice"), std::logic_error);
}
