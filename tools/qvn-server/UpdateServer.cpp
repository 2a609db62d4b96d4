#include "UpdateServer.h"

#include <ctime>
#include <fstream>
#include <memory>

#include "support/SubscriptionCheck.h"

namespace qvnserver {

namespace fs = std::filesystem;

namespace {

constexpr const char* kOk = "#0";

std::string ContentType(const fs::path& file) {
  const std::string ext = file.extension().string();
  if (ext == ".html" || ext == ".htm") return "text/html";
  return "application/octet-stream";
}

bool IsWithin(const fs::path& root, const fs::path& path) {
  auto r = root.begin();
  auto p = path.begin();
  for (; r != root.end(); ++r, ++p) {
    if (p == path.end() || *r != *p) return false;
  }
  return true;
}

std::optional<int> ParseSmallNumber(const std::string& text) {
  if (text.empty() || text.size() > 4) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

UpdateServer::UpdateServer(fs::path root, std::FILE* log)
    : root_(fs::canonical(root)), log_(log) {}

std::optional<fs::path> UpdateServer::Resolve(std::string_view path) const {
  if (path.find('\0') != std::string_view::npos) return std::nullopt;
  fs::path relative;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view segment = path.substr(start, end - start);
    if (segment == "..") return std::nullopt;
    if (!segment.empty() && segment != ".") relative /= fs::path(std::string(segment));
    start = end + 1;
  }
  std::error_code error;
  const fs::path resolved = fs::weakly_canonical(root_ / relative, error);
  if (error || !IsWithin(root_, resolved)) return std::nullopt;
  return resolved;
}

void UpdateServer::ServeFile(const httplib::Request& req, httplib::Response& res) const {
  const std::optional<fs::path> file = Resolve(req.path);
  if (!file) {
    res.status = 403;
    res.set_content("forbidden\n", "text/plain");
    return;
  }
  std::error_code error;
  if (!fs::is_regular_file(*file, error)) {
    res.status = 404;
    res.set_content("not found\n", "text/plain");
    return;
  }
  const auto size = fs::file_size(*file, error);
  auto in = std::make_shared<std::ifstream>(*file, std::ios::binary);
  if (error || !*in) {
    res.status = 500;
    res.set_content("cannot read\n", "text/plain");
    return;
  }
  res.set_content_provider(static_cast<size_t>(size), ContentType(*file),
                           [in](size_t offset, size_t length, httplib::DataSink& sink) {
                             char buffer[64 * 1024];
                             in->seekg(static_cast<std::streamoff>(offset));
                             in->read(buffer, static_cast<std::streamsize>(
                                                  std::min(length, sizeof buffer)));
                             const std::streamsize got = in->gcount();
                             return got > 0 && sink.write(buffer, static_cast<size_t>(got));
                           });
}

void UpdateServer::LogRequest(const httplib::Request& req, const httplib::Response& res) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
  const std::lock_guard lock(logMutex_);
  std::fprintf(log_, "%s %s %s %s %d\n", stamp, req.remote_addr.c_str(), req.method.c_str(),
               req.target.c_str(), res.status);
  std::fflush(log_);
}

void UpdateServer::Install(httplib::Server& server) {
  // The installation report and the mail notification need no answer; the
  // client ignores what comes back.
  server.Get("/ok.php", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(kOk, "text/plain");
  });
  server.Get("/alerts/mailnotify.php", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(kOk, "text/plain");
  });
  server.Get("/alerts/createsubscr.php", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content(AnswerSubscription(req), "text/plain");
  });
  server.Get(R"([\s\S]*)", [this](const httplib::Request& req, httplib::Response& res) {
    ServeFile(req, res);
  });
  server.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
    LogRequest(req, res);
  });
}

std::string AnswerSubscription(const httplib::Request& req) {
  for (const char* key : {"sv", "d1", "d2", "d3", "cv", "id", "to"}) {
    if (!req.has_param(key)) return "#2";
  }
  const auto d1 = ParseSmallNumber(req.get_param_value("d1"));
  const auto d2 = ParseSmallNumber(req.get_param_value("d2"));
  const auto d3 = ParseSmallNumber(req.get_param_value("d3"));
  if (req.get_param_value("sv") != "1" || !d1 || !d2 || !d3) return "#2";
  const std::string expected = qvn::SubscriptionCheckValue(
      2000 + *d1, *d2, *d3, req.get_param_value("to") + req.get_param_value("id"));
  return req.get_param_value("cv") == expected ? "#0" : "#1";
}

}  // namespace qvnserver
