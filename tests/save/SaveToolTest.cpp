// The save tool as a player's support would run it, as a process of its own: what it
// prints, what it refuses and what its exit status says.
#include "TempDataFolder.h"

#include "save/Encryption.h"
#include "save/SaveManager.h"

#include <gtest/gtest.h>

#include <csignal>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace duskrun {
namespace {

using testing::TempDataFolder;
namespace fs = std::filesystem;

struct ToolRun {
  // The exit status, or -1 when the tool died of a signal.
  int status = -1;
  std::string out;
  std::string err;
};

struct ToolLimits {
  // Bytes any file the tool writes may reach; writing past it fails (EFBIG), the way
  // a full disk or a read-only folder makes writes fail, even for root.
  std::optional<rlim_t> fileSize;
};

ToolRun runTool(const TempDataFolder& folder, std::vector<std::string> args, ToolLimits limits = {}) {
#ifndef DUSKRUN_SAVE_TOOL
  (void)folder, (void)args, (void)limits;
  ADD_FAILURE() << "built without the save tool";
  return {};
#else
  args.insert(args.begin(), {DUSKRUN_SAVE_TOOL, "--data-dir", folder.root().string()});
  // Pipes rather than files: a limit on file sizes must not silence the tool itself.
  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0) {
    ADD_FAILURE() << "no pipes";
    return {};
  }
  const pid_t child = fork();
  if (child == 0) {
    dup2(out[1], 1);
    dup2(err[1], 2);
    for (int fd : {out[0], out[1], err[0], err[1]}) close(fd);
    if (limits.fileSize) {
      std::signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{*limits.fileSize, *limits.fileSize};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(out[1]);
  close(err[1]);
  ToolRun run;
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* sinks[2] = {&run.out, &run.err};
  for (int open = 2; open > 0;) {
    if (poll(fds, 2, -1) < 0) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
      char buffer[65536];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<size_t>(n));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) {
    ADD_FAILURE() << "cannot run the save tool";
    return run;
  }
  if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
  return run;
#endif
}

TEST(SaveTool, InitSaysSoWhenItsWriteFailed) {
  TempDataFolder folder;
  ASSERT_EQ(runTool(folder, {"init"}).status, 0);
  const std::string before = folder.read(folder.savePath());
  // The save reads, but nothing can be written: a start-up that cannot save failed.
  const ToolRun run = runTool(folder, {"init"}, ToolLimits{10});
  EXPECT_NE(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("could not write"), std::string::npos) << run.err;
  EXPECT_EQ(folder.read(folder.savePath()), before);
}

TEST(SaveTool, DecodeRefusesADocumentDeeperThanASaveBeforePrinting) {
  TempDataFolder folder;
  fs::create_directories(folder.saveDir());
  // Unknown members may hold anything, so the depth is what gives a hostile file away.
  const size_t depth = 100000;
  const std::string deep = R"({"User":{"highscore":1},"Notes":)" + std::string(depth, '[') + std::string(depth, ']') + "}";
  folder.write(folder.savePath(), Encryption::Encrypt(deep, SaveManager::hashkey).value());
  const ToolRun run = runTool(folder, {"decode"});
  EXPECT_EQ(run.status, 1) << "died of a signal, or said nothing: " << run.err;
  EXPECT_NE(run.err.find("nested deeper than"), std::string::npos) << run.err;
  EXPECT_TRUE(run.out.empty()) << run.out.substr(0, 200);

  // A save's own depth still prints.
  const std::string shallow =
      R"({"Play":{"ERespawn":[{"id":0,"tmp":[{"tmpid":1,"isdead":[1,0]}]}]},"Notes":{"a":[1]}})";
  folder.write(folder.savePath(), Encryption::Encrypt(shallow, SaveManager::hashkey).value());
  const ToolRun ok = runTool(folder, {"decode"});
  EXPECT_EQ(ok.status, 0) << ok.err;
  EXPECT_NE(ok.out.find("\"isdead\""), std::string::npos) << ok.out;
}

} // namespace
} // namespace duskrun
