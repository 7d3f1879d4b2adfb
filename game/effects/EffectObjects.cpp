// Effect objects: creation with its Create message, the per-frame Step of a list and
// the teardown with Destroy. The list owner frees each state block exactly once.

#include "core/Log.h"
#include "game/base/GameHeap.h"
#include "game/effects/EffectPackage.h"
#include "game/effects/EffectPrograms.h"

namespace OV::Game {

EffectProgram g_ActiveEffectPrograms[kActiveEffectProgramSlots];
uint32_t g_ActiveEffectProgramCount;
EffectProgram g_BuiltinEffectPrograms[kBuiltinEffectProgramSlots];
EffectInstance* g_CurrentEffectInstance;
Render::ShortVector g_EffectOrigin;

// Links the object and clears its state before the Create message, so the program sees a complete
// list entry and can attach its state. New objects go to the head, so one created during a step
// walk is not stepped until the next walk.
EffectObject* CreateEffectObject(EffectObject** list, EffectProgram program, uint32_t argument) {
    if (program == nullptr) {
        Core::LogFormat(Core::LogLevel::Error, "effects", "effect object with an empty program slot: not spawned");
        return nullptr;
    }
    auto* object = static_cast<EffectObject*>(GameHeapAllocTop(sizeof(EffectObject)));
    if (object == nullptr) {
        Core::LogFormat(Core::LogLevel::Error, "effects", "effect object: the heap is full, not spawned");
        return nullptr;
    }
    object->next = *list;
    *list = object;
    object->program = program;
    object->state = nullptr;
    program(object, kEffectMessageCreate, argument);
    return object;
}

namespace {

void Unlink(EffectObject** list, EffectObject* object) {
    // Walking the links rather than the objects lets the head be removed like any other entry; an
    // object not in the list changes nothing.
    for (EffectObject** link = list; *link != nullptr; link = &(*link)->next) {
        if (*link == object) {
            *link = object->next;
            return;
        }
    }
}

void FreeObject(EffectObject* object) {
    // The state goes first, as its pointer lives in the object. It must come from the top of the
    // game heap, and a program that frees it itself must clear the pointer.
    if (object->state != nullptr) GameHeapFreeTop(object->state);
    object->state = nullptr;
    GameHeapFreeTop(object);
}

}  // namespace

// Sends no Destroy message: a program that returns 0 from Step must have finished its own cleanup.
void RemoveEffectObject(EffectInstance* instance, EffectObject* object) {
    Unlink(&instance->objects, object);
    FreeObject(object);
}

void StepEffectObjects(EffectInstance* instance) {
    for (EffectObject* object = instance->objects; object != nullptr;) {
        // The next link is read first, because the step may end with this object freed.
        EffectObject* next = object->next;
        if (object->program(object, kEffectMessageStep, 0) == 0) RemoveEffectObject(instance, object);
        object = next;
    }
}

void DestroyEffectObjects(EffectInstance* instance) {
    for (EffectObject* object = instance->objects; object != nullptr;) {
        EffectObject* next = object->next;
        object->program(object, kEffectMessageDestroy, 0);
        FreeObject(object);
        object = next;
    }
    instance->objects = nullptr;
}

// Returns the slot even when it is out of range and nothing was stored.
uint32_t RegisterActiveEffectProgram(EffectProgram program, uint32_t slot) {
    if (slot < kActiveEffectProgramSlots) g_ActiveEffectPrograms[slot] = program;
    return slot;
}

}  // namespace OV::Game
