/*
 * Turns a scenario's text into a list of ready-to-run steps, then runs them in order against the
 * engine. A line is cut into tokens, its first word or two pick a parser from the shared step
 * table, and that parser reads the remaining words through Args and returns a closure. No closure
 * is called until the whole text has parsed. The closures share one Context, which looks objects
 * up anew at each use and runs frames. Parsing problems travel as ParseError exceptions to
 * readLines, while a running step reports through its Outcome, which run turns into the exit
 * status.
 */
#include "app/Scenario.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <map>
#include <sstream>

#include "app/Replay.h"
#include "platform/engine/Asset.h"

namespace cb {
namespace scenario {

namespace {

// A function-local static is built on first use, so steps can be added from anywhere without
// depending on the initialization order of globals.
std::map<std::string, Parser>& steps() {
    static std::map<std::string, Parser> s;
    return s;
}

// ---- words ----------------------------------------------------------------------------------------

// As deep as the scene reader nests: deeper lists are refused before they can exhaust the stack.
constexpr int kMaxListDepth = 200;

// A cursor that only moves forward over one line, which it holds by reference, so the string must
// outlive it. For example `press "a b" [1, [2]] # x` gives a Word, a Quoted, a List, and stops at
// the '#'.
struct Tokenizer {
    const std::string& line;
    std::size_t p = 0;
    int depth = 0;

    [[noreturn]] void fail(const std::string& what) const { throw ParseError{what}; }
    void spaces() {
        while (p < line.size() && (line[p] == ' ' || line[p] == '\t')) ++p;
    }

    std::vector<Token> all() {
        std::vector<Token> out;
        while (true) {
            spaces();
            // A '#' that starts a word starts a comment.
            if (p >= line.size() || line[p] == '#') return out;
            // The '#' test happens only between words, so `a#b` stays one word. A call to token
            // either throws or moves p forward, which is what ends this loop.
            out.push_back(token(false));
        }
    }

    // The caller must have skipped blanks and checked that p is inside the line, because line[p]
    // is read at once.
    Token token(bool inList) {
        if (line[p] == '"') return quoted();
        if (line[p] == '[') return list();
        if (line[p] == ']' || line[p] == ',') fail(std::string("unexpected '") + line[p] + "'");
        Token t;
        const std::size_t start = p;
        // A comma or ']' ends a bare word only inside a list: `a,b` is one word at the top level
        // but two items in `[a,b]`. A quote in the middle of a word is kept as an ordinary
        // character.
        while (p < line.size() && line[p] != ' ' && line[p] != '\t' &&
               !(inList && (line[p] == ',' || line[p] == ']')))
            ++p;
        t.text = line.substr(start, p - start);
        return t;
    }

    Token quoted() {
        Token t;
        t.kind = Token::Kind::Quoted;
        ++p;
        while (true) {
            if (p >= line.size()) fail("unterminated \"text\"");
            const char ch = line[p++];
            if (ch == '"') return t;
            // A backslash that is the last character of the line is kept as text, and the next
            // turn of the loop then reports the missing closing quote.
            if (ch == '\\' && p < line.size()) {
                const char esc = line[p++];
                if (esc == 'n')
                    t.text += '\n';
                else if (esc == 't')
                    t.text += '\t';
                else if (esc == '"' || esc == '\\')
                    t.text += esc;
                else
                    fail(std::string("unknown escape \\") + esc + " in \"text\"");
                continue;
            }
            t.text += ch;
        }
    }

