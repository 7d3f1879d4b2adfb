// A small child program for the process-runner tests. Without arguments it exits 0.
//   exit <n>            exits with code n
//   args <a>...         prints each argument as "[a]" on its own line (standard output)
//   streams <out> <err> prints out on standard output, then err on standard error
//   signal <n>          ends itself by signal n
//   signals             prints which of SIGTERM, SIGINT are blocked and SIGPIPE's disposition
//   hang <file> [deaf]  writes its process id to file, then waits for ever; deaf ignores SIGTERM
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <signal.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 2) return 0;
    const char* mode = argv[1];
    if (std::strcmp(mode, "exit") == 0 && argc == 3) return std::atoi(argv[2]);
    if (std::strcmp(mode, "args") == 0) {
        for (int i = 2; i < argc; ++i) std::printf("[%s]\n", argv[i]);
        return 0;
    }
    if (std::strcmp(mode, "streams") == 0 && argc == 4) {
        std::printf("%s\n", argv[2]);
        std::fflush(stdout);
        std::fprintf(stderr, "%s\n", argv[3]);
        return 0;
    }
    if (std::strcmp(mode, "signal") == 0 && argc == 3) {
        const int signal = std::atoi(argv[2]);
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return 99;
    }
    if (std::strcmp(mode, "signals") == 0) {
        sigset_t mask;
        sigprocmask(SIG_BLOCK, nullptr, &mask);
        std::string blocked;
        if (sigismember(&mask, SIGTERM)) blocked += "TERM ";
        if (sigismember(&mask, SIGINT)) blocked += "INT ";
        struct sigaction pipe {};
        sigaction(SIGPIPE, nullptr, &pipe);
        std::printf("blocked=%s\nsigpipe=%s\n", blocked.empty() ? "none" : blocked.c_str(),
                    pipe.sa_handler == SIG_DFL ? "default" : "changed");
        return 0;
    }
    if (std::strcmp(mode, "hang") == 0 && (argc == 3 || argc == 4)) {
        if (argc == 4) std::signal(SIGTERM, SIG_IGN);
        const std::string temporary = std::string(argv[2]) + ".tmp";
        if (FILE* file = std::fopen(temporary.c_str(), "w")) {
            std::fprintf(file, "%d\n", static_cast<int>(getpid()));
            std::fclose(file);
            std::rename(temporary.c_str(), argv[2]);
        }
        while (true) pause();
    }
    std::fprintf(stderr, "ov_test_child: unknown mode %s\n", mode);
    return 2;
}
