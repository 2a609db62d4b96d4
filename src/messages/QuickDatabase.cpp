#include "messages/QuickDatabase.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <thread>
#include <utility>

#include "support/PosixFile.h"
#include "support/TextCodec.h"

namespace qvn {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16Bom = "\xFF\xFE";
constexpr std::string_view kBackupSuffix = ".~bak";

// Any value but the three known ones counts as ecUnicode.
TQDBEncoding Normalized(TQDBEncoding e) {
  return e == TQDBEncoding::ecASCII || e == TQDBEncoding::ecUTF8 ? e : TQDBEncoding::ecUnicode;
}

std::string_view ByteOrderMark(TQDBEncoding e) {
  switch (Normalized(e)) {
    case TQDBEncoding::ecASCII: return {};
    case TQDBEncoding::ecUTF8: return kUtf8Bom;
    default: return kUtf16Bom;
  }
}

// Text (UTF-8) to the bytes of an encoding, without the byte-order mark. An
// ecASCII file holds 7-bit ASCII; a byte above 0x7F found in one is taken as
// Windows-1252 (the system's code page) and written back as the same byte, so
// that reading and rewriting a file never changes records it already holds.
std::string EncodeText(std::string_view text, TQDBEncoding e) {
  switch (Normalized(e)) {
    case TQDBEncoding::ecASCII: return Utf8ToCp1252(text);
    case TQDBEncoding::ecUTF8: return std::string(text);
    default: {
      const std::u16string units = Utf8ToUtf16(text);
      std::string out;
      out.reserve(units.size() * 2);
      for (char16_t u : units) {
        out.push_back(static_cast<char>(u & 0xFF));
        out.push_back(static_cast<char>(u >> 8));
      }
      return out;
    }
  }
}

// Bytes of an encoding (without the byte-order mark) to text.
std::string DecodeText(std::string_view bytes, TQDBEncoding e) {
  switch (Normalized(e)) {
    case TQDBEncoding::ecASCII: return Cp1252ToUtf8(bytes);
    case TQDBEncoding::ecUTF8: return std::string(bytes);
    default: {
      std::u16string units;
      units.reserve(bytes.size() / 2);
      for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        units.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                              (static_cast<unsigned char>(bytes[i + 1]) << 8)));
      }
      return Utf16ToUtf8(units);
    }
  }
}

// A text can be stored when it is one line and comes back unchanged from its
// file's encoding.
bool Storable(std::string_view text, TQDBEncoding e) {
  if (text.find_first_of("\r\n") != std::string_view::npos) return false;
  return DecodeText(EncodeText(text, e), e) == text;
}

std::string EncodeFile(const std::vector<std::string>& lines, TQDBEncoding e) {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += "\r\n";
  }
  return std::string(ByteOrderMark(e)) + EncodeText(text, e);
}

// A line ends at CR, at LF, or at CR LF together.
std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) {
      lines.emplace_back(text.substr(pos));
      break;
    }
    lines.emplace_back(text.substr(pos, end - pos));
    pos = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
  }
  return lines;
}

std::vector<std::string> DecodeFile(std::string_view bytes, TQDBEncoding e) {
  const std::string_view bom = ByteOrderMark(e);
  if (!bom.empty() && bytes.substr(0, bom.size()) == bom) bytes.remove_prefix(bom.size());
  return SplitLines(DecodeText(bytes, e));
}

// Folds a key for comparison without regard to case: ASCII letters and the
// Latin-1 capitals (U+00C0..U+00DE but the multiplication sign), worked on the
// UTF-8 bytes so that distinct byte strings stay distinct unless they differ
// only in case.
std::string FoldCase(std::string_view key) {
  std::string out(key);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const auto c = static_cast<unsigned char>(out[i]);
    if (c >= 'A' && c <= 'Z') {
      out[i] = static_cast<char>(c + 0x20);
    } else if (c == 0xC3 && i + 1 < out.size()) {
      const auto next = static_cast<unsigned char>(out[i + 1]);
      if (next >= 0x80 && next <= 0x9E && next != 0x97) out[i + 1] = static_cast<char>(next + 0x20);
      ++i;
    }
  }
  return out;
}

// The store's files are read only when they are regular files of at most
// kMaxStateFileBytes, so that a FIFO or device under their name cannot stall a load.
ReadStatus ReadStoreFile(const fs::path& path, std::string& bytes) {
  return ReadWholeFile(path, bytes);
}

// The new files of a save are readable by everyone, like the ones they replace.
constexpr mode_t kStoreFileMode = 0644;

