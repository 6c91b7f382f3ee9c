// Runs a command and reports its peak resident memory in KiB:
// kalkulacka_peak_memory REPORT_FILE PROGRAM [ARGUMENT...]. Exits as the
// command did, or with 128 plus the signal that ended it.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <span>

namespace {

constexpr int failed = 125;

// Forked rather than spawned: a child that shares its parent's memory until
// it starts the program would have the parent's peak counted as its own.
// This process is small, so what the child inherits from it is too.
// `command` is followed by the null pointer that ends argv.
pid_t start(std::span<char*> command) {
    const pid_t child = fork();
    if (child == 0) {
        execv(command[0], command.data());
        _exit(failed);
    }
    return child;
}

int wait_for(pid_t child) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool report(const char* path) {
    rusage usage{};
    if (getrusage(RUSAGE_CHILDREN, &usage) != 0) {
        return false;
    }
    const long kib = usage.ru_maxrss * KALKULACKA_MAXRSS_UNIT / 1024;
    std::FILE* const file = std::fopen(path, "w");
    if (file == nullptr) {
        return false;
    }
    const bool written = std::fprintf(file, "%ld\n", kib) > 0;
    return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
    const std::span<char*> arguments(argv, static_cast<std::size_t>(argc));
    if (arguments.size() < 3) {
        return failed;
    }
    const pid_t child = start(arguments.subspan(2));
    if (child < 0) {
        return failed;
    }
    const int status = wait_for(child);
    if (status < 0 || !report(arguments[1])) {
        return failed;
    }
    return status;
}
