#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/Files.hpp"

extern char** environ;

struct ProcessResult {
  int status = -1;  // exit status, or -1 when killed by a signal
  int signal = 0;   // the signal that killed it
  std::string out;
  std::string err;
};

// What a child is started with beyond its arguments.
struct ProcessOptions {
  // Largest file it may write, in bytes, 0 for no limit; a write beyond it
  // fails (SIGXFSZ is ignored), as on a full disk.
  unsigned long long fileSize = 0;
  // NAME=value, added to the parent's environment, before it.
  std::vector<std::string> environment;
  // Ignored from its start, as nohup and a shell's background job leave
  // SIGHUP and SIGINT.
  std::vector<int> ignoredSignals;
};

// Starts argv[0] with argv in workDir, both output streams going to files
// there that WaitProcess reads.
inline pid_t StartProcess(const std::vector<std::string>& argv, const std::string& workDir,
                          const ProcessOptions& options = {}) {
  const std::string outPath = workDir + "/.stdout";
  const std::string errPath = workDir + "/.stderr";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  // posix_spawn has no working-directory action in this libc, nor a limit
  // of the child's own: both are the parent's for the moment of the spawn.
  const std::string previous = [] {
    char buffer[4096];
    return std::string(getcwd(buffer, sizeof buffer) ? buffer : ".");
  }();
  rlimit fileLimit{};
  getrlimit(RLIMIT_FSIZE, &fileLimit);
  const rlimit parentLimit = fileLimit;
  struct sigaction ignore {};
  struct sigaction parentAction {};
  ignore.sa_handler = SIG_IGN;
  if (options.fileSize != 0) {
    fileLimit.rlim_cur = options.fileSize;
    setrlimit(RLIMIT_FSIZE, &fileLimit);
    sigaction(SIGXFSZ, &ignore, &parentAction);
  }
  // An ignored signal stays ignored across exec.
  std::vector<struct sigaction> parentActions(options.ignoredSignals.size());
  for (std::size_t i = 0; i < options.ignoredSignals.size(); ++i) {
    sigaction(options.ignoredSignals[i], &ignore, &parentActions[i]);
  }
  if (chdir(workDir.c_str()) != 0) throw std::runtime_error("cannot enter " + workDir);
  pid_t pid = 0;
  // The added ones first: a lookup takes the first of a name.
  std::vector<char*> variables;
  for (const std::string& variable : options.environment) {
    variables.push_back(const_cast<char*>(variable.c_str()));
  }
  for (char** variable = environ; *variable != nullptr; ++variable) variables.push_back(*variable);
  variables.push_back(nullptr);
  const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), variables.data());
  if (chdir(previous.c_str()) != 0) throw std::runtime_error("cannot return to " + previous);
  if (options.fileSize != 0) {
    setrlimit(RLIMIT_FSIZE, &parentLimit);
    sigaction(SIGXFSZ, &parentAction, nullptr);
  }
  for (std::size_t i = 0; i < options.ignoredSignals.size(); ++i) {
    sigaction(options.ignoredSignals[i], &parentActions[i], nullptr);
  }
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("cannot start " + argv[0]);
  return pid;
}

// The result of a child that waitpid has reaped with that status.
inline ProcessResult ResultOf(int waitStatus, const std::string& workDir) {
  ProcessResult result;
  result.status = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1;
  result.signal = WIFSIGNALED(waitStatus) ? WTERMSIG(waitStatus) : 0;
  const std::string outPath = workDir + "/.stdout";
  const std::string errPath = workDir + "/.stderr";
  result.out = ReadWholeFile(outPath);
  result.err = ReadWholeFile(errPath);
  unlink(outPath.c_str());
  unlink(errPath.c_str());
  return result;
}

// Waits for the child; one still running after limit is killed, and its
// result says so in place of what it wrote to standard error, so that a
// hang fails its test rather than waiting for ever (the tests have no
// ctest timeout). The limit is far above a run under a sanitizer on a
// loaded machine of two cores.
inline ProcessResult WaitProcess(pid_t pid, const std::string& workDir,
                                 std::chrono::seconds limit = std::chrono::seconds(300)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int waitStatus = 0;
  while (waitpid(pid, &waitStatus, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &waitStatus, 0);
      ProcessResult result = ResultOf(waitStatus, workDir);
      result.err = "did not finish within " + std::to_string(limit.count()) + " s and was killed";
      return result;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return ResultOf(waitStatus, workDir);
}

// Runs argv[0] with argv in workDir, capturing both output streams.
inline ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& workDir,
                                const ProcessOptions& options = {}) {
  return WaitProcess(StartProcess(argv, workDir, options), workDir);
}
