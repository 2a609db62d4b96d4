// "qvnus /C" over HTTPS: the reference update server serves a tree laid out
// and signed by qvnpkg with a certificate from an authority made at test time,
// which the client trusts through QVN_CA_BUNDLE. A certificate for another
// name fails like an unreachable server.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>

#include "e2e/ClientFolder.h"
#include "e2e/ProgramRun.h"
#include "main/FakeUpdateServer.h"
#include "platform/Registry.h"
#include "support/ChildProcess.h"
#include "support/TestCertificates.h"

namespace qvn {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::WriteFile;

constexpr const char* kProduct = "{0A1B2C3D-0000-4000-8000-00000000000A}";

struct NameCase {
  const char* label;
  const char* altName;  // the name the server's certificate is made for
  bool trusted;
};

class HttpsRun : public ::testing::TestWithParam<NameCase> {
 protected:
  void SetUp() override {
    fs::create_directories(root / "server");
    // The maker's tree, signed; the client trusts the key.
    ASSERT_EQ(Qvnpkg({"keygen", "--out", (root / "keys").string()}), 0);
    fs::copy_file(root / "keys" / "maker.pub", program / "trusted-keys");
    const std::string key = (root / "keys" / "maker.key").string();
    WriteFile((root / "release" / "alpha.dll").string(), "alpha library v2");
    ASSERT_EQ(Qvnpkg({"publish", "update", "--root", (root / "server").string(), "--product", kProduct,
                      "--update", "AAAA0002", "--from", (root / "release").string(), "--title",
                      "Alpha", "--key", key}),
              0);
    fs::create_directories(root / "empty");
    ASSERT_EQ(Qvnpkg({"publish", "client", "--root", (root / "server").string(), "--from",
                      (root / "empty").string(), "--key", key}),
              0);
    fs::create_directories(root / "products" / "A");
    WriteFile((root / "products" / "A" / "alpha.dll").string(), "alpha library v1");
    platform::Registry registry(root / "registry");
    ASSERT_TRUE(registry.WriteText(std::string("Software\\KALVORN\\Update Service\\") + kProduct,
                                   "InstallPath", (root / "products" / "A").string()));

    // An authority of this test, and the server's certificate from it.
    const test::TestCertificate authority = test::MakeTestCertificate("Test CA", "", nullptr, true);
    const test::TestCertificate server =
        test::MakeTestCertificate("update server", GetParam().altName, &authority, false);
    ASSERT_TRUE(authority && server);
    ASSERT_TRUE(test::SaveTestCertificate(authority, root / "ca.pem"));
    ASSERT_TRUE(test::SaveTestCertificate(server, root / "server.pem", root / "server.key"));
  }

  int Qvnpkg(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv = {std::string(QVN_BIN_DIR) + "/qvnpkg"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return test::RunProgram(argv, {{"PATH", "/usr/bin:/bin"}}).value_or(-1);
  }

  // Starts the reference server over HTTPS; its base URL.
  std::string StartServer() {
    const std::string banner = [&] {
      if (!serverProcess.Start({std::string(QVN_BIN_DIR) + "/qvn-server", "--root",
                                (root / "server").string(), "--port", "0", "--tls-cert",
                                (root / "server.pem").string(), "--tls-key",
                                (root / "server.key").string()})) {
        return std::string();
      }
      return serverProcess.ReadLine();
    }();
    const auto at = banner.find("https://");
    return at == std::string::npos ? std::string() : banner.substr(at);
  }

  std::optional<int> RunCheck(const std::string& url) {
    auto env = client.Environment(url);
    env["QVN_CA_BUNDLE"] = (root / "ca.pem").string();
    return test::RunProgram({(program / "qvnus").string(), "/C"}, env);
  }

  fs::path CachedPackage() const { return client.CachedPackage(kProduct, "AAAA0002"); }

  test::TempFolder temp;
  test::ChildProcess serverProcess;
  test::ClientFolder client{temp.Path()};
  const fs::path root = client.root;
  const fs::path program = client.program;
};

TEST_P(HttpsRun, BackgroundCheckTrustsOnlyACertificateForTheServersName) {
  const std::string url = StartServer();
  ASSERT_FALSE(url.empty());
  EXPECT_EQ(RunCheck(url), 0);
  if (GetParam().trusted) {
    const auto notice = client.Notice();
    ASSERT_TRUE(notice);
    EXPECT_NE(notice->find("1 Produktupdate"), std::string::npos) << *notice;
    EXPECT_EQ(ReadFile(CachedPackage().string()),
              ReadFile((root / "server" / std::string(kProduct).substr(1, 36) /
                        "AAAA0002_alpha.dll.upd").string()));
  } else {
    // As with a server that cannot be reached: nothing found, nothing said.
    EXPECT_FALSE(client.NoticeGiven());
    EXPECT_FALSE(fs::exists(CachedPackage()));
  }
  EXPECT_EQ(ReadFile((root / "products" / "A" / "alpha.dll").string()), "alpha library v1");
}

const NameCase kNames[] = {
    {"CertificateForTheAddress", "IP:127.0.0.1", true},
    {"CertificateForAnotherName", "DNS:update.invalid", false},
};

INSTANTIATE_TEST_SUITE_P(Names, HttpsRun, ::testing::ValuesIn(kNames),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace qvn
