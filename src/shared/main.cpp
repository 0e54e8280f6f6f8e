/* The game's own entry is torvanel_main; it owns the loop from here on. */
#include "platform.h"

int main(int argc, char *argv[]) {
    return torvanel_main(argc, argv);
}
