#pragma once

// A child process whose output comes back to the test through a pipe: a program started with its
// standard output on the pipe (the console under a signal), or a body of the test that writes
// into the pipe itself (the bytes a port would have latched, from a process that a signal ends).
// The child never returns into the test; one still running when the test is done is killed and
// reaped, so that a failed assertion leaves no process behind.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace mirtak {

// How a child ended: its exit status, or the signal that ended it.
struct ChildEnd {
    int exit_code = -1;  // -1 unless it exited
    int signal = 0;      // 0 unless a signal ended it
};

class PipedChild {
  public:
    // Runs the program `args[0]` with `args` as its arguments.
    explicit PipedChild(const std::vector<std::string>& args) {
        std::vector<std::string> copies = args;
        std::vector<char*> argv;
        for (std::string& a : copies) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        start([&argv](int out) {
            if (::dup2(out, STDOUT_FILENO) < 0) {
                return 126;
            }
            ::execv(argv[0], argv.data());
            return 127;
        });
    }

    // Runs `body` with the pipe's writing end; the child exits with what it returns, or 102 when
    // it throws.
    explicit PipedChild(const std::function<int(int out)>& body) { start(body); }

    ~PipedChild() {
        close_output();
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            wait();
        }
    }

    PipedChild(const PipedChild&) = delete;
    PipedChild& operator=(const PipedChild&) = delete;

    // Whether the pipe and the child were made.
    bool started() const { return started_; }

    // The next line of the output, its line end kept; false at the output's end.
    bool read_line(std::string& line) {
        for (;;) {
            if (const auto end = buffer_.find('\n'); end != std::string::npos) {
                line = buffer_.substr(0, end + 1);
                buffer_.erase(0, end + 1);
                return true;
            }
            if (!fill()) {
                line = std::move(buffer_);
                buffer_.clear();
                return !line.empty();
            }
        }
    }

    // The rest of the output, up to the child's closing the pipe (its end, mostly).
    std::string read_rest() {
        while (fill()) {
        }
        std::string rest = std::move(buffer_);
        buffer_.clear();
        return rest;
    }

    // The test reads no more: the child's next write into the pipe meets no reader.
    void close_output() {
        if (out_ >= 0) {
            ::close(out_);
            out_ = -1;
        }
    }

    void send(int signal) const {
        if (pid_ > 0) {
            ::kill(pid_, signal);
        }
    }

    // Waits until the child stops (true) or ends (false, the end kept for wait).
    bool wait_stopped() {
        int status = 0;
        if (pid_ <= 0 || ::waitpid(pid_, &status, WUNTRACED) != pid_) {
            return false;
        }
        if (WIFSTOPPED(status)) {
            return true;
        }
        end_ = ended(status);
        pid_ = -1;
        return false;
    }

    // Waits for the child's end.
    ChildEnd wait() {
        int status = 0;
        if (pid_ > 0 && ::waitpid(pid_, &status, 0) == pid_) {
            end_ = ended(status);
        }
        pid_ = -1;
        return end_;
    }

  private:
    static ChildEnd ended(int status) {
        ChildEnd e;
        if (WIFEXITED(status)) {
            e.exit_code = WEXITSTATUS(status);
        } else if (WIFSIGNALED(status)) {
            e.signal = WTERMSIG(status);
        }
        return e;
    }

    void start(const std::function<int(int out)>& body) {
        int fds[2];
        // Close-on-exec, so that a program started here holds only its standard output.
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(fds[0]);
            int result = 102;
            try {
                result = body(fds[1]);
            } catch (...) {
            }
            ::_exit(result);
        }
        ::close(fds[1]);
        if (pid_ < 0) {
            ::close(fds[0]);
            return;
        }
        out_ = fds[0];
        started_ = true;
    }

    // Reads what the pipe has into the buffer; false at its end.
    bool fill() {
        if (out_ < 0) {
            return false;
        }
        char chunk[4096];
        ssize_t n = 0;
        do {
            n = ::read(out_, chunk, sizeof chunk);
        } while (n < 0 && errno == EINTR);
        if (n <= 0) {
            return false;
        }
        buffer_.append(chunk, static_cast<std::size_t>(n));
        return true;
    }

    pid_t pid_ = -1;
    bool started_ = false;
    int out_ = -1;
    std::string buffer_;
    ChildEnd end_;
};

}  // namespace mirtak
