/*
 * Checks how effect objects are created, stepped and destroyed, and how a plug-in's programs are
 * bound. A recording program stands in for a real one: it logs each message to g_Calls, answers
 * steps from g_Lives and may free its own state. The tests compare that log and the heap's free
 * size with what the object functions should have caused. The binding tests read the global
 * program tables instead.
 */
#include "EffectTestFixture.h"

#include "support/LogCapture.h"

#include <string>

namespace OV::Test {
namespace {

using namespace Game;

// A program that records its messages; Step answers `lives` and counts down.
std::string g_Calls;
int32_t g_Lives = 0;
bool g_FreeOnDestroy = false;

int32_t RecordingProgram(EffectObject* object, uint32_t message, uint32_t argument) {
    // An entry is the message number and the low byte of the argument, so a create with argument 7
    // is recorded as "1:7 ".
    g_Calls += std::to_string(message) + ":" + std::to_string(argument & 0xFF) + " ";
    switch (message) {
    case kEffectMessageCreate:
        object->state = GameHeapAllocTop(16);
        static_cast<uint8_t*>(object->state)[0] = static_cast<uint8_t>(argument);
        return 1;
    // The test is made before the decrement: with g_Lives at 0 the first step already answers 0,
    // and with 10 the first ten steps answer 1.
    case kEffectMessageStep: return g_Lives-- > 0 ? 1 : 0;
    case kEffectMessageDestroy:
        if (g_FreeOnDestroy) {
            GameHeapFreeTop(object->state);
            // The pointer is cleared with the free, so the state no longer looks owned and cannot
            // be given back a second time.
            object->state = nullptr;
        }
        return 0;
    default: return 1;
    }
}

class EffectObjectsTest : public EffectTest {
protected:
    void SetUp() override {
        EffectTest::SetUp();
        g_Calls.clear();
        g_Lives = 0;
        g_FreeOnDestroy = false;
    }
};

TEST_F(EffectObjectsTest, AnObjectEndingOnItsFirstStepIsFreedWithoutDestroy) {
    EffectInstance* instance = Instance();
    // The size of the block above the heap's sentinel is the leak check: it must return to this
    // value once object and state are freed.
    const uint32_t freeBefore = g_GameHeap.sentinel.upper->size;
    EffectObject* object = CreateEffectObject(&instance->objects, RecordingProgram, 7);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(instance->objects, object);
    StepEffectObjects(instance);
    EXPECT_EQ(instance->objects, nullptr);
    EXPECT_EQ(g_Calls, "1:7 2:0 ");
    EXPECT_EQ(g_GameHeap.sentinel.upper->size, freeBefore) << "object and state are both back";
}

TEST_F(EffectObjectsTest, DestroySendsOneDestroyNewestFirstAndFreesEachStateOnce) {
    for (bool programFrees : {false, true}) {
        SCOPED_TRACE(programFrees ? "the program frees its state" : "the program keeps its state");
        g_Calls.clear();
        g_FreeOnDestroy = programFrees;
        EffectInstance* instance = Instance();
        const uint32_t freeBefore = g_GameHeap.sentinel.upper->size;
        CreateEffectObject(&instance->objects, RecordingProgram, 1);
        CreateEffectObject(&instance->objects, RecordingProgram, 2);
        // Ten lives keep both objects alive through the single step, so the log shows two creates,
        // two steps and two destroys.
        g_Lives = 10;
        StepEffectObjects(instance);
        DestroyEffectObjects(instance);
        EXPECT_EQ(g_Calls, "1:1 1:2 2:0 2:0 4:0 4:0 ");
        EXPECT_EQ(instance->objects, nullptr);
        EXPECT_EQ(g_GameHeap.sentinel.upper->size, freeBefore);
        DestroyEffectInstance(instance);
    }
}

TEST_F(EffectObjectsTest, AnEmptyProgramSlotSpawnsNothing) {
    EffectInstance* instance = Instance();
    LogCapture log;
    EXPECT_EQ(CreateEffectObject(&instance->objects, nullptr, 0), nullptr);
    EXPECT_EQ(instance->objects, nullptr);
    EXPECT_EQ(log.Messages(Core::LogLevel::Error, "effects").size(), 1u);
}

TEST_F(EffectObjectsTest, ProgramsOfUnknownBodyAnswerTheProtocolAndEnd) {
    EffectObject object{};
    for (auto [message, result] : {std::pair{0u, 1}, {1u, 1}, {2u, 0}, {3u, 1}, {4u, 0}, {5u, 1}})
        EXPECT_EQ(RotatingQuadEmitterVariantProgram(&object, message, 0), result) << "message " << message;
}

TEST_F(EffectObjectsTest, BindingCopiesThePluginsRangeOfTheProgramTable) {
    g_EffectRequests[1].effectId = 128;
    EXPECT_EQ(BindEffectPluginPrograms(), 1u);
    EXPECT_EQ(g_ActiveEffectProgramCount, 8u);
    EXPECT_EQ(g_ActiveEffectPrograms[0], FourWrapLayeredShellProgram) << "128.0";
    EXPECT_EQ(g_ActiveEffectPrograms[5], nullptr) << "128.5 is empty";
    EXPECT_EQ(g_ActiveEffectPrograms[6], EffectCameraProgram) << "128.6";
    EXPECT_EQ(g_ActiveEffectPrograms[7], ArcParticleProgram) << "128.7";

    g_EffectRequests[1].effectId = 100;  // no programs: the old binding stays
    EXPECT_EQ(BindEffectPluginPrograms(), 0u);
    // The count drops to 0 although the program slots keep their old entries, so the count, not a
    // filled slot, tells whether programs are bound.
    EXPECT_EQ(g_ActiveEffectProgramCount, 0u);
    EXPECT_EQ(g_ActiveEffectPrograms[7], ArcParticleProgram);

    g_EffectRequests[1].effectId = 5;
    EXPECT_EQ(BindEffectPluginPrograms(), 1u);
    EXPECT_EQ(g_ActiveEffectPrograms[0], WaveGridProgram);
    EXPECT_EQ(g_ActiveEffectProgramCount, 1u);
}

TEST_F(EffectObjectsTest, ProgramTableHolds314ProgramsIn343Slots) {
    int programs = 0;
    // Empty slots are null and add nothing to the sum, so 314 programs leave 29 of the 343 slots
    // empty.
    for (EffectProgram program : g_EffectProgramTable) programs += program != nullptr;
    EXPECT_EQ(programs, 314);
    EXPECT_EQ(g_EffectProgramTable[343], nullptr);
    EXPECT_EQ(g_EffectPluginStartIndex[399], 343);
    // The difference of two start indices is the number of slots between them: 4 and 3 make 7.
    EXPECT_EQ(g_EffectPluginStartIndex[302] - g_EffectPluginStartIndex[300], 4 + 3) << "plug-ins 300 and 301";
}

}  // namespace
}  // namespace OV::Test
