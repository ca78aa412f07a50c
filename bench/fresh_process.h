#pragma once
// Measuring in fresh processes: a benchmark starts itself again for each run
// (posix_spawn, wait4), so that every run meets cold heap pages and its peak
// memory is its own. A child started with posix_spawn reports the larger of
// its own peak and its parent's, so the parent keeps the data out of its own
// memory. Windows has no posix_spawn: there a run ends the benchmark.

#ifndef _WIN32
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#ifndef _WIN32
extern char** environ;
#endif

namespace korvana::bench {

struct child_run {
    std::string output; // what the child wrote to its standard output
    long peak_kb;       // its peak resident memory
};

// Runs the program with the arguments to its end; exits the benchmark when
// it cannot start or fails.
inline child_run run_child(const std::vector<std::string>& args) {
#ifdef _WIN32
    std::fprintf(stderr, "%s: runs in fresh processes need posix_spawn\n", args.at(0).c_str());
    std::exit(2);
#else
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int out[2];
    if (::pipe(out) != 0)
        std::exit(2);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    pid_t pid = 0;
    const int started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (started != 0) {
        std::fprintf(stderr, "cannot start %s\n", argv[0]);
        std::exit(2);
    }
    child_run result{{}, 0};
    char buffer[4096];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
        result.output.append(buffer, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s %s failed\n", argv[0], args.size() > 1 ? argv[1] : "");
        std::exit(2);
    }
    result.peak_kb = usage.ru_maxrss;
    return result;
#endif
}

// The path of the running program, to start it again.
inline std::string own_program(const char* argv0) {
    std::error_code ec;
    const auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(argv0) : path.string();
}

inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The value below which the share q (0 to 1) of the values lie, between
// neighbours where it falls between two.
inline double quantile(std::vector<double> values, double q) {
    std::sort(values.begin(), values.end());
    const double at = q * static_cast<double>(values.size() - 1);
    const auto below = static_cast<std::size_t>(at);
    const std::size_t above = std::min(below + 1, values.size() - 1);
    return values[below] + (values[above] - values[below]) * (at - static_cast<double>(below));
}

// 1000000 as "1,000,000".
inline std::string grouped(long number) {
    std::string digits = std::to_string(number);
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<std::size_t>(at), ",");
    return digits;
}

} // namespace korvana::bench
