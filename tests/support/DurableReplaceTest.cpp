// Every file that takes its place by a rename is on disk before anyone relies
// on it: the new file is flushed before the rename and the folder after it,
// so that a crash right after an installation is recorded cannot leave an
// empty or missing file behind.
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "platform/Registry.h"
#include "support/FileCallWatch.h"
#include "support/FileUtil.h"
#include "support/TransportTestSupport.h"
#include "support/UrlMonDownload.h"
#include "support/WebFetch.h"
#include "support/ZipExtractor.h"

namespace qvn {
namespace {

namespace fs = std::filesystem;

// One replacing operation: gives the file it put in place (empty on failure).
struct ReplaceCase {
  const char* test;
  std::function<fs::path(test::TransportServer&, const fs::path&)> run;
};

class DurableReplaceCases : public test::TransportTest, public ::testing::WithParamInterface<ReplaceCase> {};

TEST_P(DurableReplaceCases, FlushesTheFileBeforeAndTheFolderAfterTheRename) {
  const test::FileCallWatch watch;
  const fs::path target = GetParam().run(server_, folder_);
  ASSERT_FALSE(target.empty());
  ASSERT_TRUE(fs::is_regular_file(target));
  EXPECT_EQ(watch.DurabilityFault(target.string()), "");
}

fs::path WrittenFile(test::TransportServer&, const fs::path& folder) {
  const fs::path target = folder / "settings.ini";
  return WriteFileBytes(target.string(), "[Settings]\r\n") ? target : fs::path();
}

fs::path RegistryHive(test::TransportServer&, const fs::path& folder) {
  platform::Registry registry(folder / "registry");
  return registry.WriteText("Software\\KALVORN", "InstallPath", "/opt/kalvorn") ? registry.HiveFile()
                                                                              : fs::path();
}

fs::path ExtractedMember(test::TransportServer&, const fs::path& folder) {
  const fs::path dest = folder / "product";
  fs::create_directories(dest);
  test::WriteWholeFile(folder / "module.bin", "new version of the module");
  const std::string pack = "cd '" + folder.string() + "' && zip -q package.upd module.bin";
  if (std::system(pack.c_str()) != 0) return {};
  TZipExtractor x;
  x.ZipName = (folder / "package.upd").string();
  x.DestDir = dest.string();
  return x.Extract() == 1 ? dest / "module.bin" : fs::path();
}

fs::path DownloadedPackage(test::TransportServer& server, const fs::path& folder) {
  TUrlMonDownload download(test::ShortTimeouts());
  download.URL = server.Url("/big");
  download.Filename = folder / "module.upd";
  return download.Download() ? download.Filename : fs::path();
}

fs::path FetchedFile(test::TransportServer& server, const fs::path& folder) {
  const WebFetch fetch(test::ShortTimeouts());
  const fs::path target = folder / "client.ini";
  return fetch.WebGetToFile(server.Url("/big"), target) ? target : fs::path();
}

INSTANTIATE_TEST_SUITE_P(
    Writers, DurableReplaceCases,
    ::testing::Values(ReplaceCase{"WriteFileBytes", WrittenFile}, ReplaceCase{"RegistryHive", RegistryHive},
                      ReplaceCase{"ExtractedMember", ExtractedMember},
                      ReplaceCase{"DownloadedPackage", DownloadedPackage},
                      ReplaceCase{"WebGetToFile", FetchedFile}),
    [](const auto& info) { return std::string(info.param.test); });

}  // namespace
}  // namespace qvn
