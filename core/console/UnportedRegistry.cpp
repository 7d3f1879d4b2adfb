#include "core/console/UnportedRegistry.h"

#include "core/Log.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace OV::Core {
namespace {

struct UnportedRegistry {
    std::mutex mutex;
    std::map<std::string, uint64_t, std::less<>> counts;
};

// Created on first use and kept until process exit, so that reports from static
// destructors or other threads at exit still find it.
UnportedRegistry& Registry() {
    static auto* registry = new UnportedRegistry;
    return *registry;
}

}  // namespace

void ReportUnported(const char* name) { RecordUnportedCall(name); }

void RecordUnportedCall(const char* name) {
    if (name == nullptr) name = "";
    UnportedRegistry& registry = Registry();
    bool first = false;
    {
        std::lock_guard lock(registry.mutex);
        auto [entry, inserted] = registry.counts.try_emplace(name, 0);
        ++entry->second;
        first = inserted;
    }
    if (first) LogFormat(LogLevel::Warn, "unported", "{}", name);
}

std::vector<std::pair<std::string, uint64_t>> SnapshotUnportedCalls() {
    UnportedRegistry& registry = Registry();
    std::vector<std::pair<std::string, uint64_t>> entries;
    {
        std::lock_guard lock(registry.mutex);
        entries.assign(registry.counts.begin(), registry.counts.end());
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& left, const auto& right) { return left.second > right.second; });
    return entries;
}

void DumpUnportedCalls() {
    for (const auto& [name, count] : SnapshotUnportedCalls())
        LogFormat(LogLevel::Info, "unported", "{:>8}  {}", count, name);
}

}  // namespace OV::Core
