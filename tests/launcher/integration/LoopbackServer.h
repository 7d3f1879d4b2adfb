#pragma once
// The scripted HTTPS server of tests/fixtures on 127.0.0.1, with test certificate
// authorities made at start. It stops with its parent at the latest.

#include "core/Process.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <fstream>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace OV::Test {

class LoopbackServer {
public:
    // Listeners: "good" (127.0.0.1 from the trusted authority), "wrong-name" (a name
    // other than 127.0.0.1, trusted authority), "stranger" (another authority) and "plain"
    // (plain HTTP, no TLS).
    LoopbackServer() {
        const std::string fixtures = std::string(OV_TEST_SOURCE_DIR) + "/fixtures/";
        auto made = Core::RunProcess({"sh", fixtures + "make-test-certificates.sh", dir_.Path().string()});
        if (!made || *made != 0) throw std::runtime_error("cannot make test certificates");
        routes_ = nlohmann::json::object();
        WriteRoutes();

        std::vector<std::string> args = {"python3", fixtures + "https-test-server.py", "--routes", RoutesFile(),
                                         "--ports", (dir_ / "ports").string(), "--log", LogFile(), "--lifetime", "600"};
        for (const char* name : {"server", "wrong-name", "stranger"}) {
            const std::string listener = std::string(name) == "server" ? "good" : name;
            args.push_back("--listen");
            args.push_back(listener + ":" + (dir_ / (std::string(name) + ".crt")).string() + ":" +
                           (dir_ / (std::string(name) + ".key")).string());
        }
        args.push_back("--listen");
        args.push_back("plain::");
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawnp(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
            throw std::runtime_error("cannot start python3");

        // Waits, bounded, for the server to report its ports.
        for (int attempt = 0; attempt < 500 && !std::filesystem::exists(dir_ / "ports"); ++attempt)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::ifstream in(dir_ / "ports");
        std::string name;
        uint16_t port = 0;
        while (in >> name >> port) ports_[name] = port;
        if (ports_.size() != 4) throw std::runtime_error("the test HTTPS server did not start");
    }
    ~LoopbackServer() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    uint16_t Port(const std::string& listener) const { return ports_.at(listener); }
    std::filesystem::path Authority() const { return dir_ / "ca.crt"; }
    const TempDir& Folder() const { return dir_; }

    // Scripts the answer for a path (see the server script for the fields).
    void Route(const std::string& path, nlohmann::json answer) {
        routes_[path] = std::move(answer);
        WriteRoutes();
    }
    // Serves bytes from a file of their own.
    void RouteBytes(const std::string& path, const std::string& bytes, nlohmann::json answer = nlohmann::json::object()) {
        const std::filesystem::path file = dir_ / ("body-" + std::to_string(bodies_++));
        WriteFile(file, bytes);
        answer["body_file"] = file.string();
        Route(path, std::move(answer));
    }
    // Every request seen so far, oldest first.
    std::vector<nlohmann::json> Requests() const {
        std::vector<nlohmann::json> requests;
        std::ifstream in(LogFile());
        for (std::string line; std::getline(in, line);) requests.push_back(nlohmann::json::parse(line));
        return requests;
    }

private:
    std::string RoutesFile() const { return (dir_ / "routes.json").string(); }
    std::string LogFile() const { return (dir_ / "requests.log").string(); }
    void WriteRoutes() {
        WriteFile(dir_ / "routes.json.tmp", routes_.dump());
        std::filesystem::rename(dir_ / "routes.json.tmp", dir_ / "routes.json");
    }

    TempDir dir_;
    nlohmann::json routes_;
    std::map<std::string, uint16_t> ports_;
    pid_t pid_ = -1;
    int bodies_ = 0;
};

}  // namespace OV::Test
