#include "render/math/MathTables.h"

#include <cstring>

namespace OV::Render {

uint8_t g_ConsoleTableBlock[kConsoleTableBlockSize] = {};

namespace {
constexpr Content::ModuleDataRecord kFixedMathRecords[] = {
    Content::CopyRecord(kFixedMathModule, kConsoleTableBlockFileOffset, g_ConsoleTableBlock),
};
}  // namespace

Content::ModuleDataSection FixedMathModuleData() { return {"render/math", kFixedMathRecords, {}, {}}; }

void ClearConsoleTableBlock() { std::memset(g_ConsoleTableBlock, 0, sizeof g_ConsoleTableBlock); }

}  // namespace OV::Render
