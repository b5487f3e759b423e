#pragma once
// A read-only JSON document for scene files: the whole tree lives in three flat arrays and strings
// point into the text, so a large scene parses with a handful of allocations. Errors carry the line
// and column; duplicate keys and nesting deeper than 200 levels are refused.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cb {

class JsonDoc;

class JsonValue {
  public:
    enum class Type : std::uint8_t { Null, Bool, Int, Unsigned, Float, String, Array, Object };

    JsonValue(const JsonDoc* doc, std::uint32_t index) : doc_(doc), index_(index) {}

    Type type() const;
    const char* typeName() const;  // "null", "boolean", "number", "string", "array", "object"
    bool isNull() const { return type() == Type::Null; }
    bool isBool() const { return type() == Type::Bool; }
    bool isNumber() const { return type() == Type::Int || type() == Type::Unsigned || type() == Type::Float; }
    bool isString() const { return type() == Type::String; }
    bool isArray() const { return type() == Type::Array; }
    bool isObject() const { return type() == Type::Object; }

    bool boolean() const;
    std::int64_t integer() const;           // Int
    std::uint64_t unsignedInteger() const;  // Unsigned: integers above the int64 range
    double number() const;                  // any number
    std::string_view str() const;           // String
    std::string_view text() const;          // a number or literal as written

    // Arrays and objects.
    std::size_t size() const;
    JsonValue operator[](std::size_t i) const;  // array element
    std::string_view key(std::size_t i) const;  // object member i
    JsonValue value(std::size_t i) const;
    // The member of that name; isNull() and !found when absent.
    bool has(std::string_view name) const;
    JsonValue get(std::string_view name) const;

  private:
    const JsonDoc* doc_;
    std::uint32_t index_;
};

class JsonDoc {
  public:
    // Parses `text`; false with `error` = "line L, column C: what" when it is not one JSON value.
    bool parse(std::string text, std::string* error);
    JsonValue root() const { return {this, 0}; }

  private:
    friend class JsonValue;
    friend class JsonParser;
    struct Str {
        std::uint32_t offset = 0, length = 0;
        bool unescaped = false;  // in escaped_ rather than the text
    };
    struct Node {
        JsonValue::Type type = JsonValue::Type::Null;
        bool b = false;
        union {
            std::int64_t i;
            std::uint64_t u;
            double d;
        };
        // Strings: the characters; numbers: the text as written; arrays and objects: their children.
        std::uint32_t first = 0, count = 0;
        bool unescaped = false;
        Node() : i(0) {}
    };
    struct Member {
        Str key;
        std::uint32_t value;
    };
    std::string_view chars(std::uint32_t offset, std::uint32_t length, bool unescaped) const {
        return std::string_view(unescaped ? escaped_ : text_).substr(offset, length);
    }

    std::uint32_t nullIndex() const { return null_; }

    std::string text_;
    std::string escaped_;
    std::uint32_t null_ = 0;  // a null node, for members that are absent
    std::vector<Node> nodes_;
    std::vector<std::uint32_t> elements_;
    std::vector<Member> members_;
};

}  // namespace cb
