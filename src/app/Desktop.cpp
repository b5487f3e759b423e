#include "app/Desktop.h"

namespace cb {

// The windowed loop arrives with the desktop backend; until then every run is headless.
int runDesktop(Engine&, const Options&) { return -1; }

}  // namespace cb
