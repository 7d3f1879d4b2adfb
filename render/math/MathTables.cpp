#include "render/math/MathTables.h"

#include <cstring>

namespace OV::Render {

uint8_t g_ConsoleTableBlock[kConsoleTableBlockSize] = {};

void ClearConsoleTableBlock() { std::memset(g_ConsoleTableBlock, 0, sizeof g_ConsoleTableBlock); }

}  // namespace OV::Render
