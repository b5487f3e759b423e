/*
 * Turns JSON text into an index-linked tree and reads it back through small value handles. A
 * recursive-descent pass walks the text once, appending a node for each value and the child lists
 * of arrays and objects to the document's own vectors. An error is thrown from wherever it is
 * found and caught in one place, where its byte offset becomes a line and column. The handles hold
 * a document pointer and a node index, so they stay usable only while that document lives and is
 * not parsed again.
 */
#include "platform/engine/JsonDoc.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <unordered_set>

namespace cb {

namespace {
// Arrays and objects recurse, so this bounds the stack. The outermost container is depth 1: 200
// nested brackets pass, the 201st is refused.
constexpr int kMaxDepth = 200;
// Thrown by fail() and caught in JsonDoc::parse; `at` is a byte offset into the text.
struct Failure {
    std::size_t at;
    std::string what;
};
}  // namespace

// Fills the vectors of one JsonDoc during a single run(). Each method starts with p_ on the first
// character of its construct and leaves it just past the last one.
class JsonParser {
  public:
    // s_ refers to the document's own text, so parse() has to store the text before building the
    // parser.
    explicit JsonParser(JsonDoc& doc) : d_(doc), s_(doc.text_) {}

    // The root ends up as node 0 because each value adds its own node before those of its
    // children; JsonDoc::root() relies on this.
    void run() {
        if (s_.size() >= 3 && std::memcmp(s_.data(), "\xEF\xBB\xBF", 3) == 0) p_ = 3;
        // A guess of one node per 8 bytes of text, to avoid most regrowth; a denser text just
        // makes the vector grow.
        d_.nodes_.reserve(s_.size() / 8 + 16);
        value(0);
        ws();
        if (p_ < s_.size()) fail("unexpected text after the JSON value");
    }

  private:
    using Type = JsonValue::Type;

    struct KeyHash {
        const JsonDoc& d;
        std::size_t operator()(const JsonDoc::Str& k) const {
            return std::hash<std::string_view>{}(d.chars(k.offset, k.length, k.unescaped));
        }
    };
    struct KeyEqual {
        const JsonDoc& d;
        bool operator()(const JsonDoc::Str& a, const JsonDoc::Str& b) const {
            return d.chars(a.offset, a.length, a.unescaped) == d.chars(b.offset, b.length, b.unescaped);
        }
    };

    // The reported position is wherever p_ stands, so callers move p_ back first when the error
    // belongs to an earlier character.
    [[noreturn]] void fail(std::string what) { throw Failure{p_, std::move(what)}; }
    // Names the character at p_: printable ASCII is quoted, any other byte is shown in hex, such
    // as 0x07, to keep the message readable.
    [[noreturn]] void unexpected() {
        if (p_ >= s_.size()) fail("unexpected end of file");
        const unsigned char ch = static_cast<unsigned char>(s_[p_]);
        if (ch >= 0x20 && ch < 0x7F) fail(std::string("unexpected '") + static_cast<char>(ch) + "'");
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02X", ch);
        fail(std::string("unexpected byte ") + hex);
    }

    void ws() {
        while (p_ < s_.size()) {
            const char ch = s_[p_];
            if (ch != ' ' && ch != '\n' && ch != '\r' && ch != '\t') return;
            ++p_;
        }
    }

    // Hands back an index, not a reference, since parsing children may reallocate nodes_. Callers
    // look the node up again afterwards.
    std::uint32_t add(Type t) {
        d_.nodes_.emplace_back();
        d_.nodes_.back().type = t;
        return static_cast<std::uint32_t>(d_.nodes_.size() - 1);
    }

    // Dispatches on the first character after white space. `depth` is the number of containers
    // already open around this value.
    std::uint32_t value(int depth) {
        ws();
        if (p_ >= s_.size()) unexpected();
        switch (s_[p_]) {
            case '{':
                return object(depth + 1);
            case '[':
                return array(depth + 1);
            case '"': {
                const std::uint32_t n = add(Type::String);
                JsonDoc::Str str = string();
                JsonDoc::Node& node = d_.nodes_[n];
                node.first = str.offset;
                node.count = str.length;
                node.unescaped = str.unescaped;
                return n;
            }
            case 't':
                return literal("true", Type::Bool, true);
            case 'f':
                return literal("false", Type::Bool, false);
            case 'n':
                return literal("null", Type::Null, false);
            default:
                // Anything else has to be a number; number() rejects a first character that is
                // neither '-' nor a digit, so a stray ']' after a comma is reported here as well.
                return number();
        }
    }

