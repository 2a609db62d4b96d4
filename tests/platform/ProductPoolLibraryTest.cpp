// The client side over the real libqvnref.so, with a registry of the test's own.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/ProductPool.h"
#include "platform/Registry.h"

namespace qvn::platform {
namespace {

using qvn::testing::ScopedEnv;
using qvn::testing::TempFolder;

constexpr std::string_view kProducts = "Software\\KALVORN\\Update Service";
constexpr const char* kIdA = "{11111111-2222-3333-4444-555555555555}";
constexpr const char* kIdB = "{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}";
constexpr const char* kIdGone = "{99999999-8888-7777-6666-555555555555}";

class ProductPoolLibrary : public ::testing::Test {
 protected:
  TempFolder folder;
  ScopedEnv registryVariable{"QVN_REGISTRY", (folder / "registry").string()};
  Registry registry{folder / "registry"};

  void AddProduct(std::string_view subKey, const std::filesystem::path& installPath) {
    ASSERT_TRUE(registry.WriteText(std::string(kProducts) + "\\" + std::string(subKey), "InstallPath",
                                   installPath.string()));
  }
  ProductPool Open() {
    std::string error;
    auto pool = ProductPool::Open(QVN_BIN_DIR, &error);
    if (!pool) throw std::runtime_error(error);
    return std::move(*pool);
  }
};

TEST_F(ProductPoolLibrary, ListsInstalledProductsOnlyInEnumerationOrder) {
  std::filesystem::create_directories(folder / "a");
  std::filesystem::create_directories(folder / "b");
  AddProduct(kIdB, folder / "b");
  AddProduct(kIdA, folder / "a");
  AddProduct(kIdGone, folder / "removed");                            // folder is gone
  AddProduct("{11111111-2222-3333-4444-55555555555}", folder / "a");  // one digit short
  AddProduct("Settings", folder / "a");                               // not an application ID
  AddProduct("{11111111-2222-3333-4444-55555555555G}", folder / "a");
  ASSERT_TRUE(registry.WriteText(std::string(kProducts) + "\\{22222222-2222-3333-4444-555555555555}",
                                 "UpdateID", "ABCDEFGH"));  // no InstallPath
  qvn::testing::WriteText(folder / "file", "");
  AddProduct("{33333333-2222-3333-4444-555555555555}", folder / "file");  // not a folder

  EXPECT_EQ(Open().InstalledProducts(), (std::vector<std::string>{kIdA, kIdB}));
}

TEST_F(ProductPoolLibrary, EmptyOrMissingRegistryGivesNoProducts) {
  EXPECT_TRUE(Open().InstalledProducts().empty());
  const ScopedEnv unusable("QVN_REGISTRY", (folder / "missing" / "deeper").string());
  EXPECT_TRUE(Open().InstalledProducts().empty());
}

TEST_F(ProductPoolLibrary, LocalUpdateTextOfAProduct) {
  const std::string key = std::string(kProducts) + "\\" + kIdA;
  ASSERT_TRUE(registry.WriteText(key, "UpdateIDLocal", "UPD00042"));
  const ProductPool pool = Open();
  EXPECT_EQ(pool.UpdateIDLocal(kIdA), "UPD00042");
  EXPECT_EQ(pool.UpdateIDLocal(kIdB), "");
  EXPECT_EQ(pool.UpdateIDLocal("..\\..\\Microsoft"), "");  // not an application ID: no key is read

  ASSERT_TRUE(registry.WriteText(key, "UpdateIDLocal", std::string(300, 'x')));
  EXPECT_EQ(pool.UpdateIDLocal(kIdA), std::string(104, 'x'));  // the buffer holds 104 and the terminator
}

}  // namespace
}  // namespace qvn::platform
