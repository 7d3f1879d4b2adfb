// OV.Extract: unpacks and converts a disc image into the game's data folder.
#include "extract/Extractor.h"

int main(int argc, char** argv) { return OV::Extract::ExtractToolMain(argc, argv); }
