#include "core/StackSymbols.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace OV::Core::Detail {
namespace {

void WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
}

void CopyName(char* out, size_t capacity, const char* text) {
    size_t length = std::strlen(text);
    if (length >= capacity) length = capacity - 1;
    std::memcpy(out, text, length);
    out[length] = '\0';
}

}  // namespace

SignalSafeLine& SignalSafeLine::Text(std::string_view text) {
    size_t room = sizeof(data_) - size_;
    size_t count = text.size() < room ? text.size() : room;
    std::memcpy(data_ + size_, text.data(), count);
    size_ += count;
    return *this;
}

SignalSafeLine& SignalSafeLine::Decimal(uint64_t value) {
    char digits[20];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count > 0 && size_ < sizeof(data_)) data_[size_++] = digits[--count];
    return *this;
}

SignalSafeLine& SignalSafeLine::Hex(uint64_t value, int minDigits) {
    char digits[16];
    int count = 0;
    do {
        digits[count++] = "0123456789ABCDEF"[value & 0xF];
        value >>= 4;
    } while (value != 0);
    while (count < minDigits && count < 16) digits[count++] = '0';
    while (count > 0 && size_ < sizeof(data_)) data_[size_++] = digits[--count];
    return *this;
}

SignalSafeLine& SignalSafeLine::Pointer(uintptr_t address) {
    char digits[16];
    int count = 0;
    do {
        digits[count++] = "0123456789abcdef"[address & 0xF];
        address >>= 4;
    } while (address != 0);
    Text("0x");
    while (count > 0 && size_ < sizeof(data_)) data_[size_++] = digits[--count];
    return *this;
}

void WriteCrashLine(LogLevel level, std::string_view channel, std::string_view message) {
    SignalSafeLine line;
    line.Text("[").Text(LogLevelName(level)).Text("] [tick=").Decimal(GetLogTick()).Text("] ");
    line.Text(channel).Text(": ").Text(message);
    // Keep the line ending even when the message filled the buffer.
    const std::string_view text = line.View();
    for (int fd : {STDERR_FILENO, LogFileDescriptor(0), LogFileDescriptor(1)}) {
        if (fd < 0) continue;
        WriteAll(fd, text.data(), text.size());
        WriteAll(fd, "\n", 1);
    }
}

void WriteSignalSafeLog(LogLevel level, std::string_view channel, std::string_view message) {
    if (Detail::LevelPasses(level)) WriteCrashLine(level, channel, message);
}

void ResolveAddress(uintptr_t address, bool returnAddress, AddressSymbol& symbol) {
    symbol.found = false;
    symbol.displacement = address;
    CopyName(symbol.name, sizeof(symbol.name), "?");
    uintptr_t lookup = returnAddress && address > 0 ? address - 1 : address;
    Dl_info info{};
    if (lookup == 0 || ::dladdr(reinterpret_cast<void*>(lookup), &info) == 0) return;
    if (info.dli_sname == nullptr || info.dli_saddr == nullptr) {
        if (info.dli_fbase != nullptr) symbol.displacement = address - reinterpret_cast<uintptr_t>(info.dli_fbase);
        return;
    }
    symbol.found = true;
    symbol.displacement = address - reinterpret_cast<uintptr_t>(info.dli_saddr);
    int status = 0;
    char* demangled = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
    CopyName(symbol.name, sizeof(symbol.name), status == 0 && demangled != nullptr ? demangled : info.dli_sname);
    std::free(demangled);
}

int FirstFrameAfter(void* const* frames, int count, const void* function) {
    for (int i = 0; i < count; ++i) {
        Dl_info info{};
        const auto lookup = reinterpret_cast<uintptr_t>(frames[i]) - 1;
        if (::dladdr(reinterpret_cast<void*>(lookup), &info) != 0 && info.dli_saddr == function) return i + 1;
    }
    return count > 0 ? 1 : 0;
}

void PrepareStackCapture() {
    // The first backtrace loads the unwinder library; that must not happen in a handler.
    void* frames[4];
    (void)::backtrace(frames, 4);
    Dl_info info{};
    (void)::dladdr(reinterpret_cast<void*>(&PrepareStackCapture), &info);
}

size_t CaptureInterruptedFrames(uintptr_t pc, uintptr_t* frames, size_t capacity) {
    if (capacity == 0) return 0;
    void* raw[128];
    int count = ::backtrace(raw, 128);
    // The unwinder passes through the signal frame; the interrupted instruction is
    // the first entry equal to the context's program counter.
    int start = -1;
    for (int i = 0; i < count; ++i) {
        if (reinterpret_cast<uintptr_t>(raw[i]) == pc) {
            start = i;
            break;
        }
    }
    size_t used = 0;
    frames[used++] = pc;
    if (start < 0) return used;
    for (int i = start + 1; i < count && used < capacity; ++i) frames[used++] = reinterpret_cast<uintptr_t>(raw[i]);
    return used;
}

uintptr_t ContextPc(const ucontext_t& context) {
#if defined(__x86_64__)
    return static_cast<uintptr_t>(context.uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return static_cast<uintptr_t>(context.uc_mcontext.pc);
#else
    (void)context;
    return 0;
#endif
}

uintptr_t ContextSp(const ucontext_t& context) {
#if defined(__x86_64__)
    return static_cast<uintptr_t>(context.uc_mcontext.gregs[REG_RSP]);
#elif defined(__aarch64__)
    return static_cast<uintptr_t>(context.uc_mcontext.sp);
#else
    (void)context;
    return 0;
#endif
}

void FormatFrameLine(SignalSafeLine& line, size_t index, uintptr_t address, bool returnAddress,
                     bool withDisplacement) {
    AddressSymbol symbol;
    ResolveAddress(address, returnAddress, symbol);
    line.Clear();
    line.Text("  #").Decimal(index).Text(" ").Text(symbol.name);
    if (withDisplacement) line.Text(" +0x").Hex(symbol.displacement);
}

}  // namespace OV::Core::Detail