    Token list() {
        if (++depth > kMaxListDepth)
            fail("lists nested deeper than " + std::to_string(kMaxListDepth) + " levels");
        // The destructor lowers depth on each way out, so depth counts nesting and not the number
        // of lists: `[[1], [2]]` reaches 2, not 3.
        struct Leave {
            int& depth;
            ~Leave() { --depth; }
        } leave{depth};
        Token t;
        t.kind = Token::Kind::List;
        const std::size_t start = p++;
        spaces();
        // An empty list is accepted only here. After a comma an item must follow, so `[1,]`
        // reaches token with ']' and is refused.
        if (p < line.size() && line[p] == ']') {
            ++p;
            t.text = line.substr(start, p - start);
            return t;
        }
        while (true) {
            spaces();
            if (p >= line.size()) fail("unterminated [list]");
            t.items.push_back(token(true));
            spaces();
            if (p >= line.size()) fail("unterminated [list]");
            if (line[p] == ',') {
                ++p;
                continue;
            }
            if (line[p] == ']') {
                ++p;
                t.text = line.substr(start, p - start);
                return t;
            }
            fail("expected ',' or ']' in a list");
        }
    }
};

// Puts the quotes back so that an error can tell `5` from `"5"`, which number and integer refuse.
// Escapes are not restored.
std::string show(const Token& t) {
    return t.kind == Token::Kind::Quoted ? "\"" + t.text + "\"" : t.text;
}

// Lists and arrays count when their innermost element is a reference. A Value is accepted whatever
// it holds, since only resolve can see whether it names an object at that moment.
bool isRefField(const FieldType& t) {
    switch (t.kind) {
        case FieldKind::ObjectRef:
        case FieldKind::ComponentRef:
        case FieldKind::Value:
            return true;
        case FieldKind::List:
        case FieldKind::Array:
            return isRefField(*t.element);
        default:
            return false;
    }
}

}  // namespace

// ---- paths ----------------------------------------------------------------------------------------

bool parsePath(const std::string& text, ObjectPath* out, std::string* error) {
    // Filled in locally and moved to the caller only at the end, so a refused path leaves *out
    // untouched.
    ObjectPath p;
    p.text = text;
    std::string rest;
    if (text.starts_with("tag:")) {
        p.base = ObjectPath::Base::Tag;
        rest = text.substr(4);
    } else if (text.starts_with("type:")) {
        p.base = ObjectPath::Base::Type;
        rest = text.substr(5);
    } else if (text.starts_with("/")) {
        // The leading '/' stays in the text, so a names path has a root such as "/A/B", and base
        // keeps its default, Names.
        rest = text;
    } else {
        *error = "bad path " + text + ": a path starts with '/', 'tag:' or 'type:'";
        return false;
    }
    // Split at '.', where "\." keeps a dot inside a name.
    std::vector<std::string> parts(1);
    // `/A\.b.target.2` becomes "/A.b", "target" and "2". A doubled backslash gives one, and a
    // backslash before another character is kept as written.
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == '\\' && i + 1 < rest.size() && (rest[i + 1] == '.' || rest[i + 1] == '\\')) {
            parts.back() += rest[++i];
        } else if (rest[i] == '.') {
            parts.emplace_back();
        } else {
            parts.back() += rest[i];
        }
    }
    // parts starts with one empty entry, so front() exists even for a bare `tag:`, whose empty
    // root is refused below.
    p.root = parts.front();
    p.steps.assign(parts.begin() + 1, parts.end());
    if (p.root.empty()) {
        *error = "bad path " + text + ": nothing to name";
        return false;
    }
    if (p.base == ObjectPath::Base::Names) {
        if (p.root == "/" || p.root.find("//") != std::string::npos || p.root.back() == '/') {
            *error = "bad path " + text + ": an empty name between '/'";
            return false;
        }
    }
    for (const std::string& s : p.steps) {
        if (s.empty()) {
            *error = "bad path " + text + ": an empty .field step";
            return false;
        }
    }
    // Only a type path tells at parse time which component the first step reads, so only that step
    // can be checked early. Later steps, and the steps of names and tag paths, wait for resolve,
    // which also relies on type being set here.
    if (p.base == ObjectPath::Base::Type) {
        p.type = registry().find(p.root);
        if (!p.type || !p.type->isComponent) {
            *error = "bad path " + text + ": no component type " + p.root;
            return false;
        }
        if (!p.steps.empty()) {
            const Field* f = p.type->findField(p.steps.front());
            if (!f || !isRefField(*f->type)) {
                *error = "bad path " + text + ": " + p.root + " has no reference field " + p.steps.front();
                return false;
            }
        }
    }
    *out = std::move(p);
    return true;
}

