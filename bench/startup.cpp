// Start-up of the client as a user and the scheduler see it:
//  1. qvnus from process start until its main window has been painted
//     (offscreen platform), against a minimal Qt Widgets program showing one
//     empty window of the same size;
//  2. "qvnus /C" with 200 installed products (each with an update whose
//     package the check pre-downloads) and 1,000 service messages, against
//     the sum of its bare fetches: the same requests, as the server logged
//     them, made one after the other over one reused libcurl handle.
// Each figure is the median of its runs.
#include <curl/curl.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "e2e/ClientFolder.h"
#include "main/FakeUpdateServer.h"
#include "platform/Registry.h"
#include "support/Crc32.h"
#include "support/Foundation.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kWindowRuns = 20;
constexpr int kCheckRuns = 10;
constexpr int kProducts = 200;
constexpr int kMessages = 1000;
constexpr int kWindowWidth = 962;  // the main window's fixed size
constexpr int kWindowHeight = 702;

double Millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Runs a program to its end; with out, its standard output is collected.
// Gives the time from just before the spawn to its end, or nullopt when it
// could not run or failed.
std::optional<Clock::duration> Run(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                                   Clock::time_point* started = nullptr, std::string* out = nullptr) {
  qvn::test::ProgramArgs a(argv, env);
  int pipeFds[2] = {-1, -1};
  if (out && ::pipe2(pipeFds, O_CLOEXEC) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (out) posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const Clock::time_point start = Clock::now();
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, a.args[0], &actions, nullptr, a.args.data(), a.envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (out) {
    ::close(pipeFds[1]);
    char buffer[256];
    ssize_t n;
    while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0) out->append(buffer, static_cast<size_t>(n));
    ::close(pipeFds[0]);
  }
  if (spawned != 0) return std::nullopt;
  int status = 0;
  ::waitpid(pid, &status, 0);
  const Clock::time_point end = Clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  if (started) *started = start;
  return end - start;
}

// Time from the spawn to the "shown <ns>" line of a program started with
// QVN_REPORT_SHOWN, in milliseconds.
std::optional<double> TimeToShown(const std::vector<std::string>& argv, std::map<std::string, std::string> env) {
  env["QVN_REPORT_SHOWN"] = "1";
  env["QT_QPA_PLATFORM"] = "offscreen";
  std::string out;
  Clock::time_point started;
  if (!Run(argv, env, &started, &out)) return std::nullopt;
  long long shown = 0;
  if (std::sscanf(out.c_str(), "shown %lld", &shown) != 1) return std::nullopt;
  return Millis(Clock::time_point(std::chrono::nanoseconds(shown)) - started);
}

std::string AppId(int i) {
  char text[64];
  std::snprintf(text, sizeof text, "{5E6F7A8B-0000-4000-8000-%012d}", i);
  return text;
}

// 200 products, each recorded by its installer and with update UPD00001 on
// the server (one module of 16 KiB), and a message list of 1,000 messages.
bool Publish(qvn::test::FakeUpdateServer& server, const fs::path& root) {
  qvn::platform::Registry registry(root / "registry");
  server.Put("client.ini", "[Info]\r\nServiceDisabled=0\r\n[Modules]\r\n");
  for (int i = 0; i < kProducts; ++i) {
    const std::string id = AppId(i);
    const fs::path folder = root / "products" / id;
    fs::create_directories(folder);
    const std::string key = std::string(qvn::setting::kSettingsKey) + "\\" + id;
    if (!registry.WriteText(key, "InstallPath", folder.string())) return false;
    const std::string serverFolder = id.substr(1, id.size() - 2);
    const std::string package(16 * 1024, static_cast<char>('a' + i % 26));
    server.Put(serverFolder + "/layout.dat", "UPD00001");
    server.Put(serverFolder + "/UPD00001_alpha.dll.upd", package);
    const std::string size = std::to_string(package.size());
    server.Put(serverFolder + "/UPD00001_update.ini",
               "[Info]\r\nTitle=Produkt " + std::to_string(i) + "\r\nDate=07EA0C06\r\nSizeTotal=" + size +
                   "\r\n[BinaryLayout]\r\nalpha.dll=00000000\r\n[FileSize]\r\nalpha.dll=" + size +
                   "\r\n[Signature]\r\nalpha.dll=" + qvn::CrcText(qvn::CrcOfBytes(package)) + "\r\n");
  }
  std::string messages;
  for (int i = 0; i < kMessages; ++i) {
    messages += "[M" + std::to_string(10000 + i) + "]\r\nTo=0\r\nPriority=1\r\nDate=46000\r\nSubject=Mitteilung " +
                std::to_string(i) + "\r\n";
  }
  server.Put("alerts/messages_DE.dat", messages);
  return true;
}