    // Compares just the word's own length. In "truex" the 'x' is left for the caller, which finds
    // it where a comma, a closing bracket or the end should be.
    std::uint32_t literal(std::string_view word, Type t, bool b) {
        if (s_.compare(p_, word.size(), word) != 0) unexpected();
        const std::uint32_t n = add(t);
        d_.nodes_[n].b = b;
        // Keeps the place in the text so that JsonValue::text() can return the word.
        d_.nodes_[n].first = static_cast<std::uint32_t>(p_);
        d_.nodes_[n].count = static_cast<std::uint32_t>(word.size());
        p_ += word.size();
        return n;
    }

    // Checks the JSON grammar by hand and only then converts, since from_chars alone would accept
    // forms such as "01".
    std::uint32_t number() {
        const std::size_t start = p_;
        bool integral = true;
        if (p_ < s_.size() && s_[p_] == '-') ++p_;
        auto digits = [&] {
            const std::size_t from = p_;
            while (p_ < s_.size() && s_[p_] >= '0' && s_[p_] <= '9') ++p_;
            return p_ - from;
        };
        if (p_ >= s_.size() || s_[p_] < '0' || s_[p_] > '9') {
            // Back to the start, so "-x" is reported at the minus sign.
            p_ = start;
            unexpected();
        }
        if (s_[p_] == '0') {
            ++p_;
            if (p_ < s_.size() && s_[p_] >= '0' && s_[p_] <= '9') fail("bad number: leading zero");
        } else {
            digits();
        }
        if (p_ < s_.size() && s_[p_] == '.') {
            ++p_;
            integral = false;
            if (!digits()) fail("bad number: no digits after '.'");
        }
        if (p_ < s_.size() && (s_[p_] == 'e' || s_[p_] == 'E')) {
            ++p_;
            integral = false;
            if (p_ < s_.size() && (s_[p_] == '+' || s_[p_] == '-')) ++p_;
            if (!digits()) fail("bad number: no digits in the exponent");
        }
        const char* b = s_.data() + start;
        const char* e = s_.data() + p_;
        // Starts as Float; the integer branches below change the type only when the conversion
        // fits.
        const std::uint32_t n = add(Type::Float);
        JsonDoc::Node& node = d_.nodes_[n];
        node.first = static_cast<std::uint32_t>(start);
        node.count = static_cast<std::uint32_t>(p_ - start);
        // Tries int64, then uint64, then double. 9223372036854775807 becomes Int,
        // 9223372036854775808 becomes Unsigned, and 20000000000000000000 or -9223372036854775809
        // falls through to double, where digits may be rounded.
        if (integral) {
            if (std::from_chars(b, e, node.i).ec == std::errc()) {
                node.type = Type::Int;
                return n;
            }
            if (*b != '-' && std::from_chars(b, e, node.u).ec == std::errc()) {
                node.type = Type::Unsigned;
                return n;
            }
        }
        const auto r = std::from_chars(b, e, node.d);
        // Reached for a value such as 1e400, which no double can hold.
        if (r.ec != std::errc()) fail("number out of range");
        return n;
    }

