// Child processes for the end-to-end tests.
#include "program.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "program_under_test.hpp"

extern char** environ;  // NOLINT(readability-redundant-declaration): POSIX declares it nowhere

namespace kalkulacka::testing {

namespace {

using Clock = std::chrono::steady_clock;

// Reads errno, so it must be called straight after the call that failed, before anything else can
// change it.
[[noreturn]] void fail(const char* what) {
    throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

// An end of -1 is closed or was never opened; close_fd and poll both pass over it.
struct Pipe {
    int read = -1;
    int write = -1;
};

// Keeps `fd` from the child, which gets only what the file actions give it.
void close_on_exec(int fd) {
    // Without this flag the child would also hold the writing end of its own input pipe and would
    // never see that input end.
    if (fcntl(fd, F_SETFD, FD_CLOEXEC) != 0) {
        fail("fcntl");
    }
}

Pipe make_pipe() {
    std::array<int, 2> ends{};
    if (pipe(ends.data()) != 0) {
        fail("pipe");
    }
    close_on_exec(ends[0]);
    close_on_exec(ends[1]);
    return {ends[0], ends[1]};
}

// Setting the descriptor to -1 makes a second call harmless. Closing the same number twice could
// otherwise close an unrelated file that has since been given it.
void close_fd(int& fd) {
    if (fd >= 0) {
        close(fd);
        fd = -1;
    }
}

// Writing to a child that has ended must fail with EPIPE, not kill the test;
// the child inherits the ignored SIGPIPE, so a vanished reader shows as EPIPE.
void ignore_sigpipe() {
    if (signal(SIGPIPE, SIG_IGN) == SIG_ERR) {
        fail("signal");
    }
}

// The file actions that give the child its standard descriptors.
class Actions {
public:
    // The action list owns memory that the destructor frees, hence no copies. The child carries
    // the actions out in the order they were added.
    Actions() { posix_spawn_file_actions_init(&actions_); }
    Actions(const Actions&) = delete;
    Actions& operator=(const Actions&) = delete;
    ~Actions() { posix_spawn_file_actions_destroy(&actions_); }

    // The copy made by dup2 does not inherit close-on-exec, so it stays open in the program while
    // the original descriptor goes away.
    void use(int fd, int as) { posix_spawn_file_actions_adddup2(&actions_, fd, as); }
    void close(int fd) { posix_spawn_file_actions_addclose(&actions_, fd); }
    void open(int as, const char* path, int flags) {
        posix_spawn_file_actions_addopen(&actions_, as, path, flags, 0);
    }
    [[nodiscard]] const posix_spawn_file_actions_t* get() const { return &actions_; }

private:
    posix_spawn_file_actions_t actions_{};
};

// How the program is started beyond its arguments.
struct Start {
    long stack_limit_kib = 0;        // lowered by a shell first, if not 0
    std::string peak_memory_report;  // through kalkulacka_peak_memory, reporting here, if set
};

// The command that starts the program: the program itself, or its emulator;
// the memory measurer in front of that; and a shell in front of it all that
// first lowers the stack limit.
std::vector<std::string> command(const std::vector<std::string>& arguments, const Start& start) {
    // The words are built from the inside out, each wrapper being put in front of what is there.
    // With both options set the result is: /bin/sh -c SCRIPT, measurer, report file, launcher,
    // program, arguments.
    std::vector<std::string> words(under_test::launcher);
    words.emplace_back(under_test::program);
    words.insert(words.end(), arguments.begin(), arguments.end());
    if (!start.peak_memory_report.empty()) {
        words.insert(words.begin(),
                     {std::string(under_test::peak_memory), start.peak_memory_report});
    }
    if (start.stack_limit_kib > 0) {
        // The shell takes the word after the script as $0 and the rest as "$@", so arguments need
        // no quoting. Thanks to exec the command replaces the shell and keeps its process id, so
        // signals and the exit status are the command's own. If the limit cannot be set, && keeps
        // the command from starting.
        words.insert(words.begin(), {"/bin/sh", "-c",
                                     "ulimit -s " + std::to_string(start.stack_limit_kib) +
                                         R"( && exec "$0" "$@")"});
    }
    return words;
}

pid_t spawn(const Actions& actions, const std::vector<std::string>& arguments = {},
            const Start& start = {}) {
    // Must come before the child is started, as it inherits the setting; exchange and send also
    // rely on it to see EPIPE.
    ignore_sigpipe();
    std::vector<std::string> words = command(arguments, start);
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& argument : words) {
        // argv only points into the strings of words, so words must not change or go away until
        // posix_spawnp has returned.
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    // The program reads no environment and gets none; an emulator or wine
    // gets the tests' own (wine finds its prefix there).
    std::array<char*, 1> no_environment{nullptr};
    char** const environment = under_test::launcher.empty() ? no_environment.data() : environ;
    pid_t child = -1;
    const int error =
        posix_spawnp(&child, argv[0], actions.get(), nullptr, argv.data(), environment);
    // posix_spawnp returns its error number instead of setting errno, so it is copied there for
    // fail to report.
    if (error != 0) {
        errno = error;
        fail("posix_spawn");
    }
    return child;
}

// Follows the shell's convention: a child killed by SIGKILL, signal 9, gives 137.
// kalkulacka_peak_memory encodes its command's end the same way, so measuring does not change the
// status.
int decode(int wait_status) {
    if (WIFEXITED(wait_status)) {
        return WEXITSTATUS(wait_status);
    }
    return 128 + WTERMSIG(wait_status);
}

// A deadline already past gives 0, so that poll returns at once; a negative timeout would make it
// wait forever.
int milliseconds_until(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return static_cast<int>(std::max<long long>(left.count(), 0));
}

// Appends what one read gives; false at end (a terminal reports EIO there).
bool drain(int fd, std::string& into) {
    std::array<char, 65536> buffer{};
    const ssize_t count = read(fd, buffer.data(), buffer.size());
    if (count > 0) {
        into.append(buffer.data(), static_cast<std::size_t>(count));
        return true;
    }
    // An interrupted read gave nothing but is not the end, so the caller should poll again. Any
    // other error counts as the end, like a count of 0.
    return count < 0 && errno == EINTR;
}

// A file for kalkulacka_peak_memory to report in, removed when done. The
// measuring is left to that small process because a child of this large one
// inherits its peak.
class Report {
public:
    Report() {
        // mkstemp writes the final name over the X's, so the template has to be a writable array.
        std::array<char, 32> name{"/tmp/kalkulacka-peak-XXXXXX"};
        const int fd = mkstemp(name.data());
        if (fd < 0) {
            fail("mkstemp");
        }
        // Only the name is needed from here on; the measurer opens the file itself by its path.
        close(fd);
        path_ = name.data();
    }
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;
    ~Report() { static_cast<void>(std::remove(path_.c_str())); }  // gone already is as good

    [[nodiscard]] const std::string& path() const { return path_; }

    // The peak it reports in KiB, 0 if none.
    [[nodiscard]] long peak_kib() const {
        std::ifstream file(path_);
        long kib = 0;
        // If the file is empty or holds no number, the extraction fails and kib stays 0.
        file >> kib;
        return kib;
    }

private:
    std::string path_;
};

}  // namespace

namespace {

void wire_stdin(Actions& actions, Stdin kind, const Pipe& in) {
    switch (kind) {
        case Stdin::pipe:
            actions.use(in.read, STDIN_FILENO);
            break;
        case Stdin::closed:
            actions.close(STDIN_FILENO);
            break;
        case Stdin::directory:
            // Opening a directory for reading succeeds, but each read from it fails, which gives
            // the program a read error at its first read.
            actions.open(STDIN_FILENO, "/", O_RDONLY);
            break;
    }
}

void wire_stdout(Actions& actions, Stdout kind, Pipe& out) {
    switch (kind) {
        case Stdout::pipe:
            actions.use(out.write, STDOUT_FILENO);
            break;
        case Stdout::nonblocking_pipe:
            // The flag belongs to the open pipe, which the child shares.
            if (fcntl(out.write, F_SETFL, O_NONBLOCK) != 0) {
                fail("fcntl");
            }
            actions.use(out.write, STDOUT_FILENO);
            break;
        case Stdout::closed:
            actions.close(STDOUT_FILENO);
            break;
        case Stdout::full_device:
            // Opening /dev/full works, but writes to it fail with ENOSPC, as on a disk without
            // room.
            actions.open(STDOUT_FILENO, "/dev/full", O_WRONLY);
            break;
        case Stdout::reader_gone:
            // Closed before the child starts, so that even its first write finds no reader. The -1
            // left in out.read also tells exchange that there is no output to gather.
            close_fd(out.read);
            actions.use(out.write, STDOUT_FILENO);
            break;
    }
}

// Sends `input`, at most `launch.piece` bytes a write, and gathers the
// output until the child closes its end of both output pipes, or time runs
// out. Closes the descriptors it is given.
void exchange(pid_t child, std::string_view input, const Launch& launch, int& to_child,
              int& from_out, int& from_err, Finished& finished) {
    // One deadline covers the whole exchange; progress does not extend it.
    const auto deadline = Clock::now() + patience;
    const auto reading_starts = Clock::now() + launch.reader_delay;
    // Closing the pipe is what tells the child that its input has ended, so empty input must close
    // it here: the loop below closes it only after a write event.
    if (input.empty()) {
        close_fd(to_child);
    }
    // Poll promises room for some bytes, not for a whole piece. A blocking write could wait for a
    // child that is itself stuck writing to a full output pipe, and neither would ever go on.
    fcntl(to_child, F_SETFL, O_NONBLOCK);
    while (from_out >= 0 || from_err >= 0) {
        const bool reading = Clock::now() >= reading_starts;
        // Poll ignores negative descriptors, so closed ends drop out by themselves. Until the
        // reader's delay has passed, standard output is left out in the same way, which lets its
        // pipe fill up; standard error is read from the start.
        std::array<pollfd, 3> fds{pollfd{to_child, POLLOUT, 0},
                                  pollfd{reading ? from_out : -1, POLLIN, 0},
                                  pollfd{from_err, POLLIN, 0}};
        const int wait =
            milliseconds_until(reading ? deadline : std::min(deadline, reading_starts));
        const int ready = poll(fds.data(), fds.size(), wait);
        // Here the wait ended because the reader's delay is over, not the patience; the next round
        // starts reading.
        if (ready == 0 && !reading) {
            continue;
        }
        if (ready == 0) {
            finished.timed_out = true;
            // Only kills the child; the caller still has to reap it through wait_for, which then
            // gives 137.
            kill(child, SIGKILL);
            break;
        }
        if (ready < 0) {
            continue;
        }
        if (fds[0].revents != 0) {
            const ssize_t sent =
                write(to_child, input.data(), std::min(input.size(), launch.piece));
            // A write may take less than it was offered, and the rest goes out in later rounds.
            // After EAGAIN the input is unchanged and is offered again.
            if (sent > 0) {
                input.remove_prefix(static_cast<std::size_t>(sent));
            }
            // EPIPE means that the child no longer reads, which is no failure of the test: sending
            // stops, but its output is still gathered.
            if (input.empty() || (sent < 0 && errno == EPIPE)) {
                close_fd(to_child);
            }
        }
        // Any event leads to a read, not just POLLIN: a closed pipe may report only POLLHUP, and
        // the read then finds the end.
        if (fds[1].revents != 0 && !drain(from_out, finished.out)) {
            close_fd(from_out);
        }
        if (fds[2].revents != 0 && !drain(from_err, finished.err)) {
            close_fd(from_err);
        }
    }
    close_fd(to_child);
    close_fd(from_out);
    close_fd(from_err);
}

std::chrono::microseconds as_duration(const timeval& time) {
    return std::chrono::seconds(time.tv_sec) + std::chrono::microseconds(time.tv_usec);
}

// Waits for the child to end; its status, and the processor time it used.
int wait_for(pid_t child, std::chrono::microseconds& cpu_time) {
    int wait_status = 0;
    rusage usage{};
    while (wait4(child, &wait_status, 0, &usage) < 0) {
        if (errno != EINTR) {
            fail("wait4");
        }
    }
    cpu_time = as_duration(usage.ru_utime) + as_duration(usage.ru_stime);
    return decode(wait_status);
}

}  // namespace

Finished run_program(std::string_view input, const Launch& launch) {
    Actions actions;
    Pipe in = make_pipe();
    Pipe out = make_pipe();
    Pipe err = make_pipe();
    wire_stdin(actions, launch.in, in);
    wire_stdout(actions, launch.out, out);
    actions.use(err.write, STDERR_FILENO);
    const Report report;
    Start start;
    start.stack_limit_kib = launch.stack_limit_kib;
    if (launch.measure_peak) {
        start.peak_memory_report = report.path();
    }
    const pid_t child = spawn(actions, launch.arguments, start);
    // The parent must drop its copies of the child's ends. While it held a writing end, the output
    // pipes would never report their end and exchange would run into its deadline; while it held
    // in.read, writing to an ended child would not give EPIPE.
    close_fd(in.read);
    close_fd(out.write);
    close_fd(err.write);
    // Nobody reads this pipe when standard input is something else. With in.write at -1, exchange
    // sends none of the input.
    if (launch.in != Stdin::pipe) {
        close_fd(in.write);
    }
    Finished finished;
    exchange(child, input, launch, in.write, out.read, err.read, finished);
    finished.status = wait_for(child, finished.cpu_time);
    if (launch.measure_peak) {
        // Read only after wait_for, when the measurer has finished its report, and before the
        // Report object removes the file on return.
        finished.peak_rss_kib = report.peak_kib();
    }
    return finished;
}

std::string written(std::string_view text) {
    std::string bytes;
    for (const char c : text) {
        if (c == '\n') {
            bytes += under_test::line_end;
        } else {
            bytes += c;
        }
    }
    return bytes;
}

bool launched_through_emulator() {
    return !under_test::launcher.empty();
}

bool windows_program() {
    return under_test::line_end == "\r\n";
}

bool has_full_device() {
    return access("/dev/full", W_OK) == 0;
}

// For a pipe the two directions have separate descriptors; for a terminal one descriptor, the
// master, serves both. Other methods tell the two apart by comparing to_child_ with from_child_.
Conversation::Conversation(Channel channel, Reading reading) {
    Actions actions;
    int child_in = -1;
    int child_out = -1;
    if (channel == Channel::pipe) {
        const Pipe in = make_pipe();
        const Pipe out = make_pipe();
        to_child_ = in.write;
        child_in = in.read;
        from_child_ = out.read;
        child_out = out.write;
    } else {
        // O_NOCTTY keeps the new terminal from becoming the controlling terminal of the tests. The
        // other side can be opened only once grantpt and unlockpt have succeeded.
        const int master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
            fail("posix_openpt");
        }
        close_on_exec(master);
        const char* const name = ptsname(master);  // NOLINT(concurrency-mt-unsafe): one thread
        if (name == nullptr) {
            fail("ptsname");
        }
        const int terminal = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios mode{};
        if (terminal < 0 || tcgetattr(terminal, &mode) != 0) {
            fail("open terminal");
        }
        // Raw, so that the bytes compared are the program's own, not echo.
        cfmakeraw(&mode);
        // Set before the child starts, so it never meets the terminal in its default mode. Raw
        // mode also stops the terminal from turning each "\n" written into "\r\n", which would
        // upset the comparison in expect.
        tcsetattr(terminal, TCSANOW, &mode);
        to_child_ = master;
        from_child_ = master;
        child_in = terminal;
        child_out = terminal;
    }
    // The flag belongs to the open pipe, which the child shares.
    if (reading == Reading::nonblocking && fcntl(child_in, F_SETFL, O_NONBLOCK) != 0) {
        fail("fcntl");
    }
    actions.use(child_in, STDIN_FILENO);
    actions.use(child_out, STDOUT_FILENO);
    child_ = spawn(actions);
    // With the parent's copies closed, the end of the child shows up as end of output. On a
    // terminal both names hold the same descriptor, which must be closed just once.
    close(child_in);
    if (child_out != child_in) {
        close(child_out);
    }
}

Conversation::~Conversation() {
    // The check matters: after wait() child_ is -1, and kill with -1 would signal every process
    // the user may signal. A child that is still there is killed and reaped, so a test that stops
    // early leaves no process behind.
    if (child_ > 0) {
        kill(child_, SIGKILL);
        waitpid(child_, nullptr, 0);
    }
    // A terminal's shared descriptor is closed only once, by the line after this.
    if (to_child_ != from_child_) {
        close_fd(to_child_);
    }
    close_fd(from_child_);
}

// Asks done before reading, so bytes left over from an earlier call may be enough. False means
// only that time ran out; true also covers the end of the output, so callers must check for
// themselves whether they got what they wanted.
template <typename Done>
bool Conversation::read_until(Done done) {
    const auto deadline = Clock::now() + patience;
    while (!done(pending_)) {
        pollfd entry{from_child_, POLLIN, 0};
        const int ready = poll(&entry, 1, milliseconds_until(deadline));
        if (ready == 0) {
            return false;
        }
        if (ready > 0 && !drain(from_child_, pending_)) {
            break;
        }
    }
    return true;
}

::testing::AssertionResult Conversation::expect(std::string_view expected) {
    const std::string bytes = written(expected);
    // Waits for enough bytes, not for the right ones: wrong output of full length fails at once.
    // If the child ends early, pending_ is too short and the comparison below fails.
    if (!read_until([&](const std::string& got) { return got.size() >= bytes.size(); })) {
        return ::testing::AssertionFailure()
               << "timed out waiting for " << ::testing::PrintToString(bytes) << ", got "
               << ::testing::PrintToString(pending_);
    }
    if (!pending_.starts_with(bytes)) {
        return ::testing::AssertionFailure() << "expected " << ::testing::PrintToString(bytes)
                                             << ", got " << ::testing::PrintToString(pending_);
    }
    // Whatever came beyond the expected bytes stays in pending_ and must match the next call.
    pending_.erase(0, bytes.size());
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult Conversation::expect_shown(std::string_view shown) {
    std::size_t at = std::string::npos;
    const bool in_time = read_until([&](const std::string& got) {
        // Searches all of pending_ each time, so text split between two reads is still found.
        at = got.find(shown);
        return at != std::string::npos;
    });
    if (at == std::string::npos) {
        return ::testing::AssertionFailure()
               << (in_time ? "ended" : "timed out") << " before showing "
               << ::testing::PrintToString(std::string(shown)) << ", got "
               << ::testing::PrintToString(pending_);
    }
    // Drops what came before the match too, so escape sequences and echo are skipped and the next
    // call looks only at later output.
    pending_.erase(0, at + shown.size());
    return ::testing::AssertionSuccess();
}

// Sends the bytes as they are, without the line end conversion that expect applies. The loop goes
// on after partial writes and interruptions; a child that has gone makes it throw.
void Conversation::send(std::string_view bytes) const {
    while (!bytes.empty()) {
        const ssize_t sent = write(to_child_, bytes.data(), bytes.size());
        if (sent < 0 && errno != EINTR) {
            fail("write to child");
        }
        if (sent > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(sent));
        }
    }
}

void Conversation::close_input() {
    // Does nothing on a terminal, where closing the shared descriptor would also cut off the
    // output.
    if (to_child_ != from_child_) {
        close_fd(to_child_);
    }
}

int Conversation::wait() {
    const auto deadline = Clock::now() + patience;
    int wait_status = 0;
    rusage usage{};
    for (;;) {
        // WNOHANG makes wait4 return 0 while the child runs, so that the loop can watch the
        // deadline, which a blocking wait could not.
        const pid_t ended = wait4(child_, &wait_status, WNOHANG, &usage);
        if (ended == child_) {
            break;
        }
        if (ended < 0 && errno != EINTR) {
            fail("wait4");
        }
        if (Clock::now() > deadline) {
            // The loop goes on after the kill, as the child must still be reaped; a child that
            // overran its time thus gives 137.
            kill(child_, SIGKILL);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The process id may be given to another process once the child is reaped, so it is forgotten
    // here and the destructor leaves it alone.
    child_ = -1;
    cpu_time_ = as_duration(usage.ru_utime) + as_duration(usage.ru_stime);
    return decode(wait_status);
}

bool Conversation::running() const {
    siginfo_t info{};
    // WNOWAIT leaves an ended child to be reaped, so wait() can still collect its status
    // afterwards. With WNOHANG, waitid also returns 0 when nothing has ended; si_pid staying 0 is
    // what shows that the child still runs.
    return waitid(P_PID, static_cast<id_t>(child_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0;
}

}  // namespace kalkulacka::testing
