// extract PACKAGE DIR [--password TEXT]: extracts a module package the way the
// client installs it and prints how many members were extracted and verified.
#include <cstdio>
#include <string>

#include "Verbs.h"
#include "support/ZipExtractor.h"

namespace qvnpkg {

int RunExtract(const Args& args) {
  std::string password;
  Args positional;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--password") {
      if (i + 1 >= args.size()) return BadUse("--password needs a value");
      password = args[++i];
    } else {
      positional.push_back(args[i]);
    }
  }
  if (positional.size() != 2) return BadUse("usage: qvnpkg extract PACKAGE DIR [--password TEXT]");

  qvn::TZipExtractor extractor;
  extractor.ZipName = positional[0];
  extractor.DestDir = positional[1];
  extractor.Password = password;
  extractor.DoAll = true;
  extractor.OverwriteMode = qvn::TOverwriteMode::Always;
  try {
    const int count = extractor.Extract();
    std::printf("%d\n", count);
    return 0;
  } catch (const qvn::EZipError& error) {
    std::printf("%s\n", error.what());
    return 1;
  }
}

}  // namespace qvnpkg