// Walks from the base object through one reference per step. `o` is the object reached so far, and
// `from` is the component it was reached through, or null when the last reference named only an
// object. The result holds for this moment only, so steps keep the path and resolve it again
// rather than keep the pointer.
Object* Context::resolve(const ObjectPath& path, std::string* why) const {
    auto missing = [&](std::string what) -> Object* {
        if (why) *why = std::move(what);
        return nullptr;
    };
    Object* o = nullptr;
    Component* from = nullptr;  // the component the next step reads first
    switch (path.base) {
        case ObjectPath::Base::Names:
            o = engine.findIncludingInactive(path.root);
            if (!o) return missing("no object " + path.root);
            break;
        case ObjectPath::Base::Tag:
            o = engine.findWithTag(path.root);
            if (!o) return missing("no active object tagged " + path.root);
            break;
        case ObjectPath::Base::Type:
            from = engine.findComponent(*path.type, true);
            if (!from) return missing("no " + path.root + " in the scene");
            o = from->owner();
            break;
    }
    // Grows along with the walk, so a message names exactly the part that failed, such as
    // "type:X.list.2 is none".
    std::string so = path.base == ObjectPath::Base::Names ? path.root
                     : path.base == ObjectPath::Base::Tag ? "tag:" + path.root
                                                          : "type:" + path.root;
    for (std::size_t s = 0; s < path.steps.size(); ++s) {
        const std::string& name = path.steps[s];
        // The field: on the component we came through first, then on any component of the object.
        const Field* field = nullptr;
        Component* owner = nullptr;
        if (from) {
            if (const Field* f = from->type().findField(name); f && isRefField(*f->type))
                field = f, owner = from;
        }
        // Components are searched in their order on the object and the first match wins. A field
        // of the right name that is not a reference is passed over.
        for (std::size_t k = 0; !field && k < o->components().size(); ++k) {
            Component* c = o->components()[k];
            if (const Field* f = c->type().findField(name); f && isRefField(*f->type)) field = f, owner = c;
        }
        if (!field) return missing(o->path() + " has no reference field " + name);
        so += "." + name;
        const FieldType* type = field->type;
        // `at` points at the field's storage and `type` describes what lies there, so the two must
        // change together.
        void* at = field->in(static_cast<void*>(owner));
        // Each level of list uses up one more step by moving the outer loop's own index:
        // `.grid.1.0` is one turn of that loop. Parsing into an unsigned number refuses "-1", and
        // the end pointer check refuses "2x".
        while (type->kind == FieldKind::List || type->kind == FieldKind::Array) {
            if (s + 1 >= path.steps.size()) return missing(so + " is a list: add .INDEX");
            const std::string& index = path.steps[++s];
            std::size_t i = 0;
            const auto r = std::from_chars(index.data(), index.data() + index.size(), i);
            if (r.ec != std::errc() || r.ptr != index.data() + index.size())
                return missing(so + "." + index + " is not an index");
            so += "." + index;
            if (i >= type->size(at))
                return missing(so + " is out of range (" + std::to_string(type->size(at)) + " entries)");
            at = type->at(at, i);
            type = type->element;
        }
        from = nullptr;
        Object* next = nullptr;
        // An object reference leaves `from` null, so the next step searches the object's
        // components in order. A component reference sets it, so that component is asked first.
        if (type->kind == FieldKind::ObjectRef) {
            next = static_cast<Object*>(static_cast<RefBase*>(at)->target());
        } else if (type->kind == FieldKind::ComponentRef) {
            from = static_cast<Component*>(static_cast<RefBase*>(at)->target());
            next = from ? from->owner() : nullptr;
        } else {
            const Value& v = *static_cast<Value*>(at);
            from = v.component();
            next = v.object();
        }
        // An object being destroyed counts as no object, so a step never gets one that is on its
        // way out.
        if (!next || next->destroying()) return missing(so + " is none");
        o = next;
    }
    // This matters for a path without steps, whose base object has not been checked yet. Objects
    // reached through a step were checked in the loop.
    if (o->destroying()) return missing(so + " is gone");
    return o;
}

