// vorobsl-sim: one simulated instrument on a pseudo-terminal.
//
// Prints the terminal's path as its first line, serves until SIGTERM or
// SIGINT (then, with --totals, prints what went over the line), and keeps the
// state file (when given) up to date after every change, so whatever stops it
// leaves an instrument a second run can pick up.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <utility>

#include "sim/instrument.h"
#include "sim/pty_server.h"
#include "sim/sim_options.h"
#include "sim/state_file.h"
#include "sim/trace_format.h"

namespace {

using namespace vorobsl::sim;

std::atomic<bool> gStop{false};

void RequestStop(int) {
  gStop.store(true);
}

void InstallStopHandlers() {
  struct sigaction action {};
  action.sa_handler = RequestStop;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  signal(SIGPIPE, SIG_IGN);
}

// Points link at target, replacing an older link but never another file.
bool MakeLink(const std::string& link, const std::string& target, std::string* error) {
  struct stat info {};
  if (lstat(link.c_str(), &info) == 0) {
    if (!S_ISLNK(info.st_mode)) {
      *error = link + " exists and is not a symbolic link";
      return false;
    }
    unlink(link.c_str());
  }
  if (symlink(target.c_str(), link.c_str()) != 0) {
    *error = "cannot link " + link + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

// Removes link when it still points at target.
void RemoveLink(const std::string& link, const std::string& target) {
  char points[256];
  const ssize_t n = readlink(link.c_str(), points, sizeof points - 1);
  if (n > 0 && target == std::string(points, static_cast<size_t>(n))) unlink(link.c_str());
}

bool Save(const Instrument& instrument, const std::string& path) {
  std::string error;
  if (SaveStateFile(instrument.State(), path, &error)) return true;
  std::fprintf(stderr, "vorobsl-sim: %s\n", error.c_str());
  return false;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "vorobsl-sim: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  SimOptions options;
  if (const std::optional<int> status =
          ParseSimOptions(argc, argv, &options, std::cout, std::cerr)) {
    return *status;
  }
  std::string error;
  InstrumentState state;
  if (!PrepareInstrumentState(options, &state, &error)) return Fail(error);
  Instrument instrument(std::move(state), options.faults, TimingFor(options));

  PtyServer server(&instrument);
  const int opened = server.Open();
  if (opened < 0)
    return Fail(std::string("cannot create a pseudo-terminal: ") + std::strerror(-opened));
  if (!options.link.empty() && !MakeLink(options.link, server.Path(), &error)) return Fail(error);
  if (options.trace) {
    const uint32_t startMs = PtyServer::NowMs();
    instrument.SetTrace([startMs](TraceKind kind, uint32_t atMs, std::string_view text) {
      std::fputs(FormatTrace(kind, atMs - startMs, text).c_str(), stderr);
    });
  }
  const bool keepState = !options.stateFile.empty();
  if (keepState && !Save(instrument, options.stateFile)) return 1;

  InstallStopHandlers();
  std::printf("%s\n", server.Path().c_str());
  std::fflush(stdout);

  uint64_t saved = instrument.Revision();
  server.Serve(gStop, [&] {
    if (keepState && instrument.Revision() != saved && Save(instrument, options.stateFile)) {
      saved = instrument.Revision();
    }
  });
  if (keepState) Save(instrument, options.stateFile);
  if (!options.link.empty()) RemoveLink(options.link, server.Path());
  if (options.totals) {
    const SimTally& tally = instrument.Tally();
    std::printf("{\"heard\": %llu, \"sent\": %llu, \"work_ms\": %llu, \"delay_ms\": %llu}\n",
                static_cast<unsigned long long>(tally.heard),
                static_cast<unsigned long long>(tally.sent),
                static_cast<unsigned long long>(tally.workMs),
                static_cast<unsigned long long>(tally.delayMs));
  }
  return 0;
}
