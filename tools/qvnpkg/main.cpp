#include <cstdio>
#include <string>

#include "Verbs.h"

namespace qvnpkg {

int BadUse(const std::string& message) {
  std::fprintf(stderr, "qvnpkg: %s\n", message.c_str());
  return 2;
}

}  // namespace qvnpkg

namespace {

struct Verb {
  const char* name;
  int (*run)(const qvnpkg::Args&);
};

constexpr Verb kVerbs[] = {
    {"crc", qvnpkg::RunCrc},         {"fingerprint", qvnpkg::RunFingerprint},
    {"setting", qvnpkg::RunSetting}, {"version", qvnpkg::RunVersion},
    {"extract", qvnpkg::RunExtract}, {"publish", qvnpkg::RunPublish},
    {"unpublish", qvnpkg::RunUnpublish}, {"keygen", qvnpkg::RunKeygen},
    {"resign", qvnpkg::RunResign},
};

constexpr const char* kUsage =
    "usage: qvnpkg crc FILE... | fingerprint DIR | setting get NAME | setting set NAME VALUE"
    " | version FILE | extract PACKAGE DIR [--password TEXT]"
    " | publish update|client|message OPTIONS | unpublish message OPTIONS | keygen --out DIR"
    " | resign --root SRV --key FILE [--days N]";

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return qvnpkg::BadUse(kUsage);
  const std::string verb = argv[1];
  const qvnpkg::Args args(argv + 2, argv + argc);
  for (const Verb& v : kVerbs) {
    if (verb == v.name) return v.run(args);
  }
  return qvnpkg::BadUse(kUsage);
}
