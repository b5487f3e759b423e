#include "app/Game.h"

namespace cb {
int runGame(int, char**) { return 0; }
}  // namespace cb
