#include "ServerTree.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <system_error>
#include <tuple>

#include "base/DateTime.h"
#include "base/PosixFile.h"
#include "base/TextCodec.h"

namespace qvnpkg {

namespace fs = std::filesystem;

std::optional<std::string> Options::Parse(const Args& args) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg.rfind("--", 0) != 0) return "unexpected argument " + arg;
    const std::string name = arg.substr(2);
    if (flags_.count(name)) {
      values_[name] = "1";
    } else if (valued_.count(name)) {
      if (i + 1 >= args.size()) return arg + " needs a value";
      values_[name] = args[++i];
    } else {
      return "unknown option " + arg;
    }
  }
  for (const std::string& name : required_) {
    if (!Has(name)) return "--" + name + " is required";
  }
  return std::nullopt;
}

std::string Options::Get(const std::string& name, const std::string& fallback) const {
  const auto it = values_.find(name);
  return it == values_.end() ? fallback : it->second;
}

int Failed(const std::string& message) {
  std::fprintf(stderr, "qvnpkg: %s\n", message.c_str());
  return 1;
}

std::optional<std::string> ServerTree::Open(const Options& options) {
  root_ = options.Get("root");
  std::error_code ec;
  if (!fs::is_directory(root_, ec)) return "the server tree " + root_.string() + " is no folder";
  if (options.Has("days")) {
    try {
      days_ = std::stoi(options.Get("days"));
    } catch (...) {
      days_ = 0;
    }
    if (days_ < 1 || days_ > 3650) return "--days needs a number of days from 1 to 3650";
  }
  if (options.Has("key")) {
    key_ = qvn::MakerKey::Load(options.Get("key"));
    if (!key_) return "cannot read an Ed25519 private key from " + options.Get("key");
  }
  return std::nullopt;
}

bool ServerTree::WriteMetadata(const std::string& relative, const std::string& bytes) const {
  const fs::path file = PathOf(relative);
  std::error_code ec;
  // Without the key the file's old signature would stay and no longer fit:
  // clients that check signatures would refuse the file.
  if (!Signing() && fs::exists(PathOf(relative + ".sig"), ec)) {
    return Failed(relative + " is signed: give the maker's key with --key") == 0;
  }
  fs::create_directories(file.parent_path(), ec);
  if (!qvn::ReplaceFileAtomically(file, bytes, 0644)) {
    return Failed("cannot write " + file.string()) == 0;
  }
  return !Signing() || Sign(relative, bytes);
}

bool ServerTree::Sign(const std::string& relative, const std::string& bytes) const {
  const int64_t now = NowSeconds();
  const auto signature = key_->Sign(relative, bytes, now, now + int64_t{days_} * 86400);
  const fs::path file = PathOf(relative + ".sig");
  if (!signature || !qvn::ReplaceFileAtomically(file, *signature, 0644)) {
    return Failed("cannot sign " + relative) == 0;
  }
  return true;
}

bool ServerTree::Remove(const std::string& relative) const {
  std::error_code ec;
  fs::remove(PathOf(relative), ec);
  fs::remove(PathOf(relative + ".sig"), ec);
  return !fs::exists(PathOf(relative), ec) && !fs::exists(PathOf(relative + ".sig"), ec);
}

void IniText::Section(const std::string& name) { text_ += "[" + name + "]\r\n"; }

void IniText::Key(const std::string& name, const std::string& value) {
  text_ += name + "=" + value + "\r\n";
}

std::string IniText::Bytes() const { return qvn::Utf8ToCp1252(text_); }

int64_t NowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::optional<std::tuple<int, int, int>> ParseDay(const std::string& text) {
  if (text.empty()) {
    const time_t now = std::time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    return std::make_tuple(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  }
  int year = 0, month = 0, day = 0;
  char tail = 0;
  if (text.size() != 10 ||
      std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &year, &month, &day, &tail) != 3 ||
      !qvn::TryEncodeDate(year, month, day)) {
    return std::nullopt;
  }
  return std::make_tuple(year, month, day);
}

std::optional<std::vector<fs::path>> FilesToPublish(const fs::path& folder) {
  std::error_code ec;
  std::vector<fs::path> files;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec) || it->is_symlink(ec)) {
      Failed(it->path().string() + ": only plain files can be published (no folders or links)");
      return std::nullopt;
    }
    files.push_back(it->path());
  }
  if (ec) {
    Failed("cannot read the folder " + folder.string());
    return std::nullopt;
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::optional<std::string> ReadBytes(const fs::path& file) {
  std::string bytes;
  if (qvn::ReadWholeFile(file, bytes, UINT64_MAX) != qvn::ReadStatus::Ok) return std::nullopt;
  return bytes;
}

}  // namespace qvnpkg