bool Context::frame(std::string* why) {
    // The count is compared with the one taken when the run began, so a refusal during this frame
    // shows up as a difference. The baseline need not move, because a refusal ends the run.
    engine.frame(frameSeconds);
    if (engine.sceneLoadFailures() != loadFailures) {
        *why = "scene refused: " + engine.sceneLoadError();
        return false;
    }
    return true;
}

// ---- reading a line's words ---------------------------------------------------------------------------

const Token& Args::peek() const {
    // Does not advance, so a parser can look at the kind or text of the next word before choosing
    // which reader takes it.
    if (empty()) fail("missing word at the end of the line");
    return tokens_[next_];
}

Token Args::token(const char* what) {
    if (empty()) fail(std::string("missing ") + what);
    return tokens_[next_++];
}

std::string Args::word(const char* what) {
    Token t = token(what);
    // Quoted text passes as a word, and only lists are refused.
    if (t.kind == Token::Kind::List) fail(std::string("expected ") + what + ", got " + t.text);
    return t.text;
}

std::string Args::text(const char* what) {
    return word(what);
}

double Args::number(const char* what) {
    const Token t = token(what);
    double d = 0;
    const char* b = t.text.data();
    const char* e = b + t.text.size();
    // from_chars ignores the locale and accepts no leading blank or '+', and comparing r.ptr with
    // the end refuses `1.5x`. It does accept "inf" and "nan", hence the isfinite test.
    const auto r = std::from_chars(b, e, d);
    if (t.kind != Token::Kind::Word || r.ec != std::errc() || r.ptr != e || !std::isfinite(d)) {
        fail(std::string("expected ") + what + " (a number), got " + show(t));
    }
    return d;
}

// Both bounds are inclusive. `1.0` is refused because reading stops at the dot, and a number too
// big for long long is reported as not a whole number, before the range check is reached.
long long Args::integer(const char* what, long long min, long long max) {
    const Token t = token(what);
    long long v = 0;
    const char* b = t.text.data();
    const char* e = b + t.text.size();
    const auto r = std::from_chars(b, e, v);
    if (t.kind != Token::Kind::Word || r.ec != std::errc() || r.ptr != e) {
        fail(std::string("expected ") + what + " (a whole number), got " + show(t));
    }
    if (v < min || v > max) fail(std::string(what) + " " + t.text + " is out of range");
    return v;
}

bool Args::boolean(const char* what) {
    const Token t = token(what);
    if (t.kind != Token::Kind::Word || (t.text != "true" && t.text != "false")) {
        fail(std::string("expected ") + what + " (true or false), got " + show(t));
    }
    return t.text == "true";
}

// Only the form of the path, and for a type path its type and first field, is checked here; the
// object need not exist until the step runs. Within quotes the tokenizer handles escapes first, so
// a dot inside a name is written `\\.` there and `\.` in a bare word.
ObjectPath Args::path() {
    const Token t = token("a path");
    if (t.kind == Token::Kind::List) fail("expected a path, got " + t.text);
    ObjectPath p;
    std::string error;
    if (!parsePath(t.text, &p, &error)) fail(error);
    return p;
}

Key Args::key() {
    const std::string name = word("a key");
    Key k{};
    // Key::None is refused even if it parses, so a step is never handed "no key".
    if (!parseKey(name, &k) || k == Key::None) fail("unknown key " + name);
    return k;
}

