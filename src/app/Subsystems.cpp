#include "app/Subsystems.h"

namespace cb {

void installSubsystems(Engine& engine, const Options& options) {
    (void)engine;
    (void)options;
}

}  // namespace cb
