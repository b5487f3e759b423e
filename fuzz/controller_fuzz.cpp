// Animator controller files.
#include "FuzzSupport.h"
#include "platform/anim/AnimatorController.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    cbfuzz::engine();  // the field tables the file is read through
    std::string error;
    cb::AnimatorController::parse(cbfuzz::text(data, size), &error);
    return 0;
}
