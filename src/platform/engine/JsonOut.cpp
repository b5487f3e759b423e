/*
 * Builds a JSON document as a tree of nodes and prints it as indented text. A scalar is turned
 * into its final JSON text when it is created, so printing only joins strings; arrays and objects
 * own their children by value. text() starts the recursive print, which sets containers out over
 * several lines unless they are empty, short or marked for one line, and a marked node hands its
 * whole subtree to printOneLine.
 */
#include "platform/engine/JsonOut.h"

#include <charconv>
#include <cmath>

namespace cb {

namespace {

// Counts the list's own characters, brackets included, but not the indent or the key before it.
constexpr std::size_t kShortLine = 72;

// Without a precision, to_chars gives the shortest digits that read back to the same double, 24
// characters at most, so the buffer is large enough. It writes no terminator; r.ptr marks the end.
std::string chars(double d) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, d);
    return std::string(buf, r.ptr);
}

}  // namespace

std::string jsonQuote(std::string_view s) {
    std::string out = "\"";
    for (const char ch : s) {
        const auto u = static_cast<unsigned char>(ch);
        switch (ch) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                if (u < 0x20) {
                    static const char* hex = "0123456789abcdef";
                    out += "\\u00";
                    out += hex[u >> 4];
                    out += hex[u & 15];
                } else {
                    out += ch;
                }
        }
    }
    return out + "\"";
}

JsonOut JsonOut::of(bool b) {
    JsonOut j;
    j.kind_ = Kind::Scalar;
    j.scalar_ = b ? "true" : "false";
    return j;
}

JsonOut JsonOut::of(std::int64_t i) {
    JsonOut j;
    j.kind_ = Kind::Scalar;
    j.scalar_ = std::to_string(i);
    return j;
}

JsonOut JsonOut::of(std::string_view s) {
    JsonOut j;
    j.kind_ = Kind::Scalar;
    j.scalar_ = jsonQuote(s);
    return j;
}

JsonOut JsonOut::ofFloat(float f, bool point) {
    JsonOut j;
    // The node is still null at this point, which is how infinities and NaN come out as null.
    if (!std::isfinite(f)) return j;
    j.kind_ = Kind::Scalar;
    // Negative zero compares equal to 0, so this replaces it with the positive one.
    if (f == 0) f = 0;  // no "-0"
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, f);
    j.scalar_.assign(buf, r.ptr);
    // The shortest float form may sit so near a rounding edge that the double read lands across it.
    double back = 0;
    std::from_chars(j.scalar_.data(), j.scalar_.data() + j.scalar_.size(), back);
    // Falls back to the digits of the float's exact value as a double; these are longer, but
    // narrow to the same float.
    if (static_cast<float>(back) != f) j.scalar_ = chars(static_cast<double>(f));
    // An exponent already marks the number as a float, and "1e+10" with ".0" added would not be
    // valid JSON. A plain "2" becomes "2.0".
    if (point && j.scalar_.find_first_of(".e") == std::string::npos) j.scalar_ += ".0";
    return j;
}

JsonOut JsonOut::ofDouble(double d) {
    JsonOut j;
    if (!std::isfinite(d)) return j;
    j.kind_ = Kind::Scalar;
    j.scalar_ = chars(d == 0 ? 0.0 : d);
    return j;
}

JsonOut JsonOut::array() {
    JsonOut j;
    j.kind_ = Kind::Array;
    return j;
}

JsonOut JsonOut::object() {
    JsonOut j;
    j.kind_ = Kind::Object;
    return j;
}

// Meant for arrays: the kind is not changed, and the other kinds do not print `items_`.
JsonOut& JsonOut::push(JsonOut item) {
    items_.push_back(std::move(item));
    return *this;
}

JsonOut& JsonOut::set(std::string key, JsonOut value) {
    members_.emplace_back(std::move(key), std::move(value));
    return *this;
}

JsonOut& JsonOut::insert(std::size_t index, std::string key, JsonOut value) {
    // An index past the end appends, so with 3 members index 9 acts as 3.
    if (index > members_.size()) index = members_.size();
    members_.insert(members_.begin() + static_cast<std::ptrdiff_t>(index),
                    {std::move(key), std::move(value)});
    return *this;
}

// Only a list of scalars and nulls qualifies; a nested container, even an empty one, rules it out.
// Each item counts 2 for its separator, the last one too, so [0, 1.5, 10] measures 14 though it
// prints as 12.
bool JsonOut::shortLine() const {
    if (kind_ != Kind::Array) return false;
    std::size_t length = 2;
    for (const JsonOut& item : items_) {
        if (item.kind_ != Kind::Scalar && item.kind_ != Kind::Null) return false;
        // A null has no scalar text, so its four letters are counted by hand.
        length += (item.kind_ == Kind::Null ? 4 : item.scalar_.size()) + 2;
    }
    return length <= kShortLine;
}

// Calls itself for the children and never goes back to print, so neither their length nor their
// own marks can break the line.
void JsonOut::printOneLine(std::string& out) const {
    switch (kind_) {
        case Kind::Null:
            out += "null";
            return;
        case Kind::Scalar:
            out += scalar_;
            return;
        case Kind::Array:
            out += "[";
            for (std::size_t i = 0; i < items_.size(); ++i) {
                if (i) out += ", ";
                items_[i].printOneLine(out);
            }
            out += "]";
            return;
        case Kind::Object:
            out += "{";
            for (std::size_t i = 0; i < members_.size(); ++i) {
                if (i) out += ", ";
                out += jsonQuote(members_[i].first) + ": ";
                members_[i].second.printOneLine(out);
            }
            out += "}";
            return;
    }
}

// The caller has already written the indent or key in front of this node and adds the comma or
// newline after it. `indent` is the column of the line it starts on, which is where a closing
// bracket goes.
void JsonOut::print(std::string& out, int indent) const {
    if (oneLine_) {
        printOneLine(out);
        return;
    }
    const std::string inner(static_cast<std::size_t>(indent + 2), ' ');
    const std::string closing(static_cast<std::size_t>(indent), ' ');
    switch (kind_) {
        case Kind::Null:
            out += "null";
            return;
        case Kind::Scalar:
            out += scalar_;
            return;
        case Kind::Array:
            if (items_.empty()) {
                out += "[]";
            } else if (shortLine()) {
                out += "[";
                for (std::size_t i = 0; i < items_.size(); ++i) {
                    if (i) out += ", ";
                    items_[i].print(out, indent);
                }
                out += "]";
            } else {
                out += "[\n";
                for (std::size_t i = 0; i < items_.size(); ++i) {
                    out += inner;
                    items_[i].print(out, indent + 2);
                    // JSON allows no comma after the last item, so that one gets the newline
                    // alone.
                    out += i + 1 < items_.size() ? ",\n" : "\n";
                }
                out += closing + "]";
            }
            return;
        case Kind::Object:
            // Handled apart, as the general form would put the two braces on separate lines.
            if (members_.empty()) {
                out += "{}";
                return;
            }
            out += "{\n";
            for (std::size_t i = 0; i < members_.size(); ++i) {
                out += inner + jsonQuote(members_[i].first) + ": ";
                members_[i].second.print(out, indent + 2);
                out += i + 1 < members_.size() ? ",\n" : "\n";
            }
            out += closing + "}";
            return;
    }
}

std::string JsonOut::text() const {
    std::string out;
    print(out, 0);
    // The final newline is added here because print also runs for nested nodes.
    return out + "\n";
}

}  // namespace cb
