#include "core/host/GameFiber.h"

#include "core/CrashHandler.h"
#include "core/Log.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#define OV_FIBER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OV_FIBER_ASAN 1
#endif
#endif

#if defined(OV_FIBER_ASAN)
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif

namespace OV::Core {
namespace {

GameFiber* g_Current = nullptr;

// AddressSanitizer keeps one record of the running stack; each switch tells it
// which stack comes next and where the previous one was.
void StartSwitch(void** fakeStackSave, const void* bottom, size_t bytes) {
#if defined(OV_FIBER_ASAN)
    __sanitizer_start_switch_fiber(fakeStackSave, bottom, bytes);
#else
    (void)fakeStackSave, (void)bottom, (void)bytes;
#endif
}

void FinishSwitch(void* fakeStack, const void** oldBottom, size_t* oldBytes) {
#if defined(OV_FIBER_ASAN)
    __sanitizer_finish_switch_fiber(fakeStack, oldBottom, oldBytes);
#else
    (void)fakeStack, (void)oldBottom, (void)oldBytes;
#endif
}

const void* StackBottom(const GameFiber& fiber) {
    return static_cast<const char*>(fiber.mapping) + (fiber.mappingBytes - fiber.stackBytes);
}

// Leaves the fiber for the host and comes back here when the host resumes it.
void SwitchToHost(GameFiber& fiber) {
    void* fakeStack = nullptr;
    StartSwitch(&fakeStack, fiber.hostStackBottom, fiber.hostStackBytes);
    swapcontext(&fiber.context, &fiber.hostContext);
    FinishSwitch(fakeStack, &fiber.hostStackBottom, &fiber.hostStackBytes);
}

void GameFiberMain();

// A fresh context at GameFiberMain on the whole stack; the sanitizer forgets the
// red zones of frames left there.
bool PrepareContext(GameFiber& fiber) {
    if (getcontext(&fiber.context) != 0) return false;
#if defined(OV_FIBER_ASAN)
    __asan_unpoison_memory_region(const_cast<void*>(StackBottom(fiber)), fiber.stackBytes);
#endif
    fiber.context.uc_stack.ss_sp = const_cast<void*>(StackBottom(fiber));
    fiber.context.uc_stack.ss_size = fiber.stackBytes;
    fiber.context.uc_link = nullptr;
    makecontext(&fiber.context, GameFiberMain, 0);
    return true;
}

void GameFiberMain() {
    GameFiber& fiber = *g_Current;
    FinishSwitch(nullptr, &fiber.hostStackBottom, &fiber.hostStackBytes);
    try {
        fiber.entry();
        LogFormatPlain(LogLevel::Info, "fiber", "game entry returned");
    } catch (...) {
        fiber.failure = std::current_exception();
    }
    fiber.finished = true;
    // The fiber's stack is never unwound; it only goes back to the host.
    for (;;) SwitchToHost(*g_Current);
}

size_t PageBytes() {
    const long page = ::sysconf(_SC_PAGESIZE);
    return page > 0 ? static_cast<size_t>(page) : 4096;
}

}  // namespace

void CreateGameFiber(GameFiber& fiber, GameEntry entry, size_t stackBytes) {
    fiber = GameFiber{};
    fiber.entry = entry;
    const size_t page = PageBytes();
    fiber.stackBytes = (stackBytes + page - 1) / page * page;
    fiber.mappingBytes = fiber.stackBytes + page;
    void* mapping = ::mmap(nullptr, fiber.mappingBytes, PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK | MAP_NORESERVE, -1, 0);
    int error = mapping == MAP_FAILED ? errno : 0;
    if (error == 0 && ::mprotect(mapping, page, PROT_NONE) != 0) error = errno;
    if (error == 0) {
        fiber.mapping = mapping;
        if (!PrepareContext(fiber)) error = errno;
    }
    if (error != 0) {
        if (mapping != MAP_FAILED) ::munmap(mapping, fiber.mappingBytes);
        LogFormat(LogLevel::Error, "fiber", "CreateFiber failed ({})", error);
        fiber.mapping = nullptr;
        fiber.mappingBytes = fiber.stackBytes = 0;
        fiber.finished = true;
        return;
    }
    fiber.created = true;
}

bool ResumeGameFiber(GameFiber& fiber) {
    if (fiber.finished || !fiber.created) return false;
    GameFiber* const previous = g_Current;
    g_Current = &fiber;
    fiber.started = true;
    for (;;) {
        void* fakeStack = nullptr;
        StartSwitch(&fakeStack, StackBottom(fiber), fiber.stackBytes);
        swapcontext(&fiber.hostContext, &fiber.context);
        FinishSwitch(fakeStack, nullptr, nullptr);
        if (fiber.restartEntry == nullptr) break;
        fiber.entry = std::exchange(fiber.restartEntry, nullptr);
        if (!PrepareContext(fiber)) {
            FatalStopFormat("fiber", "fiber restart failed ({})", errno);
        }
    }
    g_Current = previous;
    if (fiber.failure) {
        std::exception_ptr failure = std::exchange(fiber.failure, nullptr);
        std::rethrow_exception(failure);
    }
    return !fiber.finished;
}

void RestartGameFiber(GameEntry entry) {
    if (g_Current == nullptr || !IsOnGameFiber() || entry == nullptr) {
        FatalStop("fiber", "fiber restart outside the game fiber");
    }
    GameFiber& fiber = *g_Current;
    fiber.restartEntry = entry;
    // No fake-stack save: the sanitizer drops the frames of the stack being left.
    StartSwitch(nullptr, fiber.hostStackBottom, fiber.hostStackBytes);
    swapcontext(&fiber.context, &fiber.hostContext);
    std::abort();  // the host never resumes a stack it was told to leave
}

void YieldToHost() {
    if (g_Current != nullptr && IsOnGameFiber()) SwitchToHost(*g_Current);
}

bool IsOnGameFiber() {
    if (g_Current == nullptr || g_Current->mapping == nullptr) return false;
    // The running stack is the fiber's when a local lies inside its mapping.
    const char* here = reinterpret_cast<const char*>(__builtin_frame_address(0));
    const char* low = static_cast<const char*>(g_Current->mapping);
    return here >= low && here < low + g_Current->mappingBytes;
}

void DestroyGameFiber(GameFiber& fiber) {
    if (g_Current == &fiber) g_Current = nullptr;
    if (fiber.mapping != nullptr) {
#if defined(OV_FIBER_ASAN)
        // Frames abandoned on the stack leave their red zones behind; clear them so
        // that a later mapping at the same address starts clean.
        __asan_unpoison_memory_region(fiber.mapping, fiber.mappingBytes);
#endif
        ::munmap(fiber.mapping, fiber.mappingBytes);
    }
    fiber = GameFiber{};
}

GameFiber* CurrentGameFiber() { return g_Current; }

}  // namespace OV::Core