// The folder is flushed after the rename, so the new entry survives a crash.
bool RenameOver(const fs::path& from, const fs::path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return false;
  (void)SyncFolder(to.parent_path());
  return true;
}

// One file of a save: its new content, its previous content (to put back when
// the other file cannot be replaced) and the temporary file waiting to replace it.
struct PendingFile {
  fs::path target;
  std::string bytes;
  std::optional<std::string> previous;  // empty: the file did not exist (or was unreadable)
  bool existed = false;
  fs::path temporary;  // empty: none written yet
  bool replaced = false;
};

}  // namespace

TQuickDatabase::TQuickDatabase()
    : wait_([](std::chrono::milliseconds ms) { std::this_thread::sleep_for(ms); }) {}

TQuickDatabase::~TQuickDatabase() {
  if (keysModified_ || valuesModified_) Close();
}

std::string TQuickDatabase::BasePath() const {
  std::string dir = databaseDir_;
  while (!dir.empty() && dir.back() == '/') dir.pop_back();
  return dir + "/" + databaseName_;
}

fs::path TQuickDatabase::KeyFilePath() const { return BasePath() + ".key"; }
fs::path TQuickDatabase::DataFilePath() const { return BasePath() + ".dat"; }

bool TQuickDatabase::Open() {
  if (active_) return true;
  std::error_code ec;
  if (!fs::is_directory(databaseDir_, ec)) {
    std::string dir = databaseDir_;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    if (dir.empty()) return false;
    fs::create_directories(dir, ec);
    if (!fs::is_directory(dir, ec)) return false;
  }
  active_ = true;
  return LoadFiles();
}

bool TQuickDatabase::LoadFiles() {
  if (!active_) return false;
  keysModified_ = valuesModified_ = false;
  // Without a name there are no files: the store stays open in memory only
  // (SaveFiles writes nothing), and the load counts as failed.
  if (databaseDir_.empty() || databaseName_.empty()) {
    ClearMemory();
    BuildIndex();
    return false;
  }
  std::string keyBytes, dataBytes;
  const bool readOk = ReadStoreFile(KeyFilePath(), keyBytes) != ReadStatus::Failed &&
                      ReadStoreFile(DataFilePath(), dataBytes) != ReadStatus::Failed;
  if (readOk) {
    keys_ = DecodeFile(keyBytes, keysEncoding_);
    values_ = DecodeFile(dataBytes, dataEncoding_);
  }
  // A file that cannot be read, or files that do not pair up, leave the store
  // closed: writing the shorter lists would destroy records on disk.
  if (!readOk || keys_.size() != values_.size()) {
    ClearMemory();
    active_ = false;
    return false;
  }
  BuildIndex();
  return true;
}

void TQuickDatabase::BuildIndex() {
  index_.clear();
  index_.reserve(keys_.size());
  for (std::size_t i = 0; i < keys_.size(); ++i) {
    index_.push_back({FoldCase(keys_[i]), static_cast<int>(i)});
  }
  SortIndex();
  hasLast_ = false;
  lastKey_.clear();
  lastValue_.clear();
}

// Quicksort with the middle element as pivot; lets the user interface process
// pending events after each partitioning pass when DoProcessMessages is on.
void TQuickDatabase::SortIndex() {
  const auto less = [](const IndexEntry& a, const IndexEntry& b) {
    return a.folded != b.folded ? a.folded < b.folded : a.record < b.record;
  };
  std::vector<std::pair<std::size_t, std::size_t>> ranges;  // [first, last)
  if (index_.size() > 1) ranges.emplace_back(0, index_.size());
  while (!ranges.empty()) {
    auto [first, last] = ranges.back();
    ranges.pop_back();
    const IndexEntry pivot = index_[first + (last - 1 - first) / 2];  // never the last entry
    std::size_t i = first, j = last - 1;
    for (;;) {
      while (less(index_[i], pivot)) ++i;
      while (less(pivot, index_[j])) --j;
      if (i >= j) break;
      std::swap(index_[i], index_[j]);
      ++i;
      --j;
    }
    // [first, j] and [j + 1, last) now hold the smaller and the larger entries.
    if (j + 1 - first > 1) ranges.emplace_back(first, j + 1);
    if (last - (j + 1) > 1) ranges.emplace_back(j + 1, last);
    if (doProcessMessages_) Pump(pump_);
  }
}

int TQuickDatabase::Find(std::string_view key) const {
  const std::string folded = FoldCase(key);
  const auto it = std::lower_bound(index_.begin(), index_.end(), folded,
                                   [](const IndexEntry& e, const std::string& k) { return e.folded < k; });
  return it != index_.end() && it->folded == folded ? it->record : -1;
}

