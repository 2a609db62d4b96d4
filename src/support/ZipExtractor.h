#pragma once
// TZipExtractor: extracts the members of a ZIP archive (a module package) into
// one folder. Reads the central directory, handles Zip64, stored and deflated
// members, traditional PKWARE encryption and WinZip AES (AE-1, AE-2).
//
// Every member is written to a temporary file in DestDir and renamed over its
// target only after its CRC-32 (and, for AES, its authentication code) matched,
// so a damaged package never destroys the installed file; it is flushed to disk
// before and after the rename. Member names are reduced to their bare file
// name; nothing is written through a symbolic link. Every member but a folder
// becomes a regular file holding its data, whatever file type its stored mode
// names.
#include <cstdint>
#include <string>
#include <vector>

#include "support/PumpHook.h"
#include "support/ZipError.h"

namespace qvn {

enum class TOverwriteMode {
  Always,  // an existing target is replaced without asking
  Never,   // an existing target is kept; the member is skipped
};

enum class TIncompleteZipMode {
  izAssumeMulti,  // no end-of-central-directory record: "Incomplete Zip File"
  izAssumeBad,    // no end-of-central-directory record: "Not a valid zip file!"
};

// What became of one member during the last Extract.
enum class ZipMemberOutcome {
  Extracted,        // written completely and verified (counted)
  SkippedName,      // folder entry, or empty, ".", ".." or unusable name
  NotSelected,      // DoAll false and the name is not in FilesList
  WrongPassword,    // check byte or password verification value differ
  Unsupported,      // encryption scheme that this extractor cannot decode
  TargetExists,     // OverwriteMode Never and the target exists
  TargetReadOnly,   // the target has no owner write permission
  TargetBusy,       // the target is executed or mapped by a running program
  TargetNotFile,    // the target is a symbolic link, a folder or a device
  NotWritable,      // the temporary file could not be created or written
  LargerThanDeclared,  // output grew beyond the declared uncompressed size
  CorruptData,      // the compressed data could not be decoded completely
  CrcMismatch,      // CRC-32 of the output differs from the stored one
  AuthMismatch,     // the AES authentication code differs
  ReplaceFailed,    // the verified file could not be renamed over the target
};

struct ZipMemberResult {
  std::string name;  // the member's name as stored (UTF-8)
  ZipMemberOutcome outcome = ZipMemberOutcome::SkippedName;
};

class TZipExtractor {
 public:
  std::string ZipName;   // full path of the archive
  std::string Password;  // 8-bit password bytes for encrypted members
  std::string DestDir;   // folder that receives the members
  bool DoAll = true;     // false: only members whose bare name is in FilesList
  std::vector<std::string> FilesList;
  TOverwriteMode OverwriteMode = TOverwriteMode::Always;
  // Folder paths of members are never recreated: each member goes directly into
  // DestDir under its bare file name. Only false is supported.
  bool RecreateDirs = false;
  bool ReplaceReadOnly = false;  // true: a read-only target is replaced too
  bool RetainAttributes = true;  // apply the stored permissions (less the umask) / read-only bit
  bool DoProcessMessages = true; // call the pump hook between members and blocks
  TIncompleteZipMode IncompleteZipMode = TIncompleteZipMode::izAssumeMulti;
  PumpHook OnProcessMessages;    // the window's "process pending messages"

  // Extracts the selected members; returns how many were extracted completely
  // and correctly. Raises EZipError for archive-level problems.
  [[nodiscard]] int Extract();

  // Per-member outcomes of the last Extract, in central-directory order.
  const std::vector<ZipMemberResult>& Results() const { return results_; }

 private:
  std::vector<ZipMemberResult> results_;
};

const char* ToString(ZipMemberOutcome outcome);

}  // namespace qvn
