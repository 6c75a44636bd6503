#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "support/Files.hpp"

extern char** environ;

struct ProcessResult {
  int status = -1;  // exit status, or -1 when killed by a signal
  std::string out;
  std::string err;
};

// Runs argv[0] with argv in workDir, capturing both output streams.
inline ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& workDir) {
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

  // posix_spawn has no working-directory action in this libc; change and restore.
  const std::string previous = [] {
    char buffer[4096];
    return std::string(getcwd(buffer, sizeof buffer) ? buffer : ".");
  }();
  if (chdir(workDir.c_str()) != 0) throw std::runtime_error("cannot enter " + workDir);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  if (chdir(previous.c_str()) != 0) throw std::runtime_error("cannot return to " + previous);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("cannot start " + argv[0]);

  int waitStatus = 0;
  waitpid(pid, &waitStatus, 0);
  ProcessResult result;
  result.status = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1;
  result.out = ReadWholeFile(outPath);
  result.err = ReadWholeFile(errPath);
  unlink(outPath.c_str());
  unlink(errPath.c_str());
  return result;
}
