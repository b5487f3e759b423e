#pragma once
// JSON text for people to read, built as a small tree and printed with two-space indents; a short
// list of numbers or words stays on one line ([0, 1.5, 10]). The engine's JSON reader (JsonDoc) reads
// back exactly what was put in: numbers come out in the shortest form that reads back to the same
// value, strings byte for byte.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cb {

class JsonOut {
  public:
    JsonOut() = default;  // null
    static JsonOut of(bool b);
    static JsonOut of(std::int64_t i);
    static JsonOut of(int i) { return of(static_cast<std::int64_t>(i)); }
    static JsonOut of(std::string_view s);
    static JsonOut of(const char* s) { return of(std::string_view(s)); }
    static JsonOut of(const std::string& s) { return of(std::string_view(s)); }
    // A float written so that reading it back as a double and narrowing gives the same float.
    // `point`: with a decimal point even when whole (2.0), for readers that tell 2 from 2.0. JSON has
    // no infinities or NaN: those come out as null.
    static JsonOut ofFloat(float f, bool point = false);
    static JsonOut ofDouble(double d);
    static JsonOut array();
    static JsonOut object();

    bool isNull() const { return kind_ == Kind::Null; }
    // Arrays: appends. Objects: appends a member (keys are not checked for repeats).
    JsonOut& push(JsonOut item);
    JsonOut& set(std::string key, JsonOut value);
    // Objects: puts a member at `index` (0 first).
    JsonOut& insert(std::size_t index, std::string key, JsonOut value);
    std::size_t size() const { return kind_ == Kind::Object ? members_.size() : items_.size(); }
    // Printed on one line however long ("{"frame": 6, "keys": [["W", 3]]}"): long lists of small
    // records stay one record a line.
    JsonOut& oneLine() {
        oneLine_ = true;
        return *this;
    }

    std::string text() const;

  private:
    enum class Kind { Null, Scalar, Array, Object };
    void print(std::string& out, int indent) const;
    bool shortLine() const;

    void printOneLine(std::string& out) const;

    Kind kind_ = Kind::Null;
    bool oneLine_ = false;
    std::string scalar_;  // the JSON text of a scalar
    std::vector<JsonOut> items_;
    std::vector<std::pair<std::string, JsonOut>> members_;
};

// `s` as a JSON string literal, quotes included.
std::string jsonQuote(std::string_view s);

}  // namespace cb
