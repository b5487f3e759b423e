#pragma once
// The scenario console: plays a script of steps and expectations against the engine, headless. The
// format is written down in docs/scenarios.md; keep the two in step.
//
// Other areas add their own steps through scenario::addStep, from one function each, called in
// registerSteps() (ScenarioSteps.cpp):
//
//   scenario::addStep("expect fill", [](scenario::Args& a) -> scenario::Step {
//       scenario::ObjectPath path = a.path();
//       const double want = a.number("a fill amount");
//       a.end();
//       return [=](scenario::Context& c) { ... return scenario::Outcome::pass(); };
//   });
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"

namespace cb {

// Plays the scenario file: 0 when every expectation held, 1 at the first one that did not (or a step
// that could not act), 2 when the file is malformed (then nothing runs) or a scene cannot load.
int runScenario(Engine& engine, const std::string& file);

namespace scenario {

// The same with the scenario's text given; `file` names it in reports and scene paths are relative to
// its folder. Reports go to `report`.
int run(Engine& engine, const std::string& text, const std::string& file, std::ostream& report);
// Reads and checks the text as run() does first, and runs nothing: 0, or 2 when it is malformed.
int check(Engine& engine, const std::string& text, const std::string& file, std::ostream& report);

// One word of a line: a bare word, a "quoted text", or a [list, of, items].
struct Token {
    enum class Kind { Word, Quoted, List } kind = Kind::Word;
    std::string text;  // Word and Quoted: the characters (quotes and escapes removed); List: as written
    std::vector<Token> items;  // List
};

// An object named in a step: "/A/B" (names from the scene root), "tag:NAME" (the first active object
// with the tag) or "type:TYPE" (the object of the first component of that type, active or not), then
// optional ".field" steps through object or component references (".list.2" into lists of them).
struct ObjectPath {
    enum class Base { Names, Tag, Type } base = Base::Names;
    std::string text;                // as written
    std::string root;                // the names, the tag, or the type name
    const TypeInfo* type = nullptr;  // Base::Type
    std::vector<std::string> steps;
};

struct Outcome {
    enum class Kind { Pass, Fail, Broken } kind = Kind::Pass;
    std::string expected, actual;  // Fail
    std::string message;           // Broken: why the run cannot go on (exit status 2)

    static Outcome pass() { return {}; }
    static Outcome fail(std::string expected, std::string actual) {
        Outcome o;
        o.kind = Kind::Fail;
        o.expected = std::move(expected);
        o.actual = std::move(actual);
        return o;
    }
    static Outcome broken(std::string message) {
        Outcome o;
        o.kind = Kind::Broken;
        o.message = std::move(message);
        return o;
    }
};

// What a running step works with.
struct Context {
    Engine& engine;
    std::string dir;          // the scenario file's folder
    std::size_t logMark = 0;  // log lines from here on count for "expect log"
    double frameSeconds = 1.0 / 60.0;
    int loadFailures = 0;  // the engine's count of refused scene loads when the run began

    // The object the path names now, or null with `why` saying what is missing.
    Object* resolve(const ObjectPath& path, std::string* why = nullptr) const;
    // Runs one frame; false (with the reason in `why`) when a scene load was refused during it.
    bool frame(std::string* why);
};

using Step = std::function<Outcome(Context&)>;

// The words after a step's keyword. Each reader takes the next word or throws a parse error that
// names `what` was wanted, so a malformed line is reported before anything runs.
class Args {
  public:
    Args(Engine& engine, std::vector<Token> tokens) : engine_(engine), tokens_(std::move(tokens)) {}
    // The engine the scenario will run on: templates named in a line are found in it.
    Engine& engine() const { return engine_; }
    bool empty() const { return next_ >= tokens_.size(); }
    const Token& peek() const;
    Token token(const char* what);
    std::string word(const char* what);  // a bare word or a quoted text
    std::string text(const char* what);  // the same; "quoted" when it has spaces
    double number(const char* what);
    long long integer(const char* what, long long min, long long max);
    bool boolean(const char* what);  // true or false
    ObjectPath path();
    Key key();
    const TypeInfo& componentType();
    void end();  // nothing more may follow
    [[noreturn]] void fail(const std::string& message) const;

  private:
    Engine& engine_;
    std::vector<Token> tokens_;
    std::size_t next_ = 0;
};

struct ParseError {
    std::string message;
};

using Parser = std::function<Step(Args&)>;

// Adds a step; `keyword` is its first word or two ("frames", "expect sound"). A later addition with
// the same keyword replaces the earlier one.
void addStep(const std::string& keyword, Parser parser);
// Adds every step once: the console's own and each area's (ScenarioSteps.cpp).
void registerSteps();
// The console's own steps (ScenarioSteps.cpp).
void addBuiltinSteps();

// Parses "/A/B.f", "tag:T", "type:X.f"; false with `error` set when malformed.
bool parsePath(const std::string& text, ObjectPath* out, std::string* error);

}  // namespace scenario
}  // namespace cb
