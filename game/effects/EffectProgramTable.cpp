// The program table of the effect plug-ins and the start index of each plug-in's
// programs. Slot k of plug-in n is table slot start[n] + k; empty slots are null.

#include "game/effects/EffectPrograms.h"

namespace OV::Game {

const EffectProgram g_EffectProgramTable[kEffectProgramTableSlots] = {
    KeyframedQuadProgram,  // 0: 5.0
    RotatingQuadEmitterProgram,  // 1: 44.0
    ParticleEmitterProgram,  // 2: 45.0
    ClosedRingProgram,  // 3: 47.0
    RotatingQuadEmitterProgram,  // 4: 48.0
    WideArcParticleProgram,  // 5: 49.0
    MultiQuadEmitterProgram,  // 6: 49.1
    RotatingQuadEmitterProgram2,  // 7: 49.2
    RandomQuadProgram,  // 8: 49.3
    MultiQuadEmitterProgram,  // 9: 50.0
    WideArcParticleProgram,  // 10: 50.1
    nullptr,  // 11: 50.2
    ClosedRingProgram2,  // 12: 51.0
    RingVariantProgramA,  // 13: 52.0
    KeyframedQuadProgram2,  // 14: 53.0
    ClosedRingProgram,  // 15: 53.1
    KeyframedQuadProgram,  // 16: 54.0
    ClosedRingProgram,  // 17: 54.1
    KeyframedQuadProgram,  // 18: 55.0
    ClosedRingProgram,  // 19: 55.1
    KeyframedQuadProgram2,  // 20: 56.0
    ClosedRingProgram,  // 21: 56.1
    ParticleEmitterProgram,  // 22: 57.0
    nullptr,  // 23: 57.1
    WideArcParticleProgram,  // 24: 57.2
    ArcParticleProgram,  // 25: 57.3
    ParticleEmitterProgram,  // 26: 58.0
    nullptr,  // 27: 58.1
    WideArcParticleProgram,  // 28: 58.2
    ArcParticleProgram,  // 29: 58.3
    ParticleEmitterProgram,  // 30: 59.0
    nullptr,  // 31: 59.1
    WideArcParticleProgram,  // 32: 59.2
    ArcParticleProgram,  // 33: 59.3
    ParticleEmitterProgram,  // 34: 60.0
    nullptr,  // 35: 60.1
    WideArcParticleProgram,  // 36: 60.2
    ArcParticleProgram,  // 37: 60.3
    TrackedQuadProgram,  // 38: 61.0
    KeyframedQuadProgram2,  // 39: 61.1
    MultiQuadEmitterProgram,  // 40: 61.2
    ClosedRingProgram,  // 41: 61.3
    TrackedQuadProgram,  // 42: 62.0
    KeyframedQuadProgram2,  // 43: 62.1
    MultiQuadEmitterProgram,  // 44: 62.2
    ClosedRingProgram,  // 45: 62.3
    TrackedQuadProgram,  // 46: 63.0
    KeyframedQuadProgram2,  // 47: 63.1
    MultiQuadEmitterProgram,  // 48: 63.2
    ClosedRingProgram,  // 49: 63.3
    TrackedQuadProgram,  // 50: 64.0
    KeyframedQuadProgram2,  // 51: 64.1
    MultiQuadEmitterProgram,  // 52: 64.2
    ClosedRingProgram,  // 53: 64.3
    RandomQuadProgram,  // 54: 65.0
    ClosedRingProgram,  // 55: 65.1
    MultiQuadEmitterProgram,  // 56: 65.2
    ParticleEmitterProgram2,  // 57: 65.3
    RandomQuadProgram,  // 58: 66.0
    ClosedRingProgram,  // 59: 66.1
    MultiQuadEmitterProgram,  // 60: 66.2
    ParticleEmitterProgram2,  // 61: 66.3
    RandomQuadProgram,  // 62: 67.0
    ClosedRingProgram,  // 63: 67.1
    MultiQuadEmitterProgram,  // 64: 67.2
    ParticleEmitterProgram2,  // 65: 67.3
    RandomQuadProgram,  // 66: 68.0
    ClosedRingProgram,  // 67: 68.1
    MultiQuadEmitterProgram,  // 68: 68.2
    ParticleEmitterProgram2,  // 69: 68.3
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
    MultiQuadEmitterProgram2,  // 83: 73.1
    ArcParticleProgram,  // 84: 73.2
    RandomQuadProgram,  // 85: 73.3
    KeyframedQuadProgram2,  // 86: 73.4
    RotatingQuadEmitterProgram2,  // 87: 74.0
    MultiQuadEmitterProgram2,  // 88: 74.1
    ArcParticleProgram,  // 89: 74.2
    RandomQuadProgram,  // 90: 74.3
    KeyframedQuadProgram,  // 91: 74.4
    RotatingQuadEmitterProgram2,  // 92: 75.0
    MultiQuadEmitterProgram2,  // 93: 75.1
    ArcParticleProgram,  // 94: 75.2
    RandomQuadProgram,  // 95: 75.3
    KeyframedQuadProgram2,  // 96: 75.4
    RotatingQuadEmitterProgram2,  // 97: 76.0
    MultiQuadEmitterProgram2,  // 98: 76.1
    ArcParticleProgram,  // 99: 76.2
    RandomQuadProgram,  // 100: 76.3
    KeyframedQuadProgram2,  // 101: 76.4
    RotatingTriangleProgram,  // 102: 77.0
    RingVariantProgramA,  // 103: 77.1
    KeyframedQuadProgram2,  // 104: 77.2
    TrackedQuadProgram2,  // 105: 77.3
    ClosedRingProgram,  // 106: 77.4
    RotatingTriangleProgram,  // 107: 78.0
    RingVariantProgramA,  // 108: 78.1
    KeyframedQuadProgram2,  // 109: 78.2
    TrackedQuadProgram2,  // 110: 78.3
    ClosedRingProgram,  // 111: 78.4
    RotatingTriangleProgram,  // 112: 79.0
    RingVariantProgramA,  // 113: 79.1
    KeyframedQuadProgram2,  // 114: 79.2
    TrackedQuadProgram2,  // 115: 79.3
    ClosedRingProgram,  // 116: 79.4
    RotatingTriangleProgram,  // 117: 80.0
    RingVariantProgramA,  // 118: 80.1
    KeyframedQuadProgram2,  // 119: 80.2
    TrackedQuadProgram2,  // 120: 80.3
    ClosedRingProgram,  // 121: 80.4
    nullptr,  // 122: 81.0
    nullptr,  // 123: 81.1
    RandomQuadProgram,  // 124: 81.2
    MultiQuadEmitterProgram,  // 125: 81.3
    ClosedRingProgram2,  // 126: 81.4
    ParticleEmitterProgram,  // 127: 82.0
    KeyframedQuadProgram2,  // 128: 82.1
    ClosedRingProgram,  // 129: 82.2
    RotatingQuadEmitterProgram,  // 130: 83.0
    KeyframedQuadProgram2,  // 131: 84.0
    ClosedRingProgram,  // 132: 84.1
    KeyframedQuadProgram2,  // 133: 85.0
    RotatingQuadEmitterProgram2,  // 134: 85.1
    ClosedRingProgram2,  // 135: 86.0
    RandomQuadProgram,  // 136: 86.1
    KeyframedQuadProgram2,  // 137: 86.2
    ArcParticleProgram,  // 138: 86.3
    TrackedQuadProgram2,  // 139: 87.0
    ClosedRingProgram2,  // 140: 87.1
    KeyframedQuadProgram2,  // 141: 87.2
    ArcParticleProgram,  // 142: 87.3
    ParticleEmitterProgram2,  // 143: 87.4
    ParticleEmitterProgram,  // 144: 102.0
    ParticleEmitterProgram,  // 145: 114.0
    ParticleEmitterProgram2,  // 146: 114.1
    TrackedQuadProgram2,  // 147: 128.0
    ClosedRingProgram2,  // 148: 128.1
    RandomQuadProgram2,  // 149: 128.2
    KeyframedQuadProgram2,  // 150: 128.3
    TrackedQuadProgram2,  // 151: 128.4
    nullptr,  // 152: 128.5
    EffectCameraProgram,  // 153: 128.6
    ArcParticleProgram,  // 154: 128.7
    MultiQuadEmitterProgram3,  // 155: 129.0
    nullptr,  // 156: 129.1
    RotatingTriangleProgram,  // 157: 129.2
    TrackedQuadProgram2,  // 158: 129.3
    MultiQuadEmitterProgram3,  // 159: 129.4
    RandomQuadProgram2,  // 160: 129.5
    RotatingQuadEmitterProgram,  // 161: 131.0
    RotatingQuadEmitterProgram,  // 162: 133.0
    ArcParticleProgram,  // 163: 134.0
    ClosedRingProgram,  // 164: 134.1
    nullptr,  // 165: 135.0
    ClosedRingProgram,  // 166: 135.1
    nullptr,  // 167: 135.2
    WideArcParticleProgram,  // 168: 135.3
    KeyframedQuadProgram2,  // 169: 136.0
    ClosedRingProgram,  // 170: 136.1
    RotatingTriangleProgram,  // 171: 137.0
    ArcParticleProgram,  // 172: 137.1
    KeyframedQuadProgram2,  // 173: 137.2
    RotatingQuadEmitterProgram2,  // 174: 137.3
    RandomQuadProgram,  // 175: 138.0
    MultiQuadEmitterProgram,  // 176: 138.1
    KeyframedQuadProgram2,  // 177: 138.2
    RotatingQuadEmitterProgram2,  // 178: 138.3
    RotatingQuadEmitterProgram2,  // 179: 139.0
    KeyframedQuadProgram2,  // 180: 139.1
    ParticleEmitterProgram,  // 181: 140.0
    ArcParticleProgram,  // 182: 141.0
    KeyframedQuadProgram2,  // 183: 142.0
    ClosedRingProgram2,  // 184: 142.1
    MultiQuadEmitterProgram,  // 185: 142.2
    RandomQuadProgram2,  // 186: 142.3
    RotatingQuadEmitterProgram2,  // 187: 143.0
    ClosedRingProgram,  // 188: 143.1
    RotatingQuadEmitterProgram,  // 189: 144.0
    RotatingQuadEmitterProgram,  // 190: 145.0
    RotatingQuadEmitterProgram2,  // 191: 146.0
    WideTrackedQuadProgram,  // 192: 146.1
    ParticleEmitterProgram2,  // 193: 146.2
    MultiQuadEmitterProgram3,  // 194: 146.3
    ArcParticleProgram,  // 195: 146.4
    MultiQuadEmitterProgram,  // 196: 147.0
    ParticleEmitterProgram2,  // 197: 147.1
    ArcParticleProgram,  // 198: 148.0
    RotatingQuadEmitterProgram2,  // 199: 148.1
    MultiQuadEmitterProgram,  // 200: 149.0
    RotatingQuadEmitterProgram2,  // 201: 150.0
    KeyframedQuadProgram2,  // 202: 150.1
    TrackedQuadProgram,  // 203: 150.2
    MultiQuadEmitterProgram3,  // 204: 150.3
    ClosedRingProgram,  // 205: 151.0
    KeyframedQuadProgram2,  // 206: 152.0
    ParticleEmitterProgram,  // 207: 152.1
    ClosedRingProgram,  // 208: 152.2
    nullptr,  // 209: 153.0
    RotatingTriangleProgram,  // 210: 153.1
    MultiQuadEmitterProgram3,  // 211: 153.2
    ParticleEmitterProgram,  // 212: 153.3
    RotatingTriangleProgram,  // 213: 154.0
    ClosedRingProgram2,  // 214: 154.1
    RotatingQuadEmitterProgram2,  // 215: 155.0
    KeyframedQuadProgram2,  // 216: 155.1
    ParticleEmitterProgram,  // 217: 156.0
    nullptr,  // 218: 156.1
    KeyframedQuadProgram2,  // 219: 156.2
    MultiQuadEmitterProgram,  // 220: 157.0
    TrackedQuadProgram2,  // 221: 158.0
    WideTrackedQuadProgram,  // 222: 158.1
    ClosedRingProgram2,  // 223: 158.2
    RandomQuadProgram2,  // 224: 158.3
    RotatingQuadEmitterProgram2,  // 225: 159.0
    KeyframedQuadProgram2,  // 226: 159.1
    RotatingQuadEmitterProgram2,  // 227: 160.0
    MultiQuadEmitterProgram,  // 228: 160.1
    nullptr,  // 229: 161.0
    RandomQuadProgram,  // 230: 161.1
    MultiQuadEmitterProgram3,  // 231: 161.2
    WideArcParticleProgram,  // 232: 161.3
    KeyframedQuadProgram2,  // 233: 161.4
    MultiQuadEmitterProgram3,  // 234: 161.5
    nullptr,  // 235: 162.0
    RingVariantProgramB,  // 236: 162.1
    RandomQuadProgram,  // 237: 162.2
    MultiQuadEmitterProgram,  // 238: 162.3
    ClosedRingProgram2,  // 239: 162.4
    ParticleEmitterProgram,  // 240: 164.0
    WideArcParticleProgram,  // 241: 165.0
    nullptr,  // 242: 165.1
    RandomQuadProgram,  // 243: 165.2
    KeyframedQuadProgram2,  // 244: 165.3
    ClosedRingProgram,  // 245: 165.4
    RandomQuadProgram,  // 246: 166.0
    WideTrackedQuadProgram,  // 247: 166.1
    ClosedRingProgram2,  // 248: 166.2
    MultiQuadEmitterProgram3,  // 249: 166.3
    nullptr,  // 250: 167.0
    ClosedRingProgram,  // 251: 167.1
    RandomQuadProgram,  // 252: 167.2
    WideArcParticleProgram,  // 253: 167.3
    nullptr,  // 254: 168.0
    WideArcParticleProgram,  // 255: 168.1
    ParticleEmitterProgram2,  // 256: 168.2
    KeyframedQuadProgram2,  // 257: 168.3
    WideArcParticleProgram,  // 258: 169.0
    nullptr,  // 259: 169.1
    MultiQuadEmitterProgram,  // 260: 169.2
    ClosedRingProgram,  // 261: 169.3
    WideTrackedQuadProgram,  // 262: 170.0
    RandomQuadProgram2,  // 263: 170.1
    MultiQuadEmitterProgram3,  // 264: 170.2
    KeyframedQuadProgram2,  // 265: 170.3
    TrackedQuadProgram2,  // 266: 170.4
    ClosedRingProgram2,  // 267: 170.5
    MultiQuadEmitterProgram3,  // 268: 198.0
    MultiQuadEmitterProgram3,  // 269: 199.0
    RotatingQuadEmitterProgram2,  // 270: 221.0
    KeyframedQuadProgram2,  // 271: 221.1
    ParticleEmitterProgram2,  // 272: 224.0
    WideArcParticleProgram,  // 273: 232.0
    ClosedRingProgram2,  // 274: 236.0
    RandomQuadProgram2,  // 275: 236.1
    RingVariantProgramB,  // 276: 236.2
    MultiQuadEmitterProgram3,  // 277: 236.3
    ParticleEmitterProgram2,  // 278: 240.0
    ParticleEmitterProgram2,  // 279: 241.0
    RotatingQuadEmitterProgram2,  // 280: 242.0
    KeyframedQuadProgram2,  // 281: 242.1
    ArcParticleProgram,  // 282: 242.2
    nullptr,  // 283: 243.0
    nullptr,  // 284: 243.1
    ArcParticleProgram,  // 285: 243.2
    ClosedRingProgram2,  // 286: 245.0
    nullptr,  // 287: 246.0
    nullptr,  // 288: 246.1
    RandomQuadProgram,  // 289: 246.2
    nullptr,  // 290: 247.0
    nullptr,  // 291: 247.1
    RandomQuadProgram,  // 292: 247.2
    MultiQuadEmitterProgram,  // 293: 247.3
    ClosedRingProgram2,  // 294: 247.4
    ClosedRingProgram,  // 295: 248.0
    RandomQuadProgram2,  // 296: 250.0
    ClosedRingProgram,  // 297: 250.1
    ClosedRingProgram,  // 298: 251.0
    ArcParticleProgram,  // 299: 255.0
    ParticleEmitterProgram2,  // 300: 255.1
    ClosedRingProgram,  // 301: 258.0
    ClosedRingProgram2,  // 302: 259.0
    RotatingTriangleProgram,  // 303: 260.0
    nullptr,  // 304: 263.0
    TrackedQuadProgram,  // 305: 263.1
    MultiQuadEmitterProgram,  // 306: 263.2
    RingVariantProgramB,  // 307: 263.3
    ParticleEmitterProgram,  // 308: 263.4
    RotatingQuadEmitterProgram2,  // 309: 265.0
    ParticleEmitterProgram2,  // 310: 265.1
    ArcParticleProgram,  // 311: 265.2
    ParticleEmitterProgram,  // 312: 265.3
    ParticleEmitterProgram,  // 313: 266.0
    ParticleEmitterProgram2,  // 314: 266.1
    ArcParticleProgram,  // 315: 266.2
    nullptr,  // 316: 269.0
    nullptr,  // 317: 269.1
    ArcParticleProgram,  // 318: 269.2
    ArcParticleProgram,  // 319: 271.0
    ParticleEmitterProgram2,  // 320: 271.1
    KeyframedQuadProgram2,  // 321: 272.0
    ClosedRingProgram2,  // 322: 272.1
    TrackedQuadProgram,  // 323: 272.2
    WideTrackedQuadProgram2,  // 324: 273.0
    ParticleEmitterProgram,  // 325: 280.0
    KeyframedQuadProgram2,  // 326: 280.1
    ClosedRingProgram,  // 327: 280.2
    ParticleEmitterProgram,  // 328: 290.0
    ArcParticleProgram,  // 329: 291.0
    KeyframedQuadProgram2,  // 330: 291.1
    ClosedRingProgram2,  // 331: 291.2
    WideTrackedQuadProgram,  // 332: 297.0
    ClosedRingProgram2,  // 333: 297.1
    KeyframedQuadProgram2,  // 334: 297.2
    MultiQuadEmitterProgram3,  // 335: 297.3
    WideTrackedQuadProgram,  // 336: 300.0
    ParticleEmitterProgram,  // 337: 300.1
    RingVariantProgramA,  // 338: 300.2
    RotatingQuadEmitterVariantProgram,  // 339: 300.3
    ParticleEmitterProgram,  // 340: 301.0
    nullptr,  // 341: 301.1
    ClosedRingProgram2,  // 342: 301.2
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

constexpr uint32_t CountPrograms() {
    uint32_t n = 0;
    for (uint8_t holds : kSlotHoldsProgram) n += holds;
    return n;
}

constexpr uint32_t CountPlugins() {
    uint32_t n = 0;
    for (uint32_t id = 0; id + 1 < kEffectPluginCount; ++id)
        n += g_EffectPluginStartIndex[id + 1] > g_EffectPluginStartIndex[id];
    return n;
}

constexpr uint32_t LongestPlugin() {
    uint32_t n = 0;
    for (uint32_t id = 0; id + 1 < kEffectPluginCount; ++id) {
        const uint32_t count = g_EffectPluginStartIndex[id + 1] - g_EffectPluginStartIndex[id];
        n = count > n ? count : n;
    }
    return n;
}

}  // namespace

static_assert(CountPrograms() == 314, "314 slots hold a program");
static_assert(kEffectProgramTableSlots - CountPrograms() == 30, "29 listed empty slots and the trailing null");
static_assert(CountPlugins() == 119 && g_EffectPluginStartIndex[kEffectPluginCount - 1] == 343);
static_assert(LongestPlugin() == kActiveEffectProgramSlots);

}  // namespace OV::Game
