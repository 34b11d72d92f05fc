// The simulator on real pseudo-terminals, for tests: the vorobsl-sim program
// as a child process, and an instrument served by a thread of the test.
#pragma once

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "sim/instrument.h"
#include "sim/pty_server.h"

extern char** environ;

namespace vorobsl::sim::testing {

// vorobsl-sim running as a child process, its output on pipes.
class SimProcess {
 public:
  explicit SimProcess(const std::vector<std::string>& arguments) {
    int out[2];
    int err[2];
    if (pipe(out) != 0 || pipe(err) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    std::string program = VOROBSL_SIM_PROGRAM;
    std::vector<std::string> copies = arguments;
    std::vector<char*> argv = {program.data()};
    for (std::string& argument : copies)
      argv.push_back(argument.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
      pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    close(err[1]);
    out_ = out[0];
    err_ = err[0];
  }
  ~SimProcess() {
    Stop();
    close(out_);
    close(err_);
  }
  SimProcess(const SimProcess&) = delete;
  SimProcess& operator=(const SimProcess&) = delete;

  // The first line it printed (the pseudo-terminal's path), without its line end.
  std::string FirstLine() {
    std::string line;
    char c = 0;
    pollfd entry{out_, POLLIN, 0};
    while (poll(&entry, 1, 5000) > 0 && read(out_, &c, 1) == 1 && c != '\n')
      line += c;
    return line;
  }
  // Asks it to stop (SIGTERM): its exit status, -1 when it did not exit normally.
  int Stop() {
    if (pid_ <= 0) return status_;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = read(err_, buffer, sizeof buffer)) > 0) {
      errors_.append(buffer, static_cast<size_t>(n));
    }
    return status_;
  }
  // What it wrote on stderr, once it has stopped.
  const std::string& Errors() const { return errors_; }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  int err_ = -1;
  int status_ = -1;
  std::string errors_;
};

// An instrument served on a new pseudo-terminal by a thread of the test.
class ServedInstrument {
 public:
  explicit ServedInstrument(std::unique_ptr<Instrument> instrument)
      : instrument_(std::move(instrument)), server_(instrument_.get()) {
    if (server_.Open() == 1) thread_ = std::thread([this] { server_.Serve(stop_); });
  }
  ~ServedInstrument() { Stop(); }
  ServedInstrument(const ServedInstrument&) = delete;
  ServedInstrument& operator=(const ServedInstrument&) = delete;

  bool Ok() const { return thread_.joinable(); }
  const std::string& Path() const { return server_.Path(); }
  // Stops serving; the instrument may be looked at from then on.
  Instrument& Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    return *instrument_;
  }

 private:
  std::unique_ptr<Instrument> instrument_;
  PtyServer server_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace vorobsl::sim::testing
