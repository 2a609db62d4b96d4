#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <map>

#include "TestSupport.h"
#include "platform/SingleInstance.h"

namespace qvn::platform {
namespace {

using qvn::testing::ScopedEnv;
using qvn::testing::TempFolder;
using qvn::testing::WaitUntil;

constexpr const char* kTitle = "KALVORN Update Services";

// Names, sizes and change times of everything in a folder.
std::map<std::string, std::pair<uintmax_t, long>> Snapshot(const std::filesystem::path& folder) {
  std::map<std::string, std::pair<uintmax_t, long>> entries;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    struct stat st {};
    ::lstat(entry.path().c_str(), &st);
    entries[entry.path().filename().string()] = {static_cast<uintmax_t>(st.st_size),
                                                 st.st_mtim.tv_sec * 1000000000L + st.st_mtim.tv_nsec};
  }
  return entries;
}

TEST(SingleInstance, LaterInstanceBringsTheFirstForwardAndTouchesNothing) {
  TempFolder runtime;
  int forwarded = 0;
  auto first = InstanceListener::Listen(kTitle, runtime.Path(), [&] { ++forwarded; });
  ASSERT_TRUE(first);
  EXPECT_FALSE(InstanceListener::Listen(kTitle, runtime.Path(), {}));  // one listener per title

  const auto before = Snapshot(runtime.Path());
  // The later instance runs as a process of its own.
  const pid_t later = ::fork();
  if (later == 0) ::_exit(BringOtherInstanceForward(kTitle, runtime.Path()) ? 0 : 1);
  int status = -1;
  ASSERT_EQ(::waitpid(later, &status, 0), later);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(Snapshot(runtime.Path()), before);

  EXPECT_TRUE(WaitUntil([&] {
    first->HandlePending();
    return forwarded == 1;
  }));
  EXPECT_EQ(first->HandlePending(), 0);  // nothing more waiting, and no blocking

  // Another title is another program.
  EXPECT_FALSE(BringOtherInstanceForward("qvntask", runtime.Path()));
  first.reset();
  EXPECT_FALSE(std::filesystem::exists(InstanceSocketPath(runtime.Path(), kTitle)));
  EXPECT_FALSE(BringOtherInstanceForward(kTitle, runtime.Path()));
}

TEST(SingleInstance, FirstInstanceThatTakesNoRequestsDoesNotHangLaterOnes) {
  TempFolder runtime;
  int forwarded = 0;
  auto first = InstanceListener::Listen(kTitle, runtime.Path(), [&] { ++forwarded; });
  ASSERT_TRUE(first);
  // Far more requests than its queue holds while it does not look at them.
  for (int i = 0; i < 64; ++i) EXPECT_TRUE(BringOtherInstanceForward(kTitle, runtime.Path())) << i;
  EXPECT_GT(first->HandlePending(), 0);
  EXPECT_GT(forwarded, 0);
}

TEST(SingleInstance, SocketLeftByAnEndedInstanceIsTakenOver) {
  TempFolder runtime;
  const auto path = InstanceSocketPath(runtime.Path(), kTitle);
  {  // a socket file whose listener is gone
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.c_str());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
  }
  EXPECT_FALSE(BringOtherInstanceForward(kTitle, runtime.Path()));
  int forwarded = 0;
  auto first = InstanceListener::Listen(kTitle, runtime.Path(), [&] { ++forwarded; });
  ASSERT_TRUE(first);
  EXPECT_TRUE(BringOtherInstanceForward(kTitle, runtime.Path()));
  EXPECT_TRUE(WaitUntil([&] { return first->HandlePending() == 1; }));
  EXPECT_EQ(forwarded, 1);

  // A file of another kind under the socket's name is not removed.
  first.reset();
  qvn::testing::WriteText(path, "not a socket");
  EXPECT_FALSE(InstanceListener::Listen(kTitle, runtime.Path(), {}));
  EXPECT_EQ(qvn::testing::ReadText(path), "not a socket");
}

TEST(SingleInstance, RuntimeFolderIsPrivate) {
  TempFolder base;
  {
    const ScopedEnv runtime("XDG_RUNTIME_DIR", base.Path().string());
    EXPECT_EQ(RuntimeFolder(false), std::filesystem::path());  // not made without asking
    EXPECT_EQ(RuntimeFolder(true), base / "KALVORN");
    struct stat st {};
    ASSERT_EQ(::stat((base / "KALVORN").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
  }
  // A runtime folder open to others is not used; the fallback below TMPDIR
  // is refused when someone planted a link there.
  std::filesystem::create_directory(base / "shared");
  std::filesystem::permissions(base / "shared", std::filesystem::perms::all);
  std::filesystem::create_directory(base / "tmp");
  std::filesystem::create_directory(base / "elsewhere");
  std::filesystem::create_directory_symlink(base / "elsewhere",
                                            base / "tmp" / ("kalvorn-" + std::to_string(::geteuid())));
  const ScopedEnv runtime("XDG_RUNTIME_DIR", (base / "shared").string());
  const ScopedEnv tmp("TMPDIR", (base / "tmp").string());
  EXPECT_EQ(RuntimeFolder(true), std::filesystem::path());
  EXPECT_FALSE(InstanceListener::Listen(kTitle, RuntimeFolder(true), {}));
  EXPECT_TRUE(std::filesystem::is_empty(base / "elsewhere"));
}

}  // namespace
}  // namespace qvn::platform
