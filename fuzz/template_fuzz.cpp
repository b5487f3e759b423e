// Template files: one object at the root, naming other templates and assets.
#include "FuzzSupport.h"
#include "platform/engine/ScenePlan.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    auto plan =
        cb::compileTemplate(cbfuzz::engine(), cbfuzz::text(data, size), "templates/Fuzz.json", &error);
    if (!plan && error.rfind("templates/Fuzz.json: ", 0) != 0) __builtin_trap();
    return 0;
}
