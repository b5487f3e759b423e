#include "app/Subsystems.h"

#include "app/Desktop.h"

namespace cb {

void installSubsystems(Engine& engine, const Options& options) {
    installPresentation(engine, options);
}

}  // namespace cb
