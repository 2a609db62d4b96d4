#pragma once
// The report left on the user's desktop when a downloaded module package does
// not match its update's "Signature": seven lines for the user and support.
#include <string>
#include <vector>

namespace qvn {

struct ChecksumErrorReport {
  std::string title;          // with its "KALVORN® " prefix
  std::string applicationId;
  std::string updateId;
  std::string moduleName;
  std::string packagePath;    // the package file in the cache
  std::string expectedCrc;    // the module's "Signature" value
  std::string receivedCrc;    // computed from the package; empty when it could not be read
};

// The seven lines, without line ends.
std::vector<std::string> ChecksumErrorReportLines(const ChecksumErrorReport& report);

// Writes the report as desktopFolder + fileName (Windows-1252, CR LF),
// replacing a file of that name. False when it could not be written (an
// unknown desktop folder included); callers ignore it.
bool WriteChecksumErrorReport(const std::string& desktopFolder, const std::string& fileName,
                              const ChecksumErrorReport& report);

}  // namespace qvn
