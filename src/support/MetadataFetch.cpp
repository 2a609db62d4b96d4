#include "support/MetadataFetch.h"

#include <chrono>

#include "support/FileSink.h"
#include "base/PosixFile.h"
#include "support/WebFetch.h"

namespace qvn {

namespace {

constexpr uint64_t kMaxStateBytes = 1 << 20;

// One line per path: path, TAB, Issued in seconds since 1970; CR LF.
std::map<std::string, int64_t, std::less<>> ParseState(const std::string& bytes) {
  std::map<std::string, int64_t, std::less<>> state;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t tab = line.rfind('\t');
    if (tab == std::string::npos || tab == 0) continue;
    try {
      state[line.substr(0, tab)] = std::stoll(line.substr(tab + 1));
    } catch (...) {
      // A damaged line forgets that path's record.
    }
  }
  return state;
}

}  // namespace

MetadataTrust MetadataTrust::FromFiles(const std::filesystem::path& trustedKeysFile,
                                       std::filesystem::path stateFile) {
  MetadataTrust trust;
  trust.keys_ = LoadTrustedKeys(trustedKeysFile);
  trust.stateFile_ = std::move(stateFile);
  if (trust.Signed()) trust.LoadState();
  return trust;
}

MetadataTrust MetadataTrust::WithKeys(std::vector<MakerPublicKey> keys,
                                      std::filesystem::path stateFile) {
  MetadataTrust trust;
  trust.keys_ = std::move(keys);
  trust.stateFile_ = std::move(stateFile);
  trust.LoadState();
  return trust;
}

int64_t MetadataTrust::Now() const {
  if (clock) return clock();
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

void MetadataTrust::LoadState() {
  std::string bytes;
  if (!stateFile_.empty() &&
      ReadWholeFile(stateFile_, bytes, kMaxStateBytes) == ReadStatus::Ok) {
    lastIssued_ = ParseState(bytes);
  }
}

void MetadataTrust::SaveState() const {
  if (stateFile_.empty()) return;
  std::string bytes;
  for (const auto& [path, issued] : lastIssued_) {
    bytes += path + "\t" + std::to_string(issued) + "\r\n";
  }
  // Without the record a replay is still refused within this run.
  (void)ReplaceFileAtomically(stateFile_, bytes, 0644);
}

SignatureVerdict MetadataTrust::Check(std::string_view path, std::string_view content,
                                      std::string_view signatureFile) {
  if (!keys_) return SignatureVerdict::Accepted;
  std::optional<int64_t> last;
  if (const auto it = lastIssued_.find(path); it != lastIssued_.end()) last = it->second;
  int64_t issued = 0;
  const SignatureVerdict verdict =
      VerifyMetadataSignature(*keys_, signatureFile, path, content, Now(), last, &issued);
  if (verdict == SignatureVerdict::Accepted && (!last || issued > *last)) {
    lastIssued_[std::string(path)] = issued;
    SaveState();
  }
  return verdict;
}

bool MetadataTrust::PackageAccepted(std::string_view expectedText,
                                    const std::filesystem::path& package,
                                    std::string* received) const {
  const std::optional<Sha256Digest> actual = Sha256OfFile(package);
  if (received != nullptr) *received = actual ? Sha256Text(*actual) : std::string();
  if (expectedText.empty()) return !Signed();
  const std::optional<Sha256Digest> expected = ParseSha256Text(expectedText);
  return actual && expected && *actual == *expected;
}

bool AcceptFetchedMetadata(MetadataTrust& trust, std::string_view path, std::string& body,
                           const std::optional<std::string>& signature) {
  if (!trust.Signed()) return true;
  if (!signature || trust.Check(path, body, *signature) != SignatureVerdict::Accepted) {
    body.clear();
    return false;
  }
  return true;
}

bool FetchMetadataText(const WebFetch& web, MetadataTrust& trust, std::string_view baseUrl,
                       std::string_view path, std::string& body) {
  const std::string url = std::string(baseUrl) + std::string(path);
  if (!web.WebGetText(url, body)) return false;
  if (!trust.Signed()) return true;
  std::optional<std::string> signature(std::in_place);
  if (!web.WebGetText(url + ".sig", *signature)) signature.reset();
  return AcceptFetchedMetadata(trust, path, body, signature);
}

bool FetchMetadataToFile(const WebFetch& web, MetadataTrust& trust, std::string_view baseUrl,
                         std::string_view path, const std::filesystem::path& local) {
  if (!trust.Signed()) return web.WebGetToFile(std::string(baseUrl) + std::string(path), local);
  std::string body;
  if (!FetchMetadataText(web, trust, baseUrl, path, body)) return false;
  StoreFetchedFile(local, body);
  return true;
}

}  // namespace qvn
