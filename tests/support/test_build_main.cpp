// The test build of the game: the shipped game plus the components that exist only for tests
// (FixtureTypes.h), for the scenario files whose scenes use them.
#include "FixtureTypes.h"
#include "app/Game.h"
#include "app/Types.h"

int main(int argc, char** argv) {
    cb::registerAllTypes();
    cb::registerFixtureTypes();
    return cb::runGame(argc, argv);  // its own registration finds every type already there
}
