#pragma once
// TQuickDatabase: a small persistent map from text keys to text values, held
// wholly in memory while open and kept as two parallel line files:
//   <DatabaseDir>/<DatabaseName>.key   the keys, one per line, in record order
//   <DatabaseDir>/<DatabaseName>.dat   the values, line i belonging to key i
// Each file starts with the byte-order mark of its encoding (none for ecASCII)
// and ends every line with CR LF. Before a file is rewritten its previous
// content is copied to "<file>.~bak"; backups are never deleted.
//
// Keys compare without regard to case (WriteValue("a") updates the record of
// "A", which keeps its key). Every write is saved at once.
//
// The two files must always pair up line by line, or the next Open refuses
// them. Therefore:
//  - both files are written through temporary files in the same folder that are
//    renamed over the targets only after every modified file was written;
//  - when both files change, the names of their temporary files are first
//    recorded in "<DatabaseName>.~switch" (replaced in one step). A save that
//    ends between the two renames (a crash, a killed process) leaves that
//    record, and the next Open or save completes the renames first, so the
//    store always reopens with the records of before or after a save, never
//    with a mix; the record goes once both renames are done;
//  - when a rename fails after the other file was already replaced, that file
//    gets its previous content back through the same kind of switch; when even
//    that fails, the record stays and the next Open completes the save;
//  - a failed write is retried once after 1,500 ms (the wait is injectable);
//    after a failure both lists count as modified, so the next save writes both
//    files whole;
//  - a key or value holding CR or LF, or a character its file's encoding cannot
//    hold, is refused: with ecASCII anything beyond Windows-1252 (a byte above
//    0x7F read from such a file is kept as that Windows-1252 character, so a
//    rewrite never alters it), with ecUnicode malformed UTF-8;
//  - a file that exists but cannot be read, or files with different numbers of
//    lines, leave the store closed: nothing is written until a later Open
//    succeeds, so the files are never replaced by shorter lists.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "support/PumpHook.h"

namespace qvn {

// Encoding of one file. Any value other than these three counts as ecUnicode.
enum class TQDBEncoding : int {
  ecASCII = 0,    // 7-bit ASCII (other bytes as Windows-1252), no byte-order mark
  ecUTF8 = 1,     // UTF-8 with the byte-order mark EF BB BF
  ecUnicode = 2,  // UTF-16 little-endian with the byte-order mark FF FE
};

class TQuickDatabase {
 public:
  // Waits before the one retry of a failed write; the default sleeps.
  using WaitFunction = std::function<void(std::chrono::milliseconds)>;
  static constexpr std::chrono::milliseconds kRetryDelay{1500};

  TQuickDatabase();
  ~TQuickDatabase();  // closes (and so saves) when something is modified
  TQuickDatabase(const TQuickDatabase&) = delete;
  TQuickDatabase& operator=(const TQuickDatabase&) = delete;

  const std::string& DatabaseDir() const { return databaseDir_; }
  void SetDatabaseDir(std::string dir) { databaseDir_ = std::move(dir); }
  const std::string& DatabaseName() const { return databaseName_; }
  void SetDatabaseName(std::string name) { databaseName_ = std::move(name); }
  TQDBEncoding KeysEncoding() const { return keysEncoding_; }
  void SetKeysEncoding(TQDBEncoding e) { keysEncoding_ = e; }
  TQDBEncoding DataEncoding() const { return dataEncoding_; }
  void SetDataEncoding(TQDBEncoding e) { dataEncoding_ = e; }
  bool IsUpdating() const { return false; }
  bool DoProcessMessages() const { return doProcessMessages_; }
  void SetDoProcessMessages(bool on) { doProcessMessages_ = on; }
  // Called after each partitioning pass of the index sort when
  // DoProcessMessages is on.
  void SetPumpHook(PumpHook hook) { pump_ = std::move(hook); }
  void SetWaitFunction(WaitFunction wait) { wait_ = std::move(wait); }
  // Called before each change a save makes on disk, so that tests can stop
  // the process at every point of a save.
  void SetSaveStepHook(std::function<void()> hook) { saveStep_ = std::move(hook); }

  bool Active() const { return active_; }
  std::size_t Count() const { return keys_.size(); }

  // The file paths: DatabaseDir without trailing separators + "/" + DatabaseName
  // + ".key" / ".dat".
  std::filesystem::path KeyFilePath() const;
  std::filesystem::path DataFilePath() const;
  // The record of an unfinished switch of both files: base + ".~switch".
  std::filesystem::path SwitchFilePath() const;

  // Creates the folder when missing, opens and reads both files. True when the
  // store is open with both files read; false leaves it closed, except with an
  // empty DatabaseName: then the store is open in memory only and never saved.
  [[nodiscard]] bool Open();
  // Saves what is modified and empties the store.
  void Close();
  // The value of key, empty when absent or when the store is not open.
  [[nodiscard]] std::string ReadValue(std::string_view key);
  // Adds or replaces a record and saves at once; gives its record number, or -1
  // when the store is not open or the key or value is refused (see above). A
  // failed save is not reported here: memory keeps the new record.
  int WriteValue(std::string_view key, std::string_view value);
  // Removes every record and saves (both files then hold no lines); stays open.
  void ClearAll();

  // Writes what is modified; false when a file could not be written (the files
  // on disk are then as before this save).
  [[nodiscard]] bool SaveFiles();

 private:
  struct IndexEntry {
    std::string folded;  // the key folded for comparison without regard to case
    int record = 0;
  };

  struct PendingFile;
  [[nodiscard]] bool LoadFiles();
  // Completes the renames of a switch that a save left unfinished; true when
  // none is left.
  [[nodiscard]] bool FinishSwitch();
  [[nodiscard]] bool WriteSwitch(const std::filesystem::path& keyTemporary,
                                 const std::filesystem::path& dataTemporary);
  void RollBack(std::vector<PendingFile>& files);
  void Step() const;
  void BuildIndex();
  void SortIndex();
  void ClearMemory();
  [[nodiscard]] int Find(std::string_view key) const;
  std::string BasePath() const;

  std::string databaseDir_;
  std::string databaseName_;
  TQDBEncoding keysEncoding_ = TQDBEncoding::ecASCII;
  TQDBEncoding dataEncoding_ = TQDBEncoding::ecASCII;
  bool doProcessMessages_ = false;
  PumpHook pump_;
  WaitFunction wait_;
  std::function<void()> saveStep_;

  std::vector<std::string> keys_;
  std::vector<std::string> values_;
  std::vector<IndexEntry> index_;  // sorted by (folded, record)
  bool active_ = false;
  bool keysModified_ = false;
  bool valuesModified_ = false;
  std::string lastKey_;
  std::string lastValue_;
  bool hasLast_ = false;
};

}  // namespace qvn
