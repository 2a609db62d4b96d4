#pragma once
// A real squid on 127.0.0.1 for one test: its configuration, password files,
// pid file and logs live in a folder below the test's temporary folder; it
// listens on a free port, sends its own requests from 127.0.0.2 (so a server
// tells them from direct ones) and is stopped by the test. Sign-in variants:
// none, Basic (basic_ncsa_auth over an htpasswd file), NTLM (ntlm_fake_auth,
// which accepts any name), Digest (digest_file_auth), and the three a
// corporate proxy typically offers together: Negotiate (Kerberos, for which
// the test machine has no ticket), NTLM and Basic.
//
// Run as root, squid drops to the "proxy" user: its folder is handed to that
// user and the test's folders above it (below the temporary folder) are opened
// for traversal.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/ProgramRun.h"
#include "support/FreePort.h"

namespace qvn::test {

enum class SquidAuth { None, Basic, Ntlm, Digest, NegotiateNtlmBasic };

// One line of squid's access log.
struct SquidAccess {
  std::string client;  // address the request came from
  std::string result;  // "TCP_MISS/200", "TCP_DENIED/407", ...
  std::string method;
  std::string url;
  std::string user;    // "-" when none
};

inline bool Accepts(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return ok;
}

class SquidProxy {
 public:
  static constexpr const char* kSquid = "/usr/sbin/squid";
  static constexpr const char* kHelpers = "/usr/lib/squid/";
  static constexpr const char* kHtpasswd = "/usr/bin/htpasswd";

  // users: name -> password for Basic and Digest. signInPaths: a regular
  // expression; when given, only requests whose path matches must sign in.
  SquidProxy(std::filesystem::path folder, SquidAuth auth, std::map<std::string, std::string> users = {},
             std::string signInPaths = {})
      : folder_(std::move(folder)), auth_(auth), users_(std::move(users)), signInPaths_(std::move(signInPaths)) {}
  ~SquidProxy() { Stop(); }
  SquidProxy(const SquidProxy&) = delete;
  SquidProxy& operator=(const SquidProxy&) = delete;

