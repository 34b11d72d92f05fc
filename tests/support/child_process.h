// A program of ours run by a test as a child process, its output on pipes:
// the command line updater, or the simulator serving a pseudo-terminal.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace vorobsl::testing {

class ChildProcess {
 public:
  // Starts program with arguments; its standard input is /dev/null.
  ChildProcess(std::string program, const std::vector<std::string>& arguments) {
    int out[2];
    int err[2];
    if (pipe(out) != 0) return;
    if (pipe(err) != 0) {
      close(out[0]);
      close(out[1]);
      return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    std::vector<std::string> words = arguments;
    std::vector<char*> argv = {program.data()};
    for (std::string& word : words)
      argv.push_back(word.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
      pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    close(err[1]);
    out_ = out[0];
    err_ = err[0];
  }
  // A test that failed part-way leaves nothing running. SIGKILL: the updater
  // takes SIGTERM as Ctrl-C and would first finish what it is doing.
  ~ChildProcess() {
    End(SIGKILL);
    if (out_ >= 0) close(out_);
    if (err_ >= 0) close(err_);
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Started() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }

  // The first line it printed, without its line end ("" after 5 s of nothing).
  std::string FirstLine() {
    std::string line;
    char c = 0;
    pollfd entry{out_, POLLIN, 0};
    while (poll(&entry, 1, 5000) > 0 && read(out_, &c, 1) == 1 && c != '\n')
      line += c;
    return line;
  }

  // Reads what it prints (kept for Out()) until text has appeared: false when
  // it went quiet for 10 s or closed its output first.
  bool AwaitOut(const std::string& text) {
    pollfd entry{out_, POLLIN, 0};
    char buffer[256];
    while (outText_.find(text) == std::string::npos) {
      if (poll(&entry, 1, 10000) <= 0) return false;
      const ssize_t n = read(out_, buffer, sizeof buffer);
      if (n <= 0) return false;
      outText_.append(buffer, static_cast<size_t>(n));
    }
    return true;
  }

  // Stops reading its standard output: its next write there meets a broken pipe.
  void CloseOut() {
    close(out_);
    out_ = -1;
  }

  // Collects everything it prints until it exits: its exit status, or -1
  // when it did not exit normally.
  int Wait() {
    Drain();
    return Reap();
  }

  // Asks it to stop (SIGTERM) and collects what is left: as Wait.
  int Stop() { return End(SIGTERM); }

  const std::string& Out() const { return outText_; }
  const std::string& Err() const { return errText_; }

 private:
  int End(int signal) {
    if (pid_ <= 0) return status_;
    kill(pid_, signal);
    return Wait();
  }

  // Reads both pipes until both are closed, so neither can fill and block the child.
  void Drain() {
    pollfd entries[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
    std::string* texts[2] = {&outText_, &errText_};
    int open = (out_ >= 0) + (err_ >= 0);
    while (open > 0 && poll(entries, 2, -1) > 0) {
      for (int i = 0; i < 2; ++i) {
        if (entries[i].fd < 0 || entries[i].revents == 0) continue;
        char buffer[4096];
        const ssize_t n = read(entries[i].fd, buffer, sizeof buffer);
        if (n > 0) {
          texts[i]->append(buffer, static_cast<size_t>(n));
        } else {
          entries[i].fd = -1;
          --open;
        }
      }
    }
  }

  int Reap() {
    if (pid_ <= 0) return status_;
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return status_;
  }

  pid_t pid_ = -1;
  int out_ = -1;
  int err_ = -1;
  int status_ = -1;
  std::string outText_;
  std::string errText_;
};

}  // namespace vorobsl::testing