const TypeInfo& Args::componentType() {
    const std::string name = word("a component type");
    const TypeInfo* t = registry().find(name);
    if (!t || !t->isComponent) fail("unknown component type " + name);
    return *t;
}

// A parser has to call this after its last reader, since readLines does not look for leftover
// words itself.
void Args::end() {
    if (!empty()) fail("unexpected " + show(tokens_[next_]) + " at the end of the line");
}

void Args::fail(const std::string& message) const {
    // Caught for each line in readLines. It belongs to parsing only: run has no handler around the
    // closures, which report through Outcome instead.
    throw ParseError{message};
}

// ---- the registry and the run --------------------------------------------------------------------------

namespace {
// What a recorded run may do: a replay holds the player's input and the start state, so before the
// first scene the store and the ad networks may be set up, then the one scene loads, and from then on
// only what a player does (keys, pointer, sticks, taps, the window's events) and what merely looks.
std::string recordable(const std::string& keyword, const ReplayRecorder& recorder) {
    // These are compared with the whole keyword, so a step not named here, such as "autoplay", is
    // refused while recording.
    static const char* const playerSteps[] = {"frames", "seconds", "press", "hold", "release", "tap",
                                              "move",   "look",    "axis",  "app",  "mark log"};
    // Tested before the rule about the scene, so an expectation may also stand ahead of the scene
    // load.
    if (keyword.starts_with("expect")) return {};
    for (const char* k : playerSteps) {
        if (keyword == k) return recorder.started() ? std::string() : "a recorded run loads its scene first";
    }
    const bool setUp = keyword == "store set" || keyword == "store clear" || keyword == "ads";
    if (setUp && !recorder.started()) return {};
    if (keyword == "scene load" && !recorder.started()) return {};
    return "a recorded run holds only what the player does after its one scene load (and the store and ads "
           "set up before it); this step cannot be replayed";
}
}  // namespace

// A two-word keyword must be spelled with a single space, because readLines joins the words that
// way. A keyword of three words would never be found.
void addStep(const std::string& keyword, Parser parser) {
    steps()[keyword] = std::move(parser);
}

namespace {
// `number` and `text` serve the reports, and `keyword` is the table's own key, not the words as
// typed, so recordable can compare it exactly.
struct Line {
    int number;
    std::string text;
    Step step;
    std::string keyword;
};

// Reads and checks every line; false (with every bad line reported) when the file is malformed.
bool readLines(Engine& engine, const std::string& text, const std::string& file, std::ostream& report,
               std::vector<Line>* plan) {
    registerSteps();
    int malformed = 0;
    std::istringstream in(text);
    std::string raw;
    // Blank and comment lines are counted too, so the numbers in reports match the file. getline
    // leaves the '\r' of a Windows line ending, which is removed first.
    for (int number = 1; std::getline(in, raw); ++number) {
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        const std::size_t from = raw.find_first_not_of(" \t");
        if (from == std::string::npos) continue;
        // For "  tap 1 2  " the first kept index is 2 and the last is 8, so 8 + 1 - 2 = 7
        // characters remain.
        const std::string line = raw.substr(from, raw.find_last_not_of(" \t") + 1 - from);
        try {
            std::vector<Token> words = Tokenizer{line}.all();
            if (words.empty()) continue;
            if (words[0].kind != Token::Kind::Word) throw ParseError{"a step starts with its name"};
            auto& known = steps();
            std::size_t used = 1;
            auto it = known.end();
            // The two-word keyword is tried first so that "expect sound" would win over a plain
            // "expect". For `frames 60` the lookup of "frames 60" fails, "frames" is found, `used`
            // stays 1, and 60 is left as the first argument.
            if (words.size() >= 2 && words[1].kind == Token::Kind::Word) {
                it = known.find(words[0].text + " " + words[1].text);
                if (it != known.end()) used = 2;
            }
            if (it == known.end()) it = known.find(words[0].text);
            if (it == known.end()) {
                throw ParseError{
                    "unknown step " + words[0].text +
                    (words.size() >= 2 && words[1].kind == Token::Kind::Word ? " " + words[1].text : "")};
            }
            Args args(engine,
                      std::vector<Token>(words.begin() + static_cast<std::ptrdiff_t>(used), words.end()));
            // The parser runs here and the step does not. If the parser throws, nothing is added
            // for this line and reading goes on with the next one.
            plan->push_back({number, line, it->second(args), it->first});
        } catch (const ParseError& e) {
            report << file << ":" << number << ": " << line << "\n  " << e.message << "\n";
            ++malformed;
        }
    }
    if (malformed) {
        report << file << ": malformed scenario (" << malformed << (malformed == 1 ? " line" : " lines")
               << "), nothing was run\n";
        return false;
    }
    return true;
}
}  // namespace

