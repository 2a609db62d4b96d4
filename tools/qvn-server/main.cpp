// qvn-server --root DIR --port N [--bind ADDR] [--tls-cert FILE --tls-key FILE]
//
// The reference update server: serves the files of DIR and answers the
// server scripts, logging one line per request on standard output. Binds to
// 127.0.0.1 unless told otherwise; port 0 takes a free port. The first line
// printed names the address it serves. With a certificate and its key (PEM
// files) it serves HTTPS. Ends on SIGINT or SIGTERM.
#include <httplib.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "UpdateServer.h"

namespace {

constexpr const char* kUsage =
    "usage: qvn-server --root DIR --port N [--bind ADDR] [--tls-cert FILE --tls-key FILE]";

int BadUse(const std::string& message) {
  std::fprintf(stderr, "qvn-server: %s\n%s\n", message.c_str(), kUsage);
  return 2;
}

struct Arguments {
  std::string root;
  std::string bind = "127.0.0.1";
  std::string tlsCert;
  std::string tlsKey;
  int port = -1;
};

bool ParsePort(const std::string& text, int& port) {
  if (text.empty() || text.size() > 5) return false;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value > 65535) return false;
  port = value;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Arguments args;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (i + 1 >= argc) return BadUse("missing value for " + option);
    const std::string value = argv[++i];
    if (option == "--root") {
      args.root = value;
    } else if (option == "--port") {
      if (!ParsePort(value, args.port)) return BadUse("bad port " + value);
    } else if (option == "--bind") {
      args.bind = value;
    } else if (option == "--tls-cert") {
      args.tlsCert = value;
    } else if (option == "--tls-key") {
      args.tlsKey = value;
    } else {
      return BadUse("unknown option " + option);
    }
  }
  if (args.root.empty() || args.port < 0) return BadUse("--root and --port are required");
  std::error_code error;
  if (!std::filesystem::is_directory(args.root, error)) return BadUse("no folder " + args.root);
  if (args.tlsCert.empty() != args.tlsKey.empty()) return BadUse("--tls-cert and --tls-key go together");
  const bool tls = !args.tlsCert.empty();

  // The signals that end the server are taken by sigwait below, in this thread
  // only; every thread started from here inherits the blocked mask. A client
  // hanging up mid-body must not end the server.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  qvnserver::UpdateServer routes(args.root, stdout);
  std::unique_ptr<httplib::Server> serverOwner;
  if (tls) {
    auto secure = std::make_unique<httplib::SSLServer>(args.tlsCert.c_str(), args.tlsKey.c_str());
    if (!secure->is_valid()) return BadUse("cannot use the certificate " + args.tlsCert + " with its key");
    serverOwner = std::move(secure);
  } else {
    serverOwner = std::make_unique<httplib::Server>();
  }
  httplib::Server& server = *serverOwner;
  server.set_tcp_nodelay(true);  // short script answers go out at once
  routes.Install(server);

  int port = args.port;
  if (port == 0) {
    port = server.bind_to_any_port(args.bind);
    if (port <= 0) return BadUse("cannot bind " + args.bind);
  } else if (!server.bind_to_port(args.bind, port)) {
    return BadUse("cannot bind " + args.bind + ":" + std::to_string(port));
  }
  std::printf("qvn-server: serving %s at %s://%s:%d/\n",
              std::filesystem::canonical(args.root).c_str(), tls ? "https" : "http",
              args.bind.c_str(), port);
  std::fflush(stdout);

  std::atomic<bool> loopEnded{false};
  std::thread loop([&server, &loopEnded] {
    server.listen_after_bind();
    loopEnded = true;
  });
  int received = 0;
  sigwait(&stopSignals, &received);
  while (!server.is_running() && !loopEnded) std::this_thread::yield();
  server.stop();
  loop.join();
  return 0;
}
