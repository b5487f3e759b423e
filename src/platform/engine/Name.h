#pragma once
// Interned names: an operation, field or message name becomes a small integer once, so dispatch
// compares integers.
#include <cstdint>
#include <string>
#include <string_view>

namespace cb {

using NameId = std::uint32_t;
constexpr NameId kNoName = 0;

NameId intern(std::string_view name);
// The id of a name that was interned before, or kNoName; never adds one.
NameId findName(std::string_view name);
const std::string& nameOf(NameId id);

}  // namespace cb
