// OV.Desktop: the game.
#include "core/host/Startup.h"

int main(int argc, char** argv) { return OV::Core::AppMain(argc, argv); }