  // Writes the configuration, starts squid and waits until it accepts
  // connections. False with the reason in *why when it cannot run.
  [[nodiscard]] bool Start(std::string* why) {
    for (const std::string& tool : {std::string(kSquid), Helper()}) {
      if (!tool.empty() && ::access(tool.c_str(), X_OK) != 0) return Fail(why, tool + " is missing");
    }
    std::filesystem::create_directories(folder_);
    if (!WriteUsers(why)) return false;
    port_ = FreeLoopbackPort();
    if (port_ <= 0) return Fail(why, "no free port on 127.0.0.1");
    std::ofstream(folder_ / "squid.conf") << Config();
    if (!HandOverToSquidUser(why)) return false;

    const std::string conf = (folder_ / "squid.conf").string();
    if (!Spawn({kSquid, "-N", "-f", conf}, &pid_)) return Fail(why, "squid cannot be started");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!Accepts(port_)) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return Fail(why, "squid ended at start:\n" + CacheLog());
      }
      if (std::chrono::steady_clock::now() > deadline) return Fail(why, "squid does not listen:\n" + CacheLog());
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  }

  // Stops squid and waits for it; its logs are complete afterwards.
  void Stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int status = 0;
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pid_ = -1;
  }

  int Port() const { return port_; }
  // "http://127.0.0.1:PORT"
  std::string Address() const { return "http://127.0.0.1:" + std::to_string(port_); }

  std::vector<SquidAccess> Access() const {
    std::vector<SquidAccess> entries;
    std::ifstream in(folder_ / "access.log");
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::string time, elapsed, bytes;
      SquidAccess entry;
      fields >> time >> elapsed >> entry.client >> entry.result >> bytes >> entry.method >> entry.url >> entry.user;
      // A connection closed before any request: the probe that waited for squid to listen.
      if (entry.url == "error:transaction-end-before-headers") continue;
      entries.push_back(entry);
    }
    return entries;
  }

  std::string CacheLog() const {
    std::ifstream in(folder_ / "cache.log");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  static bool Fail(std::string* why, const std::string& reason) {
    if (why != nullptr) *why = reason;
    return false;
  }

  static bool Spawn(const std::vector<std::string>& argv, pid_t* pid) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    char path[] = "PATH=/usr/sbin:/usr/bin:/sbin:/bin";
    char* envp[] = {path, nullptr};
    return ::posix_spawn(pid, args[0], nullptr, nullptr, args.data(), envp) == 0;
  }

  std::string Helper() const {
    switch (auth_) {
      case SquidAuth::Basic:
        return std::string(kHelpers) + "basic_ncsa_auth";
      case SquidAuth::Ntlm:
        return std::string(kHelpers) + "ntlm_fake_auth";
      case SquidAuth::Digest:
        return std::string(kHelpers) + "digest_file_auth";
      case SquidAuth::NegotiateNtlmBasic:
        return std::string(kHelpers) + "negotiate_wrapper_auth";
      case SquidAuth::None:
        break;
    }
    return {};
  }

  bool WriteUsers(std::string* why) const {
    if (auth_ == SquidAuth::Basic || auth_ == SquidAuth::NegotiateNtlmBasic) {
      const std::string file = (folder_ / "users.htpasswd").string();
      std::ofstream(file).flush();
      for (const auto& [user, password] : users_) {
        if (RunProgram({kHtpasswd, "-b", file, user, password}, {{"PATH", "/usr/bin:/bin"}},
                       std::chrono::seconds(60), folder_ / "htpasswd.log") != 0) {
          return Fail(why, "htpasswd cannot write " + file);
        }
      }
    } else if (auth_ == SquidAuth::Digest) {
      std::ofstream out(folder_ / "users.digest");
      for (const auto& [user, password] : users_) out << user << ':' << password << '\n';
    }
    return true;
  }

  std::string Config() const {
    const std::string f = folder_.string();
    std::string conf = "http_port 127.0.0.1:" + std::to_string(port_) + "\n" +
                       "pid_filename " + f + "/squid.pid\n" +
                       "access_log stdio:" + f + "/access.log squid\n" +
                       "cache_log " + f + "/cache.log\n" +
                       "cache_store_log none\n"
                       "coredump_dir " + f + "\n" +
                       "cache deny all\n"
                       "cache_mem 0 MB\n"
                       "shutdown_lifetime 0 seconds\n"
                       "visible_hostname qvn-test-proxy\n"
                       // Loopback only: requests leave from 127.0.0.2, no name server outside.
                       "tcp_outgoing_address 127.0.0.2\n"
                       "dns_nameservers 127.0.0.1\n"
                       "udp_incoming_address 127.0.0.1\n"
                       "udp_outgoing_address 127.0.0.1\n"
                       "icp_port 0\n"
                       "htcp_port 0\n"
                       "pinger_enable off\n"
                       "acl loopback src 127.0.0.0/8\n";
    switch (auth_) {
      case SquidAuth::None:
        return conf + "http_access allow loopback\nhttp_access deny all\n";
      case SquidAuth::Basic:
        conf += "auth_param basic program " + Helper() + " " + f + "/users.htpasswd\n" +
                "auth_param basic realm qvn-test\n";
        break;
      case SquidAuth::Ntlm:
        conf += "auth_param ntlm program " + Helper() + "\nauth_param ntlm children 2\n";
        break;
      case SquidAuth::Digest:
        conf += "auth_param digest program " + Helper() + " " + f + "/users.digest\n" +
                "auth_param digest realm qvn-test\nauth_param digest children 2\n";
        break;
      case SquidAuth::NegotiateNtlmBasic:
        conf += "auth_param negotiate program " + Helper() + " --ntlm " + kHelpers + "ntlm_fake_auth --kerberos " +
                kHelpers + "negotiate_kerberos_auth\nauth_param negotiate children 2\n" +
                "auth_param ntlm program " + kHelpers + "ntlm_fake_auth\nauth_param ntlm children 2\n" +
                "auth_param basic program " + kHelpers + "basic_ncsa_auth " + f + "/users.htpasswd\n" +
                "auth_param basic realm qvn-test\n";
        break;
    }
    conf += "acl signedin proxy_auth REQUIRED\n";
    if (!signInPaths_.empty()) {
      conf += "acl signinpaths urlpath_regex " + signInPaths_ + "\nhttp_access allow loopback !signinpaths\n";
    }
    return conf + "http_access allow loopback signedin\nhttp_access deny all\n";
  }

  // As root, squid works as its own user: it must reach and write its folder.
  bool HandOverToSquidUser(std::string* why) const {
    if (::geteuid() != 0) return true;
    const passwd* user = ::getpwnam("proxy");
    if (user == nullptr) return Fail(why, "squid runs as root but there is no user \"proxy\" for it");
    // Only the test's own folders below the temporary folder are opened.
    const auto temp = std::filesystem::temp_directory_path();
    for (auto folder = folder_.parent_path(); folder.string().rfind(temp.string() + "/", 0) == 0;
         folder = folder.parent_path()) {
      struct stat info{};
      if (::stat(folder.c_str(), &info) == 0 && (info.st_mode & S_IXOTH) == 0) {
        ::chmod(folder.c_str(), (info.st_mode & 07777) | S_IXOTH);
      }
    }
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_)) {
      if (::chown(entry.path().c_str(), user->pw_uid, user->pw_gid) != 0) return Fail(why, "chown failed");
    }
    if (::chown(folder_.c_str(), user->pw_uid, user->pw_gid) != 0) return Fail(why, "chown failed");
    return true;
  }

  std::filesystem::path folder_;
  SquidAuth auth_;
  std::map<std::string, std::string> users_;
  std::string signInPaths_;
  int port_ = 0;
  pid_t pid_ = -1;
};

}  // namespace qvn::test
