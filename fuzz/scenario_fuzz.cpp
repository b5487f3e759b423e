// Scenario files: every line read and checked (nothing is played), or the file refused as malformed.
#include <sstream>

#include "FuzzSupport.h"
#include "app/Scenario.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::ostringstream report;
    const int status =
        cb::scenario::check(cbfuzz::engine(), cbfuzz::text(data, size), "fuzz.scenario", report);
    if (status != 0 && status != 2) __builtin_trap();
    return 0;
}
