#include "support/ZipExtractor.h"

namespace qvn {

int TZipExtractor::Extract() {
  results_.clear();
  throw EZipError(kZipCannotOpen);
}

const char* ToString(ZipMemberOutcome) { return ""; }

}  // namespace qvn