int check(Engine& engine, const std::string& text, const std::string& file, std::ostream& report) {
    std::vector<Line> plan;
    // The closures are dropped with the plan, uncalled. The engine is still needed, because
    // parsers may look things up in it.
    return readLines(engine, text, file, report, &plan) ? 0 : 2;
}

int run(Engine& engine, const std::string& text, const std::string& file, std::ostream& report) {
    std::vector<Line> plan;
    if (!readLines(engine, text, file, report, &plan)) return 2;

    // "levels/a.txt" gives "levels", and a bare file name gives an empty folder.
    Context ctx{engine, std::filesystem::path(file).parent_path().string()};
    // Both marks are taken just before the first step, so earlier log lines and earlier refused
    // loads do not count against this run.
    ctx.logMark = Log::written();
    ctx.loadFailures = engine.sceneLoadFailures();
    ReplayRecorder* recorder = ReplayRecorder::of(engine);
    for (Line& line : plan) {
        // Asked just before each step rather than for the whole plan, since the answer depends on
        // whether the recorder has started by then. A refusal can therefore come after earlier
        // steps have run.
        if (recorder) {
            const std::string why = recordable(line.keyword, *recorder);
            if (!why.empty()) {
                report << file << ":" << line.number << ": " << line.text << "\n  " << why << "\n";
                return 2;
            }
            // recordable has already turned away a scene load once the recorder has started, so
            // this call and firstSceneLoaded enclose only the load that opens the recording.
            if (line.keyword == "scene load") recorder->beforeFirstScene();
        }
        Outcome o = line.step(ctx);
        if (recorder && line.keyword == "scene load") recorder->firstSceneLoaded();
        // Catches a refused load that the step itself did not report. Only a pass is replaced, so
        // a step's own failure keeps its more exact message.
        if (o.kind == Outcome::Kind::Pass && engine.sceneLoadFailures() != ctx.loadFailures) {
            o = Outcome::broken("scene refused: " + engine.sceneLoadError());
        }
        if (o.kind == Outcome::Kind::Fail) {
            report << file << ":" << line.number << ": " << line.text << "\n  expected: " << o.expected
                   << "\n  actual:   " << o.actual << "\n";
            return 1;
        }
        if (o.kind == Outcome::Kind::Broken) {
            report << file << ":" << line.number << ": " << line.text << "\n  " << o.message << "\n";
            return 2;
        }
    }
    // Counts the lines that held a step; blank and comment lines are not in the plan.
    report << file << ": passed (" << plan.size() << (plan.size() == 1 ? " step" : " steps") << ")\n";
    return 0;
}

}  // namespace scenario

int runScenario(Engine& engine, const std::string& file) {
    std::string text;
    // An unreadable file gives the same status as a malformed one, so 1 is left to mean that a
    // step failed.
    if (!readWholeFile(file, &text)) {
        std::cerr << file << ": cannot read the scenario file\n";
        return 2;
    }
    return scenario::run(engine, text, file, std::cerr);
}

}  // namespace cb
