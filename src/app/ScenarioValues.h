#pragma once
// Field values in a scenario's own syntax ("true", "2.5", "[1, 2]", "[x, y, z]", "Paused", "none", a
// path), read against the field's type when the line is read, then compared with or written to the
// field when the step runs.
#include <memory>
#include <string>
#include <vector>

#include "app/Scenario.h"

namespace cb::scenario {

struct FieldValue {
    const FieldType* type = nullptr;
    std::string text;  // as written, for reports
    bool none = false;
    bool b = false;
    long long i = 0;
    double d = 0;
    float f[4] = {0, 0, 0, 1};
    std::string s;  // String; template name; asset path
    std::shared_ptr<const Template> tpl;
    bool isPath = false;  // references and Value: an object named by a path
    ObjectPath path;
    Value value;  // Value scalars
    std::vector<FieldValue> items;
};

// Throws ParseError when the token cannot be a value of that type; templates are found in `engine`.
FieldValue parseFieldValue(const Token& token, const FieldType& type, Engine& engine);
// Whether the field at `field` holds the value (floats within 1e-4); `actual` gets the field spelled out.
bool fieldMatches(const FieldValue& want, const void* field, const Context& c, std::string* actual);
// Sets the field; false with `why` when an object the value names is not there.
bool setField(const FieldValue& v, void* field, const Context& c, std::string* why);
// A field's value the way a scenario writes it.
std::string showField(const FieldType& type, const void* field);
std::string showFloat(double v);

// The optional argument of a call: true/false, a number, "text", none, or a path (set in `path`).
Value parseArgument(const Token& token, bool* isPath, ObjectPath* path);

}  // namespace cb::scenario
