/*
 * Provides the scenario steps for the store, scenes, time, keys, component operations, fields and
 * the log, and registers them together with those of the other areas. Arguments are read and
 * checked while a step is built; the lambda it returns works later on a Context and resolves
 * object paths afresh, because objects may appear or vanish between steps. Outcome::fail carries
 * what was expected and what was found, while Outcome::broken gives a reason the step could not be
 * carried out. Steps that run frames stop early, and pass, once the engine has been asked to quit.
 */
#include <cmath>
#include <filesystem>

#include "app/Scenario.h"
#include "app/ScenarioAds.h"
#include "app/ScenarioAutoplay.h"
#include "app/ScenarioInput.h"
#include "app/ScenarioNavigation.h"
#include "app/ScenarioPresentation.h"
#include "app/ScenarioValues.h"
#include "platform/engine/SceneFile.h"
#include "platform/engine/Store.h"

namespace cb::scenario {

namespace {

// Slack for expect timescale, where a float is compared with a double: 0.1 as a float is about
// 0.1000000015, not exactly the 0.1 that was read.
constexpr double kTolerance = 1e-4;

Outcome noStore() {
    return Outcome::broken("the engine has no store");
}

std::string quote(const std::string& s) {
    return "\"" + s + "\"";
}

// The first component of the type on the object the path names, or a failed outcome.
Component* componentAt(Context& c, const ObjectPath& path, const TypeInfo& type, Outcome* failed) {
    std::string why;
    Object* o = c.resolve(path, &why);
    if (!o) {
        *failed = Outcome::fail("an object at " + path.text, why);
        return nullptr;
    }
    // `failed` is written only when null is returned, so callers must test the pointer and not the
    // outcome.
    Component* comp = o->getComponent(type);
    if (!comp) *failed = Outcome::fail("a " + type.name + " on " + o->path(), "none");
    return comp;
}

const Field& fieldOf(Args& a, const TypeInfo& type) {
    const std::string name = a.word("a field name");
    const Field* f = type.findField(name);
    // The dereference below relies on fail not returning.
    if (!f) a.fail(type.name + " has no field " + name);
    return *f;
}

// What `set` and `expect field` both read: PATH TYPE FIELD VALUE, the value read against the field's type.
struct FieldStep {
    // The order of these members matters. They are initialised in the order declared, each one
    // taking the next argument from Args, and the later ones need the earlier: the field is looked
    // up on the type, and the value is read against the field. Moving a member would read the
    // arguments in the wrong order.
    ObjectPath path;
    const TypeInfo* type;
    const Field* field;
    FieldValue value;

    explicit FieldStep(Args& a)
        : path(a.path()),
          type(&a.componentType()),
          field(&fieldOf(a, *type)),
          value(parseFieldValue(a.token("a value"), *field->type, a.engine())) {
        a.end();
    }

