// Scene files: read, checked and resolved (templates and assets from the repository's asset folder)
// into a plan, or refused with one message naming the file.
#include "FuzzSupport.h"
#include "platform/engine/ScenePlan.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    auto plan = cb::compileScene(cbfuzz::engine(), cbfuzz::text(data, size), "fuzz.json", &error);
    if (!plan && error.rfind("fuzz.json: ", 0) != 0) __builtin_trap();
    if (plan) cb::planObjectCount(*plan);
    return 0;
}
