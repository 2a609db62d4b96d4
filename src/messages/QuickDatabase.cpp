#include "messages/QuickDatabase.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <thread>
#include <utility>

#include "base/CaseFold.h"
#include "base/Lines.h"
#include "base/PosixFile.h"
#include "base/TextCodec.h"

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

std::vector<std::string> DecodeFile(std::string_view bytes, TQDBEncoding e) {
  const std::string_view bom = ByteOrderMark(e);
  if (!bom.empty() && bytes.substr(0, bom.size()) == bom) bytes.remove_prefix(bom.size());
  return SplitLines(DecodeText(bytes, e));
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

constexpr std::string_view kSwitchSuffix = ".~switch";
constexpr uint64_t kMaxSwitchBytes = 4096;

// A temporary file named in a switch record: a plain name in the store's folder.
bool PlainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

}  // namespace

// One file of a save: its new content, its previous content (to put back when
// the other file cannot be replaced) and the temporary file waiting to replace it.
struct TQuickDatabase::PendingFile {
  fs::path target;
  std::string bytes;
  std::optional<std::string> previous;  // empty: the file could not be read
  fs::path temporary;  // empty: none written yet
  bool replaced = false;
};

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
fs::path TQuickDatabase::SwitchFilePath() const { return BasePath() + std::string(kSwitchSuffix); }

void TQuickDatabase::Step() const {
  if (saveStep_) saveStep_();
}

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
  // A save that ended between its two renames is completed before reading.
  const bool readOk = FinishSwitch() && ReadStoreFile(KeyFilePath(), keyBytes) != ReadStatus::Failed &&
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

// The switch record: the plain names of the temporary files that are to
// replace the key file and the value file, one line each (empty: none).
bool TQuickDatabase::WriteSwitch(const fs::path& keyTemporary, const fs::path& dataTemporary) {
  const std::string keyName = keyTemporary.filename().string();
  const std::string dataName = dataTemporary.filename().string();
  if ((keyName + dataName).find_first_of("\r\n") != std::string::npos) return false;
  return ReplaceFileAtomically(SwitchFilePath(), keyName + "\r\n" + dataName + "\r\n", kStoreFileMode);
}

bool TQuickDatabase::FinishSwitch() {
  const fs::path record = SwitchFilePath();
  std::string text;
  const ReadStatus status = ReadWholeFile(record, text, kMaxSwitchBytes);
  if (status == ReadStatus::Missing) return true;
  if (status == ReadStatus::Failed) return false;
  const std::vector<std::string> names = SplitLines(text);
  const fs::path targets[] = {KeyFilePath(), DataFilePath()};
  for (std::size_t i = 0; i < 2 && i < names.size(); ++i) {
    if (!PlainName(names[i])) continue;
    const fs::path temporary = targets[i].parent_path() / names[i];
    struct stat st {};
    // Gone: this rename was done before the save ended.
    if (::lstat(temporary.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (!RenameOver(temporary, targets[i])) return false;
  }
  if (::unlink(record.c_str()) != 0 && errno != ENOENT) return false;
  SyncFolder(record.parent_path());
  return true;
}

// Writes every modified list to a temporary file first (each retried once after
// kRetryDelay), then renames them over their files; two renames are recorded
// as a switch first (see the header). When a rename fails even after its
// retry, the file already replaced gets its previous content back, so the
// files on disk stay as they were and keep their pairing. After any failure
// both lists count as modified, so the next save writes both whole.
bool TQuickDatabase::SaveFiles() {
  if (!active_ || databaseDir_.empty() || databaseName_.empty()) return true;
  if (!keysModified_ && !valuesModified_) return true;
  if (!FinishSwitch()) {
    keysModified_ = valuesModified_ = true;
    return false;
  }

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
    if (r == ReadStatus::Ok) {
      const fs::path backup(f.target.string() + std::string(kBackupSuffix));
      Step();
      (void)ReplaceFileAtomically(backup, old, kStoreFileMode);
      f.previous = std::move(old);
    } else if (r == ReadStatus::Missing) {
      // A missing file holds no records, like an empty one.
      f.previous = EncodeFile({}, f.target == KeyFilePath() ? keysEncoding_ : dataEncoding_);
    }
    Step();
    failed = !retryOnce([&] {
      f.temporary = WriteTemporaryBeside(f.target, f.bytes, kStoreFileMode);
      return !f.temporary.empty();
    });
    if (failed) break;
  }
  const bool switched = files.size() > 1;
  if (!failed && switched) {
    Step();
    failed = !WriteSwitch(files[0].temporary, files[1].temporary);
  }
  for (PendingFile& f : files) {
    if (failed) break;
    Step();
    f.replaced = retryOnce([&] { return RenameOver(f.temporary, f.target); });
    failed = !f.replaced;
  }
  if (!failed) {
    if (switched) {
      Step();
      (void)::unlink(SwitchFilePath().c_str());
    }
    SyncFolder(KeyFilePath().parent_path());
    keysModified_ = valuesModified_ = false;
    return true;
  }
  RollBack(files);
  keysModified_ = valuesModified_ = true;
  return false;
}

// Puts the files of a failed save back as they were. Before any rename
// nothing changed: the temporary files and the record go. When the first file
// was replaced but the second could not be, the first gets its previous
// content back through a switch of its own, recorded before the record of
// the save is given up, so that an end at any point leaves a record that
// the next Open completes to one whole state.
void TQuickDatabase::RollBack(std::vector<PendingFile>& files) {
  const bool anyReplaced =
      std::any_of(files.begin(), files.end(), [](const PendingFile& f) { return f.replaced; });
  if (!anyReplaced) {
    for (PendingFile& f : files) {
      if (!f.temporary.empty()) (void)::unlink(f.temporary.c_str());
    }
    if (files.size() > 1) (void)::unlink(SwitchFilePath().c_str());
    return;
  }
  // Two files, the key file replaced and the value file not.
  PendingFile& done = files[0];
  PendingFile& pending = files[1];
  // Without the previous content the save can only be completed: its record stays.
  if (!done.previous) return;
  Step();
  const fs::path back = WriteTemporaryBeside(done.target, *done.previous, kStoreFileMode);
  if (back.empty()) return;
  Step();
  if (!WriteSwitch(back, fs::path())) {
    (void)::unlink(back.c_str());
    return;
  }
  Step();
  if (!RenameOver(back, done.target)) return;  // the record stays: the next Open puts it back
  Step();
  (void)::unlink(pending.temporary.c_str());
  Step();
  (void)::unlink(SwitchFilePath().c_str());
  SyncFolder(done.target.parent_path());
}

}  // namespace qvn
