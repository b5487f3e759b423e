/*
 * Passes the command line to runGame and exits with its result.
 */
#include "app/Game.h"

int main(int argc, char** argv) {
    return cb::runGame(argc, argv);
}
