#pragma once
// Shared pieces of the gameplay-trace tests: a fixture with a temporary folder and
// readers for the trace's files.

#include "core/Log.h"
#include "core/LogState.h"
#include "game/trace/GameplayTrace.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace OV::Test {

class TraceTest : public ::testing::Test {
protected:
    std::filesystem::path Parent() const { return temp_ / "traces"; }

    TempDir temp_;
};

// Every line of a JSON-lines file, parsed; a line that is not JSON fails the test.
inline std::vector<nlohmann::json> ReadRecords(const std::filesystem::path& path) {
    std::vector<nlohmann::json> records;
    std::istringstream in(ReadFile(path));
    std::string line;
    while (std::getline(in, line)) {
        nlohmann::json record = nlohmann::json::parse(line, nullptr, false);
        EXPECT_FALSE(record.is_discarded()) << "not JSON: " << line;
        records.push_back(std::move(record));
    }
    return records;
}

// The records between the trace's own "session.begin" and "session.end".
inline std::vector<nlohmann::json> BodyRecords(const std::filesystem::path& path) {
    std::vector<nlohmann::json> body;
    for (nlohmann::json& record : ReadRecords(path)) {
        const std::string category = record.value("category", "");
        if (category != "session.begin" && category != "session.end") body.push_back(std::move(record));
    }
    return body;
}

}  // namespace OV::Test
