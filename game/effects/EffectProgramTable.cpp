// The program table of the effect plug-ins and the start index of each plug-in's
// programs. Slot k of plug-in n is table slot start[n] + k; empty slots are null.

#include "game/effects/EffectPrograms.h"

namespace OV::Game {

// Holds the programs of all plug-ins back to back in one flat table, with a second array giving
// where each plug-in's run begins. A lookup takes the plug-in number, reads its start index, adds
// the slot within the plug-in and gets a function pointer or null. Compile-time counters then
// check the totals of both arrays, so an edit that shifts or drops entries tends to stop the
// build. The same function stands in many slots, so a pointer doesn't tell which plug-in it came
// from; the slot index does. The order of entries is the data: inserting one moves every later
// start index.
const EffectProgram g_EffectProgramTable[kEffectProgramTableSlots] = {
    WaveGridProgram,  // 0: 5.0
    RotatingQuadEmitterProgram,  // 1: 44.0
    ArcBoltEmitterProgram,  // 2: 45.0
    ClosedRingProgram,  // 3: 47.0
    RotatingQuadEmitterProgram,  // 4: 48.0
    WideArcParticleProgram,  // 5: 49.0
    MultiQuadRingProgram,  // 6: 49.1
    RotatingQuadEmitterProgram2,  // 7: 49.2
    StackedRingProgram,  // 8: 49.3
    MultiQuadRingProgram,  // 9: 50.0
    WideArcParticleProgram,  // 10: 50.1
    nullptr,  // 11: 50.2
    FourWrapClosedRingProgram,  // 12: 51.0
    RingVariantProgramA,  // 13: 52.0
    WaveGridProgram2,  // 14: 53.0
    ClosedRingProgram,  // 15: 53.1
    WaveGridProgram,  // 16: 54.0
    ClosedRingProgram,  // 17: 54.1
    WaveGridProgram,  // 18: 55.0
    ClosedRingProgram,  // 19: 55.1
    WaveGridProgram2,  // 20: 56.0
    ClosedRingProgram,  // 21: 56.1
    ArcBoltEmitterProgram,  // 22: 57.0
    nullptr,  // 23: 57.1
    WideArcParticleProgram,  // 24: 57.2
    ArcParticleProgram,  // 25: 57.3
    ArcBoltEmitterProgram,  // 26: 58.0
    nullptr,  // 27: 58.1
    WideArcParticleProgram,  // 28: 58.2
    ArcParticleProgram,  // 29: 58.3
    ArcBoltEmitterProgram,  // 30: 59.0
    nullptr,  // 31: 59.1
    WideArcParticleProgram,  // 32: 59.2
    ArcParticleProgram,  // 33: 59.3
    ArcBoltEmitterProgram,  // 34: 60.0
    nullptr,  // 35: 60.1
    WideArcParticleProgram,  // 36: 60.2
    ArcParticleProgram,  // 37: 60.3
    LayeredShellProgram,  // 38: 61.0
    WaveGridProgram2,  // 39: 61.1
    MultiQuadRingProgram,  // 40: 61.2
    ClosedRingProgram,  // 41: 61.3
    LayeredShellProgram,  // 42: 62.0
    WaveGridProgram2,  // 43: 62.1
    MultiQuadRingProgram,  // 44: 62.2
    ClosedRingProgram,  // 45: 62.3
    LayeredShellProgram,  // 46: 63.0
    WaveGridProgram2,  // 47: 63.1
    MultiQuadRingProgram,  // 48: 63.2
    ClosedRingProgram,  // 49: 63.3
    LayeredShellProgram,  // 50: 64.0
    WaveGridProgram2,  // 51: 64.1
    MultiQuadRingProgram,  // 52: 64.2
    ClosedRingProgram,  // 53: 64.3
    StackedRingProgram,  // 54: 65.0
    ClosedRingProgram,  // 55: 65.1
    MultiQuadRingProgram,  // 56: 65.2
    LineArcBoltEmitterProgram,  // 57: 65.3
    StackedRingProgram,  // 58: 66.0
    ClosedRingProgram,  // 59: 66.1
    MultiQuadRingProgram,  // 60: 66.2
    LineArcBoltEmitterProgram,  // 61: 66.3
    StackedRingProgram,  // 62: 67.0
    ClosedRingProgram,  // 63: 67.1
    MultiQuadRingProgram,  // 64: 67.2
    LineArcBoltEmitterProgram,  // 65: 67.3
    StackedRingProgram,  // 66: 68.0
    ClosedRingProgram,  // 67: 68.1
    MultiQuadRingProgram,  // 68: 68.2
    LineArcBoltEmitterProgram,  // 69: 68.3
    RotatingTriangleProgram,  // 70: 69.0
    WideArcParticleProgram,  // 71: 69.1
    RotatingQuadEmitterProgram2,  // 72: 69.2
    RotatingTriangleProgram,  // 73: 70.0
    WideArcParticleProgram,  // 74: 70.1
    RotatingQuadEmitterProgram2,  // 75: 70.2
    RotatingTriangleProgram,  // 76: 71.0
    WideArcParticleProgram,  // 77: 71.1
    RotatingQuadEmitterProgram2,  // 78: 71.2
    RotatingTriangleProgram,  // 79: 72.0
    WideArcParticleProgram,  // 80: 72.1
    RotatingQuadEmitterProgram2,  // 81: 72.2
    RotatingQuadEmitterProgram2,  // 82: 73.0
    MultiQuadRingProgram2,  // 83: 73.1
    ArcParticleProgram,  // 84: 73.2
    StackedRingProgram,  // 85: 73.3
    WaveGridProgram2,  // 86: 73.4
    RotatingQuadEmitterProgram2,  // 87: 74.0
    MultiQuadRingProgram2,  // 88: 74.1
    ArcParticleProgram,  // 89: 74.2
    StackedRingProgram,  // 90: 74.3
    WaveGridProgram,  // 91: 74.4
    RotatingQuadEmitterProgram2,  // 92: 75.0
    MultiQuadRingProgram2,  // 93: 75.1
    ArcParticleProgram,  // 94: 75.2
    StackedRingProgram,  // 95: 75.3
    WaveGridProgram2,  // 96: 75.4
    RotatingQuadEmitterProgram2,  // 97: 76.0
    MultiQuadRingProgram2,  // 98: 76.1
    ArcParticleProgram,  // 99: 76.2
    StackedRingProgram,  // 100: 76.3
    WaveGridProgram2,  // 101: 76.4
    RotatingTriangleProgram,  // 102: 77.0
    RingVariantProgramA,  // 103: 77.1
    WaveGridProgram2,  // 104: 77.2
    FourWrapLayeredShellProgram,  // 105: 77.3
    ClosedRingProgram,  // 106: 77.4
    RotatingTriangleProgram,  // 107: 78.0
    RingVariantProgramA,  // 108: 78.1
    WaveGridProgram2,  // 109: 78.2
    FourWrapLayeredShellProgram,  // 110: 78.3
    ClosedRingProgram,  // 111: 78.4
    RotatingTriangleProgram,  // 112: 79.0
    RingVariantProgramA,  // 113: 79.1
    WaveGridProgram2,  // 114: 79.2
    FourWrapLayeredShellProgram,  // 115: 79.3
    ClosedRingProgram,  // 116: 79.4
    RotatingTriangleProgram,  // 117: 80.0
    RingVariantProgramA,  // 118: 80.1
    WaveGridProgram2,  // 119: 80.2
    FourWrapLayeredShellProgram,  // 120: 80.3
    ClosedRingProgram,  // 121: 80.4
    nullptr,  // 122: 81.0
    nullptr,  // 123: 81.1
    StackedRingProgram,  // 124: 81.2
    MultiQuadRingProgram,  // 125: 81.3
    FourWrapClosedRingProgram,  // 126: 81.4
    ArcBoltEmitterProgram,  // 127: 82.0
    WaveGridProgram2,  // 128: 82.1
    ClosedRingProgram,  // 129: 82.2
    RotatingQuadEmitterProgram,  // 130: 83.0
    WaveGridProgram2,  // 131: 84.0
    ClosedRingProgram,  // 132: 84.1
    WaveGridProgram2,  // 133: 85.0
    RotatingQuadEmitterProgram2,  // 134: 85.1
    FourWrapClosedRingProgram,  // 135: 86.0
    StackedRingProgram,  // 136: 86.1
    WaveGridProgram2,  // 137: 86.2
    ArcParticleProgram,  // 138: 86.3
    FourWrapLayeredShellProgram,  // 139: 87.0
    FourWrapClosedRingProgram,  // 140: 87.1
    WaveGridProgram2,  // 141: 87.2
    ArcParticleProgram,  // 142: 87.3
    LineArcBoltEmitterProgram,  // 143: 87.4
    ArcBoltEmitterProgram,  // 144: 102.0
    ArcBoltEmitterProgram,  // 145: 114.0
    LineArcBoltEmitterProgram,  // 146: 114.1
    FourWrapLayeredShellProgram,  // 147: 128.0
    FourWrapClosedRingProgram,  // 148: 128.1
    RepeatedStackedRingProgram,  // 149: 128.2
    WaveGridProgram2,  // 150: 128.3
    FourWrapLayeredShellProgram,  // 151: 128.4
    nullptr,  // 152: 128.5
    EffectCameraProgram,  // 153: 128.6
    ArcParticleProgram,  // 154: 128.7
    TransposedMultiQuadRingProgram,  // 155: 129.0
    nullptr,  // 156: 129.1
    RotatingTriangleProgram,  // 157: 129.2
    FourWrapLayeredShellProgram,  // 158: 129.3
    TransposedMultiQuadRingProgram,  // 159: 129.4
    RepeatedStackedRingProgram,  // 160: 129.5
    RotatingQuadEmitterProgram,  // 161: 131.0
    RotatingQuadEmitterProgram,  // 162: 133.0
    ArcParticleProgram,  // 163: 134.0
    ClosedRingProgram,  // 164: 134.1
    nullptr,  // 165: 135.0
    ClosedRingProgram,  // 166: 135.1
    nullptr,  // 167: 135.2
    WideArcParticleProgram,  // 168: 135.3
    WaveGridProgram2,  // 169: 136.0
    ClosedRingProgram,  // 170: 136.1
    RotatingTriangleProgram,  // 171: 137.0
    ArcParticleProgram,  // 172: 137.1
    WaveGridProgram2,  // 173: 137.2
    RotatingQuadEmitterProgram2,  // 174: 137.3
    StackedRingProgram,  // 175: 138.0
    MultiQuadRingProgram,  // 176: 138.1
    WaveGridProgram2,  // 177: 138.2
    RotatingQuadEmitterProgram2,  // 178: 138.3
    RotatingQuadEmitterProgram2,  // 179: 139.0
    WaveGridProgram2,  // 180: 139.1
    ArcBoltEmitterProgram,  // 181: 140.0
    ArcParticleProgram,  // 182: 141.0
    WaveGridProgram2,  // 183: 142.0
    FourWrapClosedRingProgram,  // 184: 142.1
    MultiQuadRingProgram,  // 185: 142.2
    RepeatedStackedRingProgram,  // 186: 142.3
    RotatingQuadEmitterProgram2,  // 187: 143.0
    ClosedRingProgram,  // 188: 143.1
    RotatingQuadEmitterProgram,  // 189: 144.0
    RotatingQuadEmitterProgram,  // 190: 145.0
    RotatingQuadEmitterProgram2,  // 191: 146.0
    WideLayeredShellProgram,  // 192: 146.1
    LineArcBoltEmitterProgram,  // 193: 146.2
    TransposedMultiQuadRingProgram,  // 194: 146.3
    ArcParticleProgram,  // 195: 146.4
    MultiQuadRingProgram,  // 196: 147.0
    LineArcBoltEmitterProgram,  // 197: 147.1
    ArcParticleProgram,  // 198: 148.0
    RotatingQuadEmitterProgram2,  // 199: 148.1
    MultiQuadRingProgram,  // 200: 149.0
    RotatingQuadEmitterProgram2,  // 201: 150.0
    WaveGridProgram2,  // 202: 150.1
    LayeredShellProgram,  // 203: 150.2
    TransposedMultiQuadRingProgram,  // 204: 150.3
    ClosedRingProgram,  // 205: 151.0
    WaveGridProgram2,  // 206: 152.0
    ArcBoltEmitterProgram,  // 207: 152.1
    ClosedRingProgram,  // 208: 152.2
    nullptr,  // 209: 153.0
    RotatingTriangleProgram,  // 210: 153.1
    TransposedMultiQuadRingProgram,  // 211: 153.2
    ArcBoltEmitterProgram,  // 212: 153.3
    RotatingTriangleProgram,  // 213: 154.0
    FourWrapClosedRingProgram,  // 214: 154.1
    RotatingQuadEmitterProgram2,  // 215: 155.0
    WaveGridProgram2,  // 216: 155.1
    ArcBoltEmitterProgram,  // 217: 156.0
    nullptr,  // 218: 156.1
    WaveGridProgram2,  // 219: 156.2
    MultiQuadRingProgram,  // 220: 157.0
    FourWrapLayeredShellProgram,  // 221: 158.0
    WideLayeredShellProgram,  // 222: 158.1
    FourWrapClosedRingProgram,  // 223: 158.2
    RepeatedStackedRingProgram,  // 224: 158.3
    RotatingQuadEmitterProgram2,  // 225: 159.0
    WaveGridProgram2,  // 226: 159.1
    RotatingQuadEmitterProgram2,  // 227: 160.0
    MultiQuadRingProgram,  // 228: 160.1
    nullptr,  // 229: 161.0
    StackedRingProgram,  // 230: 161.1
    TransposedMultiQuadRingProgram,  // 231: 161.2
    WideArcParticleProgram,  // 232: 161.3
    WaveGridProgram2,  // 233: 161.4
    TransposedMultiQuadRingProgram,  // 234: 161.5
    nullptr,  // 235: 162.0
    RingVariantProgramB,  // 236: 162.1
    StackedRingProgram,  // 237: 162.2
    MultiQuadRingProgram,  // 238: 162.3
    FourWrapClosedRingProgram,  // 239: 162.4
    ArcBoltEmitterProgram,  // 240: 164.0
    WideArcParticleProgram,  // 241: 165.0
    nullptr,  // 242: 165.1
    StackedRingProgram,  // 243: 165.2
    WaveGridProgram2,  // 244: 165.3
    ClosedRingProgram,  // 245: 165.4
    StackedRingProgram,  // 246: 166.0
    WideLayeredShellProgram,  // 247: 166.1
    FourWrapClosedRingProgram,  // 248: 166.2
    TransposedMultiQuadRingProgram,  // 249: 166.3
    nullptr,  // 250: 167.0
    ClosedRingProgram,  // 251: 167.1
    StackedRingProgram,  // 252: 167.2
    WideArcParticleProgram,  // 253: 167.3
    nullptr,  // 254: 168.0
    WideArcParticleProgram,  // 255: 168.1
    LineArcBoltEmitterProgram,  // 256: 168.2
    WaveGridProgram2,  // 257: 168.3
    WideArcParticleProgram,  // 258: 169.0
    nullptr,  // 259: 169.1
    MultiQuadRingProgram,  // 260: 169.2
    ClosedRingProgram,  // 261: 169.3
    WideLayeredShellProgram,  // 262: 170.0
    RepeatedStackedRingProgram,  // 263: 170.1
    TransposedMultiQuadRingProgram,  // 264: 170.2
    WaveGridProgram2,  // 265: 170.3
    FourWrapLayeredShellProgram,  // 266: 170.4
    FourWrapClosedRingProgram,  // 267: 170.5
    TransposedMultiQuadRingProgram,  // 268: 198.0
    TransposedMultiQuadRingProgram,  // 269: 199.0
    RotatingQuadEmitterProgram2,  // 270: 221.0
    WaveGridProgram2,  // 271: 221.1
    LineArcBoltEmitterProgram,  // 272: 224.0
    WideArcParticleProgram,  // 273: 232.0
    FourWrapClosedRingProgram,  // 274: 236.0
    RepeatedStackedRingProgram,  // 275: 236.1
    RingVariantProgramB,  // 276: 236.2
    TransposedMultiQuadRingProgram,  // 277: 236.3
    LineArcBoltEmitterProgram,  // 278: 240.0
    LineArcBoltEmitterProgram,  // 279: 241.0
    RotatingQuadEmitterProgram2,  // 280: 242.0
    WaveGridProgram2,  // 281: 242.1
    ArcParticleProgram,  // 282: 242.2
    nullptr,  // 283: 243.0
    nullptr,  // 284: 243.1
    ArcParticleProgram,  // 285: 243.2
    FourWrapClosedRingProgram,  // 286: 245.0
    nullptr,  // 287: 246.0
    nullptr,  // 288: 246.1
    StackedRingProgram,  // 289: 246.2
    nullptr,  // 290: 247.0
    nullptr,  // 291: 247.1
    StackedRingProgram,  // 292: 247.2
    MultiQuadRingProgram,  // 293: 247.3
    FourWrapClosedRingProgram,  // 294: 247.4
    ClosedRingProgram,  // 295: 248.0
    RepeatedStackedRingProgram,  // 296: 250.0
    ClosedRingProgram,  // 297: 250.1
    ClosedRingProgram,  // 298: 251.0
    ArcParticleProgram,  // 299: 255.0
    LineArcBoltEmitterProgram,  // 300: 255.1
    ClosedRingProgram,  // 301: 258.0
    FourWrapClosedRingProgram,  // 302: 259.0
    RotatingTriangleProgram,  // 303: 260.0
    nullptr,  // 304: 263.0
    LayeredShellProgram,  // 305: 263.1
    MultiQuadRingProgram,  // 306: 263.2
    RingVariantProgramB,  // 307: 263.3
    ArcBoltEmitterProgram,  // 308: 263.4
    RotatingQuadEmitterProgram2,  // 309: 265.0
    LineArcBoltEmitterProgram,  // 310: 265.1
    ArcParticleProgram,  // 311: 265.2
    ArcBoltEmitterProgram,  // 312: 265.3
    ArcBoltEmitterProgram,  // 313: 266.0
    LineArcBoltEmitterProgram,  // 314: 266.1
    ArcParticleProgram,  // 315: 266.2
    nullptr,  // 316: 269.0
    nullptr,  // 317: 269.1
    ArcParticleProgram,  // 318: 269.2
    ArcParticleProgram,  // 319: 271.0
    LineArcBoltEmitterProgram,  // 320: 271.1
    WaveGridProgram2,  // 321: 272.0
    FourWrapClosedRingProgram,  // 322: 272.1
    LayeredShellProgram,  // 323: 272.2
    FourWrapWideLayeredShellProgram,  // 324: 273.0
    ArcBoltEmitterProgram,  // 325: 280.0
    WaveGridProgram2,  // 326: 280.1
    ClosedRingProgram,  // 327: 280.2
    ArcBoltEmitterProgram,  // 328: 290.0
    ArcParticleProgram,  // 329: 291.0
    WaveGridProgram2,  // 330: 291.1
    FourWrapClosedRingProgram,  // 331: 291.2
    WideLayeredShellProgram,  // 332: 297.0
    FourWrapClosedRingProgram,  // 333: 297.1
    WaveGridProgram2,  // 334: 297.2
    TransposedMultiQuadRingProgram,  // 335: 297.3
    WideLayeredShellProgram,  // 336: 300.0
    ArcBoltEmitterProgram,  // 337: 300.1
    RingVariantProgramA,  // 338: 300.2
    RotatingQuadEmitterVariantProgram,  // 339: 300.3
    ArcBoltEmitterProgram,  // 340: 301.0
    nullptr,  // 341: 301.1
    FourWrapClosedRingProgram,  // 342: 301.2
    nullptr,  // 343: end
};

// 1 where the table slot holds a program (the counts are checked on it).
constexpr uint8_t kSlotHoldsProgram[kEffectProgramTableSlots] = {
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1, 0,
    1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 1, 1, 1, 1,
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1,
    1, 1, 1, 1, 1, 0, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1,
    1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 0, 1,
    1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 1, 1, 0,
    0, 1, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 1, 1,
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 0,
};

// Start slot of each plug-in, indexed by plug-in number; the run of plug-in n ends where that of n
// + 1 begins. Plug-in 128 starts at 147 and 129 at 155, so 128 owns slots 147 to 154. Equal
// neighbours mean an empty run: 46 and 47 both hold 3, so 46 has no slots, and reading its slot 0
// would give the program of 47. Bound a walk by the next start, not by the first null, since 152
// is null in the middle of plug-in 128. Numbers from 302 up hold 343, the trailing null slot.
constexpr uint16_t g_EffectPluginStartIndex[kEffectPluginCount] = {
    0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 3, 3,
    4, 5, 9, 12, 13, 14, 16, 18, 20, 22, 26, 30, 34, 38, 42, 46,
    50, 54, 58, 62, 66, 70, 73, 76, 79, 82, 87, 92, 97, 102, 107, 112,
    117, 122, 127, 130, 131, 133, 135, 139, 144, 144, 144, 144, 144, 144, 144, 144,
    144, 144, 144, 144, 144, 144, 144, 145, 145, 145, 145, 145, 145, 145, 145, 145,
    145, 145, 145, 147, 147, 147, 147, 147, 147, 147, 147, 147, 147, 147, 147, 147,
    147, 155, 161, 161, 162, 162, 163, 165, 169, 171, 175, 179, 181, 182, 183, 187,
    189, 190, 191, 196, 198, 200, 201, 205, 206, 209, 213, 215, 217, 220, 221, 225,
    227, 229, 235, 240, 240, 241, 246, 250, 254, 258, 262, 268, 268, 268, 268, 268,
    268, 268, 268, 268, 268, 268, 268, 268, 268, 268, 268, 268, 268, 268, 268, 268,
    268, 268, 268, 268, 268, 268, 268, 269, 270, 270, 270, 270, 270, 270, 270, 270,
    270, 270, 270, 270, 270, 270, 270, 270, 270, 270, 270, 270, 270, 270, 272, 272,
    272, 273, 273, 273, 273, 273, 273, 273, 273, 274, 274, 274, 274, 278, 278, 278,
    278, 279, 280, 283, 286, 286, 287, 290, 295, 296, 296, 298, 299, 299, 299, 299,
    301, 301, 301, 302, 303, 304, 304, 304, 309, 309, 313, 316, 316, 316, 319, 319,
    321, 324, 325, 325, 325, 325, 325, 325, 325, 328, 328, 328, 328, 328, 328, 328,
    328, 328, 328, 329, 332, 332, 332, 332, 332, 332, 336, 336, 336, 340, 343, 343,
    343, 343, 343, 343, 343, 343, 343, 343, 343, 343, 343, 343, 343, 343, 343, 343,
    343, 343, 343, 343, 343, 343, 343, 343, 343, 343, 343, 343, 343, 343, 343, 343,
    343, 343, 343, 343, 343, 343, 343, 343, 343, 343, 343, 343, 343, 343, 343, 343,
    343, 343, 343, 343, 343, 343, 343, 343, 343, 343, 343, 343, 343, 343, 343, 343,
    343, 343, 343, 343, 343, 343, 343, 343, 343, 343, 343, 343, 343, 343, 343, 343,
    343, 343, 343, 343, 343, 343, 343, 343, 343, 343, 343, 343, 343, 343, 343, 343,
};

namespace {

// Works on the flag array instead of the program table because the table is const but not
// constexpr, and an array of function pointers declared that way can't be read in a constant
// expression. The flags are therefore a second record of the same fact: turning a slot from null
// into a program, or back, needs the matching flag changed too. The sum sees the number of ones
// and not their positions, so exchanging a 1 with a 0 leaves the result as it was.
constexpr uint32_t CountPrograms() {
    uint32_t n = 0;
    // Adding the flags counts the filled slots only while each flag is exactly 0 or 1; any other
    // value would weigh a slot more than once. Flags left out at the end of the initializer become
    // 0 and so count as empty.
    for (uint8_t holds : kSlotHoldsProgram) n += holds;
    return n;
}

// Counts the plug-ins that own at least one slot, by looking for places where the start index
// rises. Null slots count towards a run as much as filled ones, so this measures ranges and not
// programs. Plug-in 5 counts because the index goes from 0 to 1 after it, while plug-ins 0 to 4
// don't, as each is followed by another 0.
constexpr uint32_t CountPlugins() {
    uint32_t n = 0;
    // The bound is written as id + 1 because the body reads the entry after id; going one step
    // further would index past the array, which a constant expression rejects at compile time. The
    // last entry is thus used purely as the end of the run before it and is not counted as a
    // plug-in itself. The comparison yields 0 or 1, which is what gets added.
    for (uint32_t id = 0; id + 1 < kEffectPluginCount; ++id)
        n += g_EffectPluginStartIndex[id + 1] > g_EffectPluginStartIndex[id];
    return n;
}

// Finds the largest number of slots owned by one plug-in, nulls included, as the greatest distance
// between neighbouring start indices. The result is 8, from plug-in 128 with 155 - 147; the runs
// of six, such as plug-in 170 with 268 - 262, stay below it. It also acts as the order check for
// the index array, which the plug-in count can't do, since that one passes over a falling value
// without notice.
constexpr uint32_t LongestPlugin() {
    uint32_t n = 0;
    // Same bound as in the plug-in count, for the same reason: the final entry has no successor to
    // measure against and only closes the run before it.
    for (uint32_t id = 0; id + 1 < kEffectPluginCount; ++id) {
        // The two 16-bit values are promoted to int before the subtraction, and the difference is
        // then converted to unsigned. A start index lower than the one before it would therefore
        // give a huge count: 3 followed by 2 is -1, which becomes 4294967295. That value wins the
        // maximum and fails the check on the longest plug-in, so passing it implies that the
        // indices never decrease.
        const uint32_t count = g_EffectPluginStartIndex[id + 1] - g_EffectPluginStartIndex[id];
        // Starting from 0 makes empty runs harmless, and on a tie the earlier value stays, which
        // gives the same number.
        n = count > n ? count : n;
    }
    return n;
}

}  // namespace

// Guards the flag array against an edit that adds or removes a program without updating the total.
// When a slot is filled or emptied on purpose, the number here and the one in the next check have
// to move in opposite directions by the same amount.
static_assert(CountPrograms() == 314, "314 slots hold a program");
// With the filled count fixed at 314, this pins the table size at 344 slots, indices 0 to 343.
// Raising the size constant without adding entries would leave extra null slots at the end, as the
// language fills missing initializers with null, and the difference would then no longer be 30.
static_assert(kEffectProgramTableSlots - CountPrograms() == 30, "29 listed empty slots and the trailing null");
// The first half catches a plug-in that gained its first slot or lost its last one. The second
// ties the end of the index array to the table: 343 is the index of the trailing null, so the last
// real run, plug-in 301 with slots 340 to 342, stops just before it. It also catches an index list
// that is too short, because the missing entries would be 0 and the last one would not be 343.
static_assert(CountPlugins() == 119 && g_EffectPluginStartIndex[kEffectPluginCount - 1] == 343);
// The test is for equality, not for an upper limit, so the constant has to follow the data both
// ways: a ninth slot in a plug-in breaks the build, and so does shortening plug-in 128, the one
// run of eight. As each run is at most this long, a slot number within a plug-in lies between 0
// and 7. Together with the fixed last index, the order implied here keeps every start index at or
// below 343 and so inside the table.
static_assert(LongestPlugin() == kActiveEffectProgramSlots);

}  // namespace OV::Game