std::string TQuickDatabase::ReadValue(std::string_view key) {
  if (!active_) return {};
  if (hasLast_ && key == lastKey_) return lastValue_;
  const int record = Find(key);
  if (record < 0) return {};
  lastKey_ = key;
  lastValue_ = values_[static_cast<std::size_t>(record)];
  hasLast_ = true;
  return lastValue_;
}

int TQuickDatabase::WriteValue(std::string_view key, std::string_view value) {
  if (!active_) return -1;
  // A line break would split the record on the next read and unpair the files;
  // a character the file's encoding cannot hold would come back as another key.
  if (!Storable(key, keysEncoding_) || !Storable(value, dataEncoding_)) return -1;
  int record = Find(key);
  if (record < 0) {
    record = static_cast<int>(keys_.size());
    keys_.emplace_back(key);
    values_.emplace_back(value);
    IndexEntry entry{FoldCase(key), record};
    const auto at = std::upper_bound(index_.begin(), index_.end(), entry,
                                     [](const IndexEntry& a, const IndexEntry& b) {
                                       return a.folded != b.folded ? a.folded < b.folded
                                                                   : a.record < b.record;
                                     });
    index_.insert(at, std::move(entry));
    keysModified_ = true;
  } else {
    values_[static_cast<std::size_t>(record)] = value;
  }
  valuesModified_ = true;
  (void)SaveFiles();  // a failed save keeps memory ahead; the next save writes both files
  lastKey_ = key;
  lastValue_ = value;
  hasLast_ = true;
  return record;
}

void TQuickDatabase::ClearAll() {
  ClearMemory();
  keysModified_ = valuesModified_ = true;
  (void)SaveFiles();
  hasLast_ = false;
  lastKey_.clear();
  lastValue_.clear();
}

void TQuickDatabase::Close() {
  if (!active_) return;
  (void)SaveFiles();
  ClearMemory();
  keysModified_ = valuesModified_ = false;
  active_ = false;
}

void TQuickDatabase::ClearMemory() {
  keys_.clear();
  values_.clear();
  index_.clear();
}

// Writes every modified list to a temporary file first (each retried once after
// kRetryDelay), then renames them over their files. When a rename fails even
// after its retry, the files already replaced get their previous content back,
// so the files on disk stay as they were and keep their pairing. After any
// failure both lists count as modified, so the next save writes both whole.
bool TQuickDatabase::SaveFiles() {
  if (!active_ || databaseDir_.empty() || databaseName_.empty()) return true;
  if (!keysModified_ && !valuesModified_) return true;

  std::vector<PendingFile> files;
  const auto plan = [&files](fs::path target, std::string bytes) {
    PendingFile f;
    f.target = std::move(target);
    f.bytes = std::move(bytes);
    files.push_back(std::move(f));
  };
  if (keysModified_) plan(KeyFilePath(), EncodeFile(keys_, keysEncoding_));
  if (valuesModified_) plan(DataFilePath(), EncodeFile(values_, dataEncoding_));

  const auto retryOnce = [this](const auto& attempt) {
    if (attempt()) return true;
    if (wait_) wait_(kRetryDelay);
    return static_cast<bool>(attempt());
  };

  bool failed = false;
  for (PendingFile& f : files) {
    std::string old;
    const ReadStatus r = ReadStoreFile(f.target, old);
    f.existed = r != ReadStatus::Missing;
    if (r == ReadStatus::Ok) {
      const fs::path backup(f.target.string() + std::string(kBackupSuffix));
      (void)ReplaceFileAtomically(backup, old, kStoreFileMode);
      f.previous = std::move(old);
    }
    failed = !retryOnce([&] {
      f.temporary = WriteTemporaryBeside(f.target, f.bytes, kStoreFileMode);
      return !f.temporary.empty();
    });
    if (failed) break;
  }
  for (PendingFile& f : files) {
    if (failed) break;
    f.replaced = retryOnce([&] { return RenameOver(f.temporary, f.target); });
    failed = !f.replaced;
  }
  if (!failed) {
    keysModified_ = valuesModified_ = false;
    return true;
  }
  for (PendingFile& f : files) {
    if (!f.temporary.empty() && !f.replaced) ::unlink(f.temporary.c_str());
    if (!f.replaced) continue;
    if (f.previous) {
      (void)ReplaceFileAtomically(f.target, *f.previous, kStoreFileMode);
    } else if (!f.existed) {
      ::unlink(f.target.c_str());
    }
  }
  keysModified_ = valuesModified_ = true;
  return false;
}

}  // namespace qvn
