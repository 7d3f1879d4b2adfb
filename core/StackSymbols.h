#pragma once
// Stack capture, symbol lookup and report lines that are safe to build inside a
// signal handler: fixed buffers, no logger mutex, output through write(2).
// Symbol names come from the dynamic symbol table (the programs link with
// -rdynamic); functions with internal linkage show as "?".

#include "core/Log.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

#include <ucontext.h>

namespace OV::Core::Detail {

// One report line, built in place without allocating.
class SignalSafeLine {
public:
    SignalSafeLine& Text(std::string_view text);
    SignalSafeLine& Decimal(uint64_t value);
    // Upper-case hexadecimal without prefix, at least minDigits digits.
    SignalSafeLine& Hex(uint64_t value, int minDigits = 1);
    // An address as the logger formats pointers: "0x" and lower-case hexadecimal.
    SignalSafeLine& Pointer(uintptr_t address);
    std::string_view View() const { return {data_, size_}; }
    void Clear() { size_ = 0; }

private:
    char data_[1024];
    size_t size_ = 0;
};

// Writes "[level] [tick=N] channel: message\n" with write(2), the logger's line
// format, to standard error and to the open log files, whatever the log level: the
// one line every crash leaves.
void WriteCrashLine(LogLevel level, std::string_view channel, std::string_view message);

// WriteCrashLine when the logger's minimum level lets the level through.
void WriteSignalSafeLog(LogLevel level, std::string_view channel, std::string_view message);

// Resolves an address to its (demangled) symbol name and the distance from the
// symbol's start. A return address is looked up one byte back, inside the call.
// Without a symbol the name is "?" and the displacement is from the module's base.
struct AddressSymbol {
    char name[512];
    uintptr_t displacement;
    bool found;
};
void ResolveAddress(uintptr_t address, bool returnAddress, AddressSymbol& symbol);

// The index just past the frame of `function` among captured return addresses (a
// sanitizer may add its own frames ahead of it); 1 when it is not found.
int FirstFrameAfter(void* const* frames, int count, const void* function);

// Loads the unwinder and the symbol lookup once, outside any signal handler.
void PrepareStackCapture();

// The frames of the thread that a signal interrupted: frame 0 is the instruction it
// was executing (pc), then its callers. Call from that signal's handler.
size_t CaptureInterruptedFrames(uintptr_t pc, uintptr_t* frames, size_t capacity);

// The program counter, stack pointer and frame pointer of a signal's context.
uintptr_t ContextPc(const ucontext_t& context);
uintptr_t ContextSp(const ucontext_t& context);

// Builds "  #index name +0xD" (withDisplacement) or "  #index name".
void FormatFrameLine(SignalSafeLine& line, size_t index, uintptr_t address, bool returnAddress,
                     bool withDisplacement);

}  // namespace OV::Core::Detail
