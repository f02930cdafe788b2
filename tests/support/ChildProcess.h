#pragma once
// A piece of a test run in a forked child with a time limit and a limit on its address space, so
// that code that waits for ever, reads without end or takes memory without bound fails the test
// instead of hanging it or filling the machine's memory; and how far a process's peak memory grows.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <exception>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#define TZ_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TZ_ASAN 1
#endif
#endif

// AddressSanitizer reserves terabytes of address space for its shadow memory at start-up, so no
// limit on the address space can be set under it: there a child runs without that limit, and a
// test that relies on it says so.
#ifdef TZ_ASAN
constexpr bool kAddressSpaceCanBeLimited = false;
#else
constexpr bool kAddressSpaceCanBeLimited = true;
#endif

// AddressSanitizer holds freed memory back for a while before it gives it out again (up to
// 256 MiB by default) and keeps shadow memory, an eighth of what is in use, beside it: a process's
// peak memory grows further under it, and a bound on that growth allows for both.
inline std::size_t sanitizedBound(std::size_t bytes) {
#ifdef TZ_ASAN
    return bytes + bytes / 8 + (std::size_t(256) << 20);
#else
    return bytes;
#endif
}

struct ChildLimits {
    unsigned seconds = 3;  // then the child is stopped and the outcome is "hung"
    // Address space the child may take beyond what it has when it starts.
    rlim_t extraAddressSpace = rlim_t(1) << 29;
};

// One figure of this process from /proc/self/status ("VmRSS", "VmHWM"), in bytes; 0 if unknown.
inline std::size_t procStatusBytes(const std::string& name) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(name + ":", 0) != 0) continue;
        std::istringstream in(line.substr(name.size() + 1));
        std::size_t kb = 0;
        in >> kb;
        return kb * 1024;
    }
    return 0;
}

// How far this process's peak resident memory rises above what it holds now while `fn` runs.
inline std::size_t peakGrowth(const std::function<void()>& fn) {
    // Writing 5 to clear_refs resets the peak to the memory held now.
    { std::ofstream("/proc/self/clear_refs") << "5"; }
    const std::size_t before = procStatusBytes("VmRSS");
    fn();
    const std::size_t peak = procStatusBytes("VmHWM");
    return peak > before ? peak - before : 0;
}

// Runs `fn` in a forked child under `limits` and gives what it returned; "failed: <what>" when it
// raised an exception, "hung" when its time ran out, "stopped by signal N" when a signal ended it.
inline std::string inChild(const std::function<std::string()>& fn, ChildLimits limits = {}) {
    int out[2];
    if (::pipe(out) != 0) return "no pipe";
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) return "no fork";
    if (child == 0) {
        ::close(out[0]);
        ::alarm(limits.seconds);
        if (kAddressSpaceCanBeLimited) {
            const std::size_t now = procStatusBytes("VmSize");
            if (now > 0) {
                const rlim_t bytes = rlim_t(now) + limits.extraAddressSpace;
                rlimit lim{bytes, bytes};
                ::setrlimit(RLIMIT_AS, &lim);
            }
        }
        std::string result;
        try {
            result = fn();
        } catch (const std::exception& e) {
            result = std::string("failed: ") + e.what();
        }
        if (::write(out[1], result.data(), result.size()) < 0) ::_exit(1);
        ::_exit(0);
    }
    ::close(out[1]);
    std::string result;
    char buf[512];
    ssize_t n = 0;
    while ((n = ::read(out[0], buf, sizeof buf)) > 0) result.append(buf, std::size_t(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFSIGNALED(status))
        return WTERMSIG(status) == SIGALRM
                   ? "hung"
                   : "stopped by signal " + std::to_string(WTERMSIG(status));
    return result;
}

// An outcome written as "name=value" lines, read back by name.
inline std::map<std::string, std::string> outcomeFields(const std::string& outcome) {
    std::map<std::string, std::string> fields;
    std::istringstream in(outcome);
    std::string line;
    while (std::getline(in, line)) {
        const auto eq = line.find('=');
        if (eq != std::string::npos) fields[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return fields;
}