size_t Discard(char*, size_t size, size_t count, void*) { return size * count; }

// The bare fetches: every logged request target, in order, over one handle.
std::optional<Clock::duration> BareFetches(CURL* curl, const std::string& base,
                                           const std::vector<std::string>& targets) {
  const Clock::time_point start = Clock::now();
  for (const std::string& target : targets) {
    const std::string url = base + target.substr(1);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    if (curl_easy_perform(curl) != CURLE_OK) return std::nullopt;
  }
  return Clock::now() - start;
}

int WindowStartup(const qvn::test::ClientFolder& client, const std::map<std::string, std::string>& env) {
  const std::string qvnus = (client.program / "qvnus").string();
  const std::string peer = (fs::path(QVN_BENCH_BIN_DIR) / "bench_peer_empty_window").string();
  const std::vector<std::string> peerArgv = {peer, std::to_string(kWindowWidth), std::to_string(kWindowHeight)};
  // Warm both once (page cache, font cache).
  if (!TimeToShown({qvnus}, env) || !TimeToShown(peerArgv, env)) {
    std::fprintf(stderr, "the window start could not be measured\n");
    return 1;
  }
  std::vector<double> ours, peers;
  for (int i = 0; i < kWindowRuns; ++i) {
    auto a = TimeToShown({qvnus}, env);
    auto b = TimeToShown(peerArgv, env);
    if (!a || !b) return 1;
    ours.push_back(*a);
    peers.push_back(*b);
  }
  const double mine = Median(ours), theirs = Median(peers);
  std::printf("qvnus, process start to main window painted (median of %d): %.1f ms\n", kWindowRuns, mine);
  std::printf("peer: empty %dx%d Qt Widgets window, same moment: %.1f ms\n", kWindowWidth, kWindowHeight, theirs);
  std::printf("ratio window start / peer: %.2f\n", mine / theirs);
  return 0;
}

int BackgroundCheck(const qvn::test::ClientFolder& client, const std::map<std::string, std::string>& env,
                    qvn::test::FakeUpdateServer& server) {
  const std::vector<std::string> argv = {(client.program / "qvnus").string(), "/C"};
  // The first run fetches every description and package into the cache;
  // the runs measured are the daily check after it.
  if (!Run(argv, env)) {
    std::fprintf(stderr, "qvnus /C failed\n");
    return 1;
  }
  CURL* curl = curl_easy_init();
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Discard);
  std::vector<double> ours, peers;
  size_t requests = 0;
  for (int i = 0; i < kCheckRuns; ++i) {
    const size_t before = server.Requests().size();
    auto a = Run(argv, env);
    const std::vector<std::string> all = server.Requests();
    const std::vector<std::string> targets(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
    auto b = BareFetches(curl, server.BaseUrl(), targets);
    if (!a || !b) {
      curl_easy_cleanup(curl);
      return 1;
    }
    requests = targets.size();
    ours.push_back(Millis(*a));
    peers.push_back(Millis(*b));
  }
  curl_easy_cleanup(curl);
  const double mine = Median(ours), theirs = Median(peers);
  std::printf("qvnus /C, %d products, %d messages, %zu requests (median of %d): %.1f ms\n", kProducts, kMessages,
              requests, kCheckRuns, mine);
  std::printf("peer: the same %zu requests over one reused libcurl handle: %.1f ms\n", requests, theirs);
  std::printf("ratio /C / peer: %.2f\n", mine / theirs);
  return 0;
}

}  // namespace

int main() {
  std::signal(SIGPIPE, SIG_IGN);
  curl_global_init(CURL_GLOBAL_DEFAULT);
  int result = 1;
  {
    qvn::test::TempFolder temp;
    qvn::test::FakeUpdateServer server;
    qvn::test::ClientFolder client(temp.Path());
    fs::copy_file(fs::path(QVN_BIN_DIR) / "libqvnres.so", client.program / "libqvnres.so");
    if (Publish(server, client.root)) {
      const auto env = client.Environment(server.BaseUrl());
      result = WindowStartup(client, env);
      if (result == 0) result = BackgroundCheck(client, env, server);
    }
  }
  curl_global_cleanup();
  return result;
}
