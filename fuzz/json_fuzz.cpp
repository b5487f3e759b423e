// The JSON reader every data file goes through: any text parses or is refused with a position, and a
// parsed document reads back whole.
#include "FuzzSupport.h"
#include "platform/engine/JsonDoc.h"

namespace {
std::size_t walk(const cb::JsonValue& v) {
    std::size_t n = 1;
    if (v.isArray()) {
        for (std::size_t i = 0; i < v.size(); ++i) n += walk(v[i]);
    } else if (v.isObject()) {
        for (std::size_t i = 0; i < v.size(); ++i) {
            n += v.key(i).size() + walk(v.value(i));
            n += v.get(v.key(i)).isNull();
        }
    } else if (v.isString()) {
        n += v.str().size();
    } else if (v.isNumber()) {
        n += v.text().size() + static_cast<std::size_t>(v.number() != 0);
    }
    return n;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    cb::JsonDoc doc;
    std::string error;
    if (doc.parse(cbfuzz::text(data, size), &error)) {
        walk(doc.root());
    } else if (error.rfind("line ", 0) != 0) {
        __builtin_trap();  // a refusal always says where
    }
    return 0;
}