    // Reads a key or a string value. Without escapes the result is a range of the source text and
    // nothing is copied; the first backslash switches to the copying loop below.
    JsonDoc::Str string() {
        ++p_;  // the opening quote
        const std::size_t start = p_;
        while (p_ < s_.size()) {
            const unsigned char ch = static_cast<unsigned char>(s_[p_]);
            if (ch == '"') {
                JsonDoc::Str out{static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(p_ - start),
                                 false};
                ++p_;
                return out;
            }
            if (ch == '\\') break;
            if (ch < 0x20) fail("control character in a string");
            ++p_;
        }
        if (p_ >= s_.size()) fail("unexpected end of file in a string");
        // Escapes: the characters go to the side buffer.
        std::string& out = d_.escaped_;
        // All unescaped strings share one buffer, so this one is known by its start offset and its
        // length. Offsets stay right when the buffer grows; views into it would not.
        const std::size_t offset = out.size();
        // The part before the first backslash was scanned but not copied, so it is brought over
        // first.
        out.append(s_, start, p_ - start);
        while (true) {
            if (p_ >= s_.size()) fail("unexpected end of file in a string");
            const unsigned char ch = static_cast<unsigned char>(s_[p_]);
            if (ch == '"') {
                ++p_;
                return {static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(out.size() - offset),
                        true};
            }
            if (ch < 0x20) fail("control character in a string");
            if (ch != '\\') {
                out += static_cast<char>(ch);
                ++p_;
                continue;
            }
            ++p_;
            if (p_ >= s_.size()) fail("unexpected end of file in a string");
            const char esc = s_[p_++];
            switch (esc) {
                case '"':
                    out += '"';
                    break;
                case '\\':
                    out += '\\';
                    break;
                case '/':
                    out += '/';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u':
                    unicode(out);
                    break;
                default:
                    // p_ is already past the escape letter; stepping back makes the column point
                    // at it.
                    --p_;
                    fail(std::string("bad escape \\") + esc);
            }
        }
    }

    // Reads exactly four hex digits in either case, shifting each in from the right: "00e9" gives
    // 0xE9. The length test up front lets the loop read without further bounds checks.
    unsigned hex4() {
        if (p_ + 4 > s_.size()) fail("bad \\u escape");
        unsigned v = 0;
        for (int k = 0; k < 4; ++k) {
            const char ch = s_[p_++];
            v <<= 4;
            if (ch >= '0' && ch <= '9')
                v |= static_cast<unsigned>(ch - '0');
            else if (ch >= 'a' && ch <= 'f')
                v |= static_cast<unsigned>(ch - 'a' + 10);
            else if (ch >= 'A' && ch <= 'F')
                v |= static_cast<unsigned>(ch - 'A' + 10);
            else
                fail("bad \\u escape");
        }
        return v;
    }

    void unicode(std::string& out) {
        unsigned cp = hex4();
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (s_.compare(p_, 2, "\\u") != 0) fail("lone surrogate in \\u escape");
            p_ += 2;
            const unsigned low = hex4();
            if (low < 0xDC00 || low > 0xDFFF) fail("lone surrogate in \\u escape");
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            fail("lone surrogate in \\u escape");
        }
        // The ranges pick one to four bytes, each byte after the first carrying six bits: 0xE9
        // becomes C3 A9.
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    // Children are collected in elementScratch_ and moved to elements_ once the array closes, so
    // each array's children lie side by side even when they contain arrays. For [1,[2,3]] the
    // inner pair is stored first, at 0 and 1, and the outer pair follows at 2 and 3.
    std::uint32_t array(int depth) {
        if (depth > kMaxDepth) fail("nested deeper than " + std::to_string(kMaxDepth) + " levels");
        ++p_;
        const std::uint32_t n = add(Type::Array);
        // The scratch vector works as a stack shared by all open arrays; entries below base belong
        // to the enclosing ones.
        const std::size_t base = elementScratch_.size();
        ws();
        if (p_ < s_.size() && s_[p_] == ']') {
            ++p_;
        } else {
            while (true) {
                elementScratch_.push_back(value(depth));
                ws();
                if (p_ < s_.size() && s_[p_] == ',') {
                    ++p_;
                    continue;
                }
                if (p_ < s_.size() && s_[p_] == ']') {
                    ++p_;
                    break;
                }
                if (p_ >= s_.size()) unexpected();
                fail("expected ',' or ']'");
            }
        }
        // Looked up only now, because reading the children may have moved nodes_.
        JsonDoc::Node& node = d_.nodes_[n];
        node.first = static_cast<std::uint32_t>(d_.elements_.size());
        node.count = static_cast<std::uint32_t>(elementScratch_.size() - base);
        d_.elements_.insert(d_.elements_.end(), elementScratch_.begin() + static_cast<std::ptrdiff_t>(base),
                            elementScratch_.end());
        // Drops this array's entries, leaving the enclosing array's on top again.
        elementScratch_.resize(base);
        return n;
    }

