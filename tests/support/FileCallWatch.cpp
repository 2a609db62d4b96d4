#include "support/FileCallWatch.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <mutex>

namespace qvn::test {
namespace {

// Set while a watch exists: unwatched calls pass straight through.
std::atomic<bool> watching{false};

std::mutex& WatchMutex() {
  static std::mutex mutex;
  return mutex;
}

struct WatchState {
  bool active = false;
  bool inHook = false;
  std::vector<FileCall> calls;
  std::function<void(const std::string&)> beforeRemove;
};

WatchState& State() {
  static WatchState state;
  return state;
}

std::string FdPath(int fd) {
  char buffer[PATH_MAX];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer - 1);
  return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

std::string AtPath(int dirFd, const char* name) {
  if (name == nullptr) return {};
  if (name[0] == '/' || dirFd == AT_FDCWD) return ResolvedPath(name);
  return FdPath(dirFd) + "/" + name;
}

void Record(FileCall call) {
  std::lock_guard lock(WatchMutex());
  if (State().active && !State().inHook) State().calls.push_back(std::move(call));
}

void BeforeRemove(const std::string& path) {
  std::function<void(const std::string&)> hook;
  {
    std::lock_guard lock(WatchMutex());
    if (!State().active || State().inHook || !State().beforeRemove) return;
    State().inHook = true;
    hook = State().beforeRemove;
  }
  hook(path);
  std::lock_guard lock(WatchMutex());
  State().inHook = false;
}

template <typename F>
F Real(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

std::string ResolvedPath(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path p = std::filesystem::absolute(path, ec);
  const std::filesystem::path folder = std::filesystem::weakly_canonical(p.parent_path(), ec);
  return (folder / p.filename()).string();
}

FileCallWatch::FileCallWatch(std::function<void(const std::string&)> beforeRemove) {
  std::lock_guard lock(WatchMutex());
  State() = WatchState{};
  State().active = true;
  State().beforeRemove = std::move(beforeRemove);
  watching = true;
}

FileCallWatch::~FileCallWatch() {
  watching = false;
  std::lock_guard lock(WatchMutex());
  State() = WatchState{};
}

std::vector<FileCall> FileCallWatch::Calls() const {
  std::lock_guard lock(WatchMutex());
  return State().calls;
}

std::string FileCallWatch::DurabilityFault(const std::string& target) const {
  const std::vector<FileCall> calls = Calls();
  const std::string wanted = ResolvedPath(target);
  std::size_t renameAt = calls.size();
  for (std::size_t i = 0; i < calls.size(); ++i) {
    if (calls[i].kind == FileCall::Rename && calls[i].to == wanted) renameAt = i;
  }
  if (renameAt == calls.size()) return "no rename onto " + wanted;
  const std::string& temp = calls[renameAt].path;
  bool fileFlushed = false;
  for (std::size_t i = 0; i < renameAt; ++i) {
    if (calls[i].kind == FileCall::Fsync && calls[i].path == temp) fileFlushed = true;
  }
  const std::string folder = std::filesystem::path(wanted).parent_path().string();
  bool folderFlushed = false;
  for (std::size_t i = renameAt + 1; i < calls.size(); ++i) {
    if (calls[i].kind == FileCall::Fsync && calls[i].path == folder) folderFlushed = true;
  }
  std::string fault;
  if (!fileFlushed) fault += temp + " not flushed before its rename; ";
  if (!folderFlushed) fault += folder + " not flushed after the rename";
  return fault;
}

}  // namespace qvn::test

using qvn::test::FileCall;

extern "C" {

int fsync(int fd) {
  static const auto real = qvn::test::Real<int (*)(int)>("fsync");
  if (qvn::test::watching) qvn::test::Record({FileCall::Fsync, qvn::test::FdPath(fd), {}});
  return real(fd);
}

int rename(const char* from, const char* to) {
  static const auto real = qvn::test::Real<int (*)(const char*, const char*)>("rename");
  if (qvn::test::watching) {
    qvn::test::Record({FileCall::Rename, qvn::test::ResolvedPath(from), qvn::test::ResolvedPath(to)});
  }
  return real(from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to) {
  static const auto real = qvn::test::Real<int (*)(int, const char*, int, const char*)>("renameat");
  if (qvn::test::watching) {
    qvn::test::Record({FileCall::Rename, qvn::test::AtPath(fromDir, from), qvn::test::AtPath(toDir, to)});
  }
  return real(fromDir, from, toDir, to);
}

int unlink(const char* path) {
  static const auto real = qvn::test::Real<int (*)(const char*)>("unlink");
  if (qvn::test::watching) {
    const std::string resolved = qvn::test::ResolvedPath(path);
    qvn::test::BeforeRemove(resolved);
    qvn::test::Record({FileCall::Remove, resolved, {}});
  }
  return real(path);
}

int unlinkat(int dir, const char* path, int flags) {
  static const auto real = qvn::test::Real<int (*)(int, const char*, int)>("unlinkat");
  if (qvn::test::watching) {
    const std::string resolved = qvn::test::AtPath(dir, path);
    qvn::test::BeforeRemove(resolved);
    qvn::test::Record({FileCall::Remove, resolved, {}});
  }
  return real(dir, path, flags);
}

}  // extern "C"
