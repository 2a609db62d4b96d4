#include "main/ChecksumErrorReport.h"

#include "support/FileUtil.h"
#include "support/PathUtil.h"

namespace qvn {

std::vector<std::string> ChecksumErrorReportLines(const ChecksumErrorReport& report) {
  return {
      "Application Title : " + report.title,
      "Application ID    : " + report.applicationId,
      "Update ID         : " + report.updateId,
      "CRC error module  : " + report.moduleName,
      "CRC file name     : " + report.packagePath,
      "Expected CRC      : " + report.expectedCrc,
      "Received CRC      : " + report.receivedCrc,
  };
}

bool WriteChecksumErrorReport(const std::string& desktopFolder, const std::string& fileName,
                              const ChecksumErrorReport& report) {
  // Without a known desktop the name alone would be a path relative to the
  // working folder: write nothing instead.
  if (desktopFolder.empty()) return false;
  return SaveLines(ChecksumErrorReportLines(report), IncludeSingleBackslash(desktopFolder) + fileName);
}

}  // namespace qvn