    // Same scheme as array(), with memberScratch_ and members_, plus a duplicate check on each key
    // before its value is read. Members keep the order of the text.
    std::uint32_t object(int depth) {
        if (depth > kMaxDepth) fail("nested deeper than " + std::to_string(kMaxDepth) + " levels");
        ++p_;
        const std::uint32_t n = add(Type::Object);
        const std::size_t base = memberScratch_.size();
        // Only filled for objects with lots of keys. It holds positions, not views: the escaped keys'
        // buffer may move while the object is read.
        std::unordered_set<JsonDoc::Str, KeyHash, KeyEqual> many(0, KeyHash{d_}, KeyEqual{d_});
        ws();
        if (p_ < s_.size() && s_[p_] == '}') {
            ++p_;
        } else {
            while (true) {
                ws();
                if (p_ >= s_.size() || s_[p_] != '"') {
                    // Having members already means a comma was just read, so a '}' here is a
                    // trailing comma and gets its own message.
                    if (p_ >= s_.size()) unexpected();
                    fail(s_[p_] == '}' && memberScratch_.size() > base ? "expected a key after ','"
                                                                       : "expected a string key");
                }
                // The opening quote, where a duplicate is reported.
                const std::size_t keyAt = p_;
                const JsonDoc::Str key = string();
                // Used up before value() runs below; reading further strings may move the buffer
                // it points into.
                const std::string_view name = d_.chars(key.offset, key.length, key.unescaped);
                const std::size_t count = memberScratch_.size() - base;
                bool dup = false;
                // Up to 32 stored keys are compared one by one, which spares small objects the
                // hash set. The 33rd key loads the 32 earlier ones into it, and from then on
                // insert() does both the lookup and the recording.
                if (count < 32) {
                    for (std::size_t k = base; k < memberScratch_.size() && !dup; ++k) {
                        const JsonDoc::Str& o = memberScratch_[k].key;
                        dup = d_.chars(o.offset, o.length, o.unescaped) == name;
                    }
                } else {
                    if (many.empty()) {
                        for (std::size_t k = base; k < memberScratch_.size(); ++k)
                            many.insert(memberScratch_[k].key);
                    }
                    dup = !many.insert(key).second;
                }
                if (dup) {
                    p_ = keyAt;
                    fail("duplicate key \"" + std::string(name) + "\"");
                }
                ws();
                if (p_ >= s_.size() || s_[p_] != ':') {
                    if (p_ >= s_.size()) unexpected();
                    fail("expected ':' after a key");
                }
                ++p_;
                // The value is complete before the push, so a nested object has already removed
                // its own entries and members stay in order above base.
                memberScratch_.push_back({key, value(depth)});
                ws();
                if (p_ < s_.size() && s_[p_] == ',') {
                    ++p_;
                    continue;
                }
                if (p_ < s_.size() && s_[p_] == '}') {
                    ++p_;
                    break;
                }
                if (p_ >= s_.size()) unexpected();
                fail("expected ',' or '}'");
            }
        }
        JsonDoc::Node& node = d_.nodes_[n];
        node.first = static_cast<std::uint32_t>(d_.members_.size());
        node.count = static_cast<std::uint32_t>(memberScratch_.size() - base);
        d_.members_.insert(d_.members_.end(), memberScratch_.begin() + static_cast<std::ptrdiff_t>(base),
                           memberScratch_.end());
        memberScratch_.resize(base);
        return n;
    }

