#pragma once
// The routes of the reference update server: the files below one root folder
// and the three server scripts. Every request is logged as one line.
#include <httplib.h>

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace qvnserver {

class UpdateServer {
 public:
  // root must be an existing folder; log receives one line per request.
  UpdateServer(std::filesystem::path root, std::FILE* log);

  // Registers the routes and the request log on server.
  void Install(httplib::Server& server);

  // The file below the root that a decoded request path names; nullopt when
  // the path would lead outside the root (".." segments, links pointing out)
  // or holds a NUL byte.
  std::optional<std::filesystem::path> Resolve(std::string_view path) const;

 private:
  void ServeFile(const httplib::Request& req, httplib::Response& res) const;
  void LogRequest(const httplib::Request& req, const httplib::Response& res);

  std::filesystem::path root_;  // canonical
  std::FILE* log_;
  std::mutex logMutex_;
};

// The subscription script's answer: "#0" when the check value fits the other
// parameters, "#1" when it does not, "#2" when a parameter is missing or bad.
std::string AnswerSubscription(const httplib::Request& req);

}  // namespace qvnserver