    // The field on the component the path names now, or null with `failed` set.
    void* in(Context& c, Outcome* failed) const {
        // The address is worked out at each run and not kept, since the component may have been
        // destroyed or replaced since the last step.
        Component* comp = componentAt(c, path, *type, failed);
        return comp ? field->in(static_cast<void*>(comp)) : nullptr;
    }
};

Step sceneLoad(Args& a) {
    const Token t = a.token("a scene name, build index or scene file");
    a.end();
    if (t.kind == Token::Kind::List)
        a.fail("expected a scene name, build index or scene file, got " + t.text);
    const std::string what = t.text;
    int index = -1;
    // A minus sign is not a digit, so "-1" is looked up as a scene name and never becomes a
    // negative index.
    if (!what.empty() && what.find_first_not_of("0123456789") == std::string::npos) {
        // Six digits at most keep std::stoi within an int, so it can't throw here. The length is
        // what counts: "0000001" is refused too.
        if (what.size() > 6) a.fail("build index " + what + " is out of range");
        index = std::stoi(what);
    }
    const bool isFile = index < 0 && (what.find('/') != std::string::npos || what.ends_with(".json"));
    return [=](Context& c) {
        bool loaded = false;
        if (index >= 0) {
            // The upper bound waits until the step runs, because it needs the engine's build list
            // from the Context.
            if (index >= static_cast<int>(c.engine.buildList().size())) {
                return Outcome::broken("no scene with build index " + what + " (the build list has " +
                                       std::to_string(c.engine.buildList().size()) + ")");
            }
            loaded = c.engine.loadSceneNow(index);
        } else if (isFile) {
            std::filesystem::path file(what);
            // A relative file is taken from the scenario's directory, not the working directory.
            // Normalising folds the dots as text only: "a/b" with "../c.json" becomes "a/c.json".
            if (file.is_relative()) file = std::filesystem::path(c.dir) / file;
            loaded = c.engine.loadSceneNow(sceneFromFile(file.lexically_normal().string()));
        } else {
            int found = -1;
            for (std::size_t i = 0; i < c.engine.buildList().size(); ++i) {
                // The search does not stop at a match, so if two scenes share a name the later one
                // in the list is loaded.
                if (c.engine.buildList()[i].name == what) found = static_cast<int>(i);
            }
            if (found < 0) return Outcome::broken("no scene named " + what + " in the build list");
            loaded = c.engine.loadSceneNow(found);
        }
        if (!loaded) return Outcome::broken("scene refused: " + c.engine.sceneLoadError());
        return Outcome::pass();
    };
}

Step seconds(Args& a) {
    const double span = a.number("a number of seconds");
    if (span < 0) a.fail("seconds cannot be negative");
    bool unscaled = false;
    if (!a.empty()) {
        // The one optional argument is the word unscaled, which makes the wait follow unscaled
        // time; a different word is an error rather than being ignored.
        if (a.word("unscaled") != "unscaled") a.fail("expected nothing or unscaled after the seconds");
        unscaled = true;
    }
    a.end();
    return [=](Context& c) {
        // A reference, so the loop sees the clock move as frames run; a copy would never reach the
        // end.
        const TimeState& t = c.engine.time();
        const double start = unscaled ? t.unscaledTime : t.time;
        // The 1e-6 absorbs rounding in the summed frame times. Ten steps of 0.1 add up to
        // 0.9999999999999999 in doubles, and without the slack a wait of 1 second would run an
        // eleventh frame. A span of 0 runs no frame at all.
        while ((unscaled ? t.unscaledTime : t.time) + 1e-6 < start + span && !c.engine.quitRequested()) {
            // A frozen game has no more game time to give: the wait ends where the freeze began.
            if (!unscaled && t.timeScale <= 0) break;
            std::string why;
            if (!c.frame(&why)) return Outcome::broken(why);
        }
        return Outcome::pass();
    };
}

// What can be checked without a live object is checked while building: that the type has the
// operation, and that a literal argument converts to what it takes. Finding the component, and an
// object passed as argument, waits until the step runs.
Step call(Args& a) {
    const ObjectPath path = a.path();
    const TypeInfo& type = a.componentType();
    const std::string opName = a.word("an operation");
    bool isPath = false;
    ObjectPath argPath;
    Value arg;
    const bool hasArg = !a.empty();
    if (hasArg) arg = parseArgument(a.token("an argument"), &isPath, &argPath);
    a.end();
    // Whether an argument was given takes part in the choice of operation, so the argument has to
    // be read before this line.
    const Op* op = pickOp(type, findName(opName), hasArg);
    if (!op) a.fail(type.name + " has no operation " + opName);
    // A trial conversion whose result is dropped: it only makes a bad literal fail early, and
    // callOp is later given the unconverted value. A path can't be tried here, as there is no
    // object yet.
    if (hasArg && !isPath && op->arity == 1) {
        if (op->argKind == Value::Kind::Data) a.fail(type.name + "." + opName + " takes an event record");
        Value converted;
        std::string error;
        if (!detail::convertArg(arg, op->argKind, converted, &error))
            a.fail(type.name + "." + opName + ": " + error);
    }
    // A pointer is captured because capturing the reference by value would copy the whole TypeInfo
    // into the lambda.
    const TypeInfo* t = &type;
    return [=](Context& c) {
        Outcome failed;
        Component* comp = componentAt(c, path, *t, &failed);
        if (!comp) return failed;
        // Starts from a fresh copy each time: the captured argument is const, and a path has to
        // give the object that stands there now.
        Value v = arg;
        if (isPath) {
            std::string why;
            Object* o = c.resolve(argPath, &why);
            if (!o) return Outcome::fail("an object at " + argPath.text, why);
            v = Value::of(static_cast<const Object*>(o));
        }
        std::string error;
        if (!callOp(comp, *op, v, &error)) return Outcome::fail(t->name + "." + op->name + " to run", error);
        return Outcome::pass();
    };
}

Step set(Args& a) {
    const FieldStep step(a);
    return [=](Context& c) {
        Outcome failed;
        void* field = step.in(c, &failed);
        if (!field) return failed;
        std::string why;
        // On failure the reason comes from setField. A list may by then be partly written, since
        // its elements are set one after another.
        if (!setField(step.value, field, c, &why)) return Outcome::fail(step.value.text, why);
        return Outcome::pass();
    };
}

Step expectField(Args& a) {
    const FieldStep step(a);
    return [=](Context& c) {
        Outcome failed;
        const void* field = step.in(c, &failed);
        if (!field) return failed;
        std::string actual;
        // fieldMatches fills in `actual` before it compares, so the text is ready for the message
        // whichever way the comparison goes.
        if (!fieldMatches(step.value, field, c, &actual)) return Outcome::fail(step.value.text, actual);
        return Outcome::pass();
    };
}

// A key goes down and stays down, or comes up.
Step keyEvent(Args& a, bool down) {
    // No frame is run by hold or release; the game can only notice the key once a later step runs
    // one.
    const Key k = a.key();
    a.end();
    return [=](Context& c) {
        c.engine.input().keyEvent(k, down);
        return Outcome::pass();
    };
}

// Serves both expect log and expect no-log. The text has to equal a whole line; a line that merely
// contains it does not count.
Step expectLog(Args& a, bool present) {
    const std::string text = a.text("the text of a log line");
    a.end();
    return [=](Context& c) {
        const std::vector<LogLine> lines = Log::since(c.logMark);
        // Points into `lines`, which therefore has to stay alive and unchanged while this is used.
        const LogLine* found = nullptr;
        for (const LogLine& l : lines) {
            if (l.text == text) found = &l;
        }
        if (present && !found) {
            std::string recent;
            // Shows at most the last three lines: with 5 lines it starts at index 2 and quotes 2,
            // 3 and 4. With three or fewer it starts at 0, which also keeps the unsigned
            // subtraction from wrapping.
            const std::size_t from = lines.size() > 3 ? lines.size() - 3 : 0;
            for (std::size_t i = from; i < lines.size(); ++i)
                recent += (i > from ? ", " : "") + quote(lines[i].text);
            return Outcome::fail("a log line " + quote(text) + " since the last mark",
                                 lines.empty()
                                     ? "no lines since the mark"
                                     : std::to_string(lines.size()) + " other lines, the last: " + recent);
        }
        if (!present && found)
            return Outcome::fail("no log line " + quote(text) + " since the last mark", "it was logged");
        return Outcome::pass();
    };
}

}  // namespace

void addBuiltinSteps() {
    addStep("store set", [](Args& a) -> Step {
        const std::string key = a.word("a store key");
        // The range is enforced while reading, so the cast to 32 bits can't change the value.
        const auto value = static_cast<std::int32_t>(a.integer("a value", INT32_MIN, INT32_MAX));
        a.end();
        return [=](Context& c) {
            if (!c.engine.hasStore()) return noStore();
            c.engine.store().setInt(key, value);
            return Outcome::pass();
        };
    });
    addStep("store clear", [](Args& a) -> Step {
        a.end();
        return [](Context& c) {
            if (!c.engine.hasStore()) return noStore();
            c.engine.store().deleteAll();
            return Outcome::pass();
        };
    });
    addStep("scene load", sceneLoad);
    addStep("scene reload", [](Args& a) -> Step {
        a.end();
        return [](Context& c) {
            if (c.engine.activeSceneName().empty()) return Outcome::broken("no scene to reload");
            c.engine.reloadScene();
            std::string why;
            // A frame runs before the step ends, so the next step sees the state after it. The
            // step scene load runs none, as loadSceneNow reports its result directly.
            if (!c.frame(&why)) return Outcome::broken(why);
            return Outcome::pass();
        };
    });
    addStep("frames", [](Args& a) -> Step {
        const long long n = a.integer("a number of frames", 0, 100'000'000);
        a.end();
        return [=](Context& c) {
            // A count of 0 is allowed and passes at once.
            for (long long i = 0; i < n && !c.engine.quitRequested(); ++i) {
                std::string why;
                if (!c.frame(&why)) return Outcome::broken(why);
            }
            return Outcome::pass();
        };
    });
    addStep("seconds", seconds);
    addStep("press", [](Args& a) -> Step {
        const Key k = a.key();
        a.end();
        return [=](Context& c) {
            // The press is only handed to the input; follow it with frames or seconds to let the
            // game act on it.
            c.engine.input().press(k);
            return Outcome::pass();
        };
    });
    addStep("hold", [](Args& a) { return keyEvent(a, true); });
    addStep("release", [](Args& a) { return keyEvent(a, false); });
    addStep("call", call);
    addStep("set", set);
    addStep("mark log", [](Args& a) -> Step {
        a.end();
        return [](Context& c) {
            c.logMark = Log::written();
            return Outcome::pass();
        };
    });
    addStep("expect log", [](Args& a) { return expectLog(a, true); });
    addStep("expect no-log", [](Args& a) { return expectLog(a, false); });
    addStep("expect store", [](Args& a) -> Step {
        const std::string key = a.word("a store key");
        const auto want = static_cast<std::int32_t>(a.integer("a value", INT32_MIN, INT32_MAX));
        a.end();
        return [=](Context& c) {
            if (!c.engine.hasStore()) return noStore();
            const std::int32_t got = c.engine.store().getInt(key);
            if (got != want) return Outcome::fail(std::to_string(want), std::to_string(got));
            return Outcome::pass();
        };
    });
    addStep("expect active", [](Args& a) -> Step {
        const ObjectPath path = a.path();
        const bool want = a.boolean("the active state");
        a.end();
        return [=](Context& c) {
            std::string why;
            Object* o = c.resolve(path, &why);
            // An object that can't be found fails even when false is wanted: gone is not the same
            // as inactive, and expect gone tests for the former.
            if (!o) return Outcome::fail(want ? "true" : "false", why);
            // The state that counts includes the parents. An object that is switched on below an
            // inactive parent reads as false, and the message says so, because its own flag would
            // look right.
            if (o->activeInHierarchy() != want) {
                return Outcome::fail(want ? "true" : "false", o->activeInHierarchy() ? "true"
                                                              : o->activeSelf()
                                                                  ? "false (a parent is inactive)"
                                                                  : "false");
            }
            return Outcome::pass();
        };
    });
    addStep("expect field", expectField);
    addStep("expect timescale", [](Args& a) -> Step {
        const double want = a.number("a time scale");
        a.end();
        return [=](Context& c) {
            const float got = c.engine.time().timeScale;
            // Only a difference above the tolerance fails, so a scale of exactly 0 and one of
            // 0.00005 both satisfy a wanted 0.
            if (std::fabs(got - want) > kTolerance) return Outcome::fail(showFloat(want), showFloat(got));
            return Outcome::pass();
        };
    });
    addStep("expect scene", [](Args& a) -> Step {
        const std::string want = a.word("a scene name");
        a.end();
        return [=](Context& c) {
            const std::string& got = c.engine.activeSceneName();
            if (got != want) return Outcome::fail(want, got.empty() ? "no scene" : got);
            return Outcome::pass();
        };
    });
    addStep("expect gone", [](Args& a) -> Step {
        const ObjectPath path = a.path();
        a.end();
        return [=](Context& c) {
            // No reason is asked for, since finding nothing is the result wanted. An object that
            // is found but inactive still fails the step.
            if (Object* o = c.resolve(path)) {
                return Outcome::fail("nothing at " + path.text,
                                     o->path() + (o->activeInHierarchy() ? " (active)" : " (inactive)"));
            }
            return Outcome::pass();
        };
    });
}

// Every area that adds scenario steps adds its one call here.
void registerSteps() {
    // Makes repeated calls harmless: only the first one adds the steps.
    static bool done = false;
    if (done) return;
    done = true;
    addBuiltinSteps();
    addPresentationSteps();
    addInputSteps();
    addNavigationSteps();
    addAdsSteps();
    addAutoplaySteps();
}

}  // namespace cb::scenario