    // KeyHash and KeyEqual use this document too, to turn key positions into characters.
    JsonDoc& d_;
    const std::string& s_;
    std::size_t p_ = 0;
    std::vector<std::uint32_t> elementScratch_;
    std::vector<JsonDoc::Member> memberScratch_;
};

// Replaces whatever the document held, so handles and views from an earlier parse must not be used
// afterwards. `error` must point to a string; it is written on failure and left alone on success.
bool JsonDoc::parse(std::string text, std::string* error) {
    text_ = std::move(text);
    escaped_.clear();
    nodes_.clear();
    elements_.clear();
    members_.clear();
    // Positions are kept in 32 bits.
    if (text_.size() >= 0xFFFFFFFFu / 2) {
        *error = "line 1, column 1: file too large";
        // Leaves a single null node that serves both as the root and as the answer for absent
        // members.
        nodes_.emplace_back();
        null_ = 0;
        return false;
    }
    try {
        JsonParser(*this).run();
        // The null node for absent members goes after the tree, so the root keeps index 0.
        nodes_.emplace_back();
        null_ = static_cast<std::uint32_t>(nodes_.size() - 1);
        return true;
    } catch (const Failure& f) {
        std::size_t line = 1, lineStart = 0;
        for (std::size_t i = 0; i < f.at && i < text_.size(); ++i) {
            if (text_[i] == '\n') {
                ++line;
                lineStart = i + 1;
            }
        }
        *error = "line " + std::to_string(line) + ", column " + std::to_string(f.at - lineStart + 1) + ": " +
                 f.what;
        // Clearing the nodes is enough: child entries already stored are reachable only through
        // array and object nodes.
        nodes_.clear();
        nodes_.emplace_back();  // a null root, so a failed document still reads safely
        null_ = 0;
        return false;
    }
}

// ---- reading ----------------------------------------------------------------------------------------

JsonValue::Type JsonValue::type() const {
    return doc_->nodes_[index_].type;
}

// Int, Unsigned and Float differ only in storage, so messages call them all "number".
const char* JsonValue::typeName() const {
    switch (type()) {
        case Type::Null:
            return "null";
        case Type::Bool:
            return "boolean";
        case Type::Int:
        case Type::Unsigned:
        case Type::Float:
            return "number";
        case Type::String:
            return "string";
        case Type::Array:
            return "array";
        case Type::Object:
            return "object";
    }
    return "?";
}

// False for any node that is not the literal true, since only literal() sets the flag.
bool JsonValue::boolean() const {
    return doc_->nodes_[index_].b;
}

// Reads the union without looking at the type, so it has meaning only when type() is Int. number()
// converts from whichever form was stored.
std::int64_t JsonValue::integer() const {
    return doc_->nodes_[index_].i;
}

std::uint64_t JsonValue::unsignedInteger() const {
    return doc_->nodes_[index_].u;
}

// Integers beyond 2^53 may lose low digits here; use integer() or unsignedInteger() for exact
// values. Anything that is not a number gives 0.
double JsonValue::number() const {
    const JsonDoc::Node& n = doc_->nodes_[index_];
    switch (n.type) {
        case Type::Int:
            return static_cast<double>(n.i);
        case Type::Unsigned:
            return static_cast<double>(n.u);
        case Type::Float:
            return n.d;
        default:
            return 0;
    }
}

// Empty for other types, so an empty result alone does not tell "" from a value that is no string.
std::string_view JsonValue::str() const {
    const JsonDoc::Node& n = doc_->nodes_[index_];
    return n.type == Type::String ? doc_->chars(n.first, n.count, n.unescaped) : std::string_view();
}

// Meant for scalars. In arrays and objects first and count index the child lists, not characters.
// The null that stands for an absent member gives an empty view.
std::string_view JsonValue::text() const {
    const JsonDoc::Node& n = doc_->nodes_[index_];
    return doc_->chars(n.first, n.count, n.unescaped);
}

std::size_t JsonValue::size() const {
    const JsonDoc::Node& n = doc_->nodes_[index_];
    return n.type == Type::Array || n.type == Type::Object ? n.count : 0;
}

// Needs an array and i < size(); neither is checked. The same holds for key() and value() on
// objects.
JsonValue JsonValue::operator[](std::size_t i) const {
    return {doc_, doc_->elements_[doc_->nodes_[index_].first + i]};
}

std::string_view JsonValue::key(std::size_t i) const {
    const JsonDoc::Str& k = doc_->members_[doc_->nodes_[index_].first + i].key;
    return doc_->chars(k.offset, k.length, k.unescaped);
}

JsonValue JsonValue::value(std::size_t i) const {
    return {doc_, doc_->members_[doc_->nodes_[index_].first + i].value};
}

// Tells an absent member from one written as null, which get() alone cannot do.
bool JsonValue::has(std::string_view name) const {
    if (!isObject()) return false;
    for (std::size_t i = 0; i < size(); ++i) {
        if (key(i) == name) return true;
    }
    return false;
}

// A linear search, so looking up many names in a large object costs more than walking it once by
// index. A value that is no object yields null too, which lets calls be chained: get("a").get("b")
// is null when "a" is absent.
JsonValue JsonValue::get(std::string_view name) const {
    if (isObject()) {
        for (std::size_t i = 0; i < size(); ++i) {
            if (key(i) == name) return value(i);
        }
    }
    return {doc_, doc_->nullIndex()};
}

}  // namespace cb
