#include "platform/Registry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace qvn::platform {
namespace {

namespace fs = std::filesystem;

fs::path MakeTempDir() {
  std::string pattern = (fs::temp_directory_path() / "qvn-registry-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteFile(const fs::path& path, std::string_view content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

std::vector<std::string> FolderEntries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

class RegistryTest : public ::testing::Test {
 protected:
  void TearDown() override { fs::remove_all(dir_); }

  fs::path dir_ = MakeTempDir();
  Registry registry_{dir_ / "registry"};
};

constexpr std::string_view kKey = "Software\\KALVORN\\Update Service";

TEST_F(RegistryTest, ExportFormatRoundTrip) {
  std::vector<uint8_t> blob;
  for (int i = 0; i < 100; ++i) blob.push_back(static_cast<uint8_t>(i * 7));
  ASSERT_TRUE(registry_.WriteText(kKey, "Path", "C:\\Programme\\\"Kalvorn\" ü"));
  ASSERT_TRUE(registry_.WriteDWord(kKey, "Count", 10));
  ASSERT_TRUE(registry_.WriteBinary(kKey, "Blob", blob));
  ASSERT_TRUE(registry_.WriteBinary(kKey, "Empty", {}));
  ASSERT_TRUE(registry_.WriteText(kKey, "", "default"));
  ASSERT_TRUE(registry_.WriteText(kKey, "Say \"hi\"\\", ""));

  const std::string file = ReadFile(registry_.HiveFile());
  EXPECT_EQ(registry_.HiveFile(), dir_ / "registry" / "HKEY_CURRENT_USER.reg");
  EXPECT_EQ(file.rfind("Windows Registry Editor Version 5.00\n\n", 0), 0u) << file;
  EXPECT_NE(file.find("\n[HKEY_CURRENT_USER\\Software\\KALVORN\\Update Service]\n"
                      "\"Path\"=\"C:\\\\Programme\\\\\\\"Kalvorn\\\" ü\"\n"
                      "\"Count\"=dword:0000000a\n"
                      "\"Blob\"=hex:00,07,0e,15,"),
            std::string::npos)
      << file;
  EXPECT_NE(file.find(",\\\n  "), std::string::npos);  // continued binary lines
  EXPECT_NE(file.find("\n\"Empty\"=hex:\n@=\"default\"\n\"Say \\\"hi\\\"\\\\\"=\"\"\n"),
            std::string::npos)
      << file;
  EXPECT_EQ(file.find('\r'), std::string::npos);

  const Registry reader(dir_ / "registry");
  EXPECT_EQ(reader.ReadText(kKey, "Path"), "C:\\Programme\\\"Kalvorn\" ü");
  EXPECT_EQ(reader.ReadDWord(kKey, "Count"), 10u);
  EXPECT_EQ(reader.ReadBinary(kKey, "Blob"), blob);
  EXPECT_EQ(reader.ReadBinary(kKey, "Empty"), std::vector<uint8_t>{});
  EXPECT_EQ(reader.ReadText(kKey, ""), "default");
  EXPECT_EQ(reader.ReadText(kKey, "Say \"hi\"\\"), "");
  EXPECT_EQ(reader.ValueNames(kKey),
            (std::vector<std::string>{"Path", "Count", "Blob", "Empty", "", "Say \"hi\"\\"}));
  // Only a value of the asked type is read.
  EXPECT_FALSE(reader.ReadText(kKey, "Count"));
  EXPECT_FALSE(reader.ReadDWord(kKey, "Path"));
  EXPECT_FALSE(reader.ReadBinary(kKey, "Path"));
}

TEST_F(RegistryTest, ReadsAHandWrittenHive) {
  fs::create_directories(registry_.Folder());
  WriteFile(registry_.HiveFile(),
            "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n"
            "\r\n"
            "; written by hand\r\n"
            "[HKEY_CURRENT_USER\\Software\\Test]\r\n"
            "\"Bin\"=hex:01,02,\\\r\n"
            "    03, 0A\r\n"
            "\"Word\"=dword:FFFFFFFF\r\n"
            "[HKEY_CURRENT_USER\\software\\TEST]\r\n"
            "\"More\"=\"x\"\r\n");
  EXPECT_EQ(registry_.ReadBinary("Software\\Test", "Bin"), (std::vector<uint8_t>{1, 2, 3, 10}));
  EXPECT_EQ(registry_.ReadDWord("Software\\Test", "Word"), 0xFFFFFFFFu);
  EXPECT_EQ(registry_.ReadText("Software\\Test", "More"), "x");
  EXPECT_EQ(registry_.SubKeyNames("Software"), std::vector<std::string>{"Test"});
}

TEST_F(RegistryTest, NamesCompareWithoutCase) {
  ASSERT_TRUE(registry_.WriteText(kKey, "CheckTime", "0C0000"));
  EXPECT_TRUE(registry_.KeyExists("SOFTWARE\\kalvorn\\update service"));
  EXPECT_TRUE(registry_.KeyExists("\\Software\\KALVORN\\"));
  EXPECT_EQ(registry_.ReadText("software\\KALVORN\\Update SERVICE", "checktime"), "0C0000");
  ASSERT_TRUE(registry_.WriteText("SOFTWARE\\Kalvorn\\UPDATE SERVICE", "CHECKTIME", "0D0000"));
  EXPECT_EQ(registry_.ValueNames(kKey), std::vector<std::string>{"CheckTime"});
  EXPECT_EQ(registry_.ReadText(kKey, "CheckTime"), "0D0000");
  EXPECT_EQ(registry_.SubKeyNames("software\\kalvorn"), std::vector<std::string>{"Update Service"});
  ASSERT_TRUE(registry_.DeleteValue(kKey, "checkTIME"));
  EXPECT_FALSE(registry_.ReadText(kKey, "CheckTime"));
}

TEST_F(RegistryTest, NamesCompareWithoutCaseOfEveryLetterOfTheCodePage) {
  ASSERT_TRUE(registry_.WriteText("Software\\Ärger\\Œuvre Š", "Übung", "1"));
  EXPECT_TRUE(registry_.KeyExists("software\\ÄRGER\\œuvre š"));
  EXPECT_EQ(registry_.ReadText("SOFTWARE\\ärger\\ŒUVRE Š", "übung"), "1");
  ASSERT_TRUE(registry_.WriteText("software\\ärger\\œuvre š", "ÜBUNG", "2"));
  EXPECT_EQ(registry_.SubKeyNames("Software"), std::vector<std::string>{"Ärger"});
  EXPECT_EQ(registry_.ValueNames("Software\\Ärger\\Œuvre Š"), std::vector<std::string>{"Übung"});
  EXPECT_EQ(registry_.ReadText("Software\\Ärger\\Œuvre Š", "Übung"), "2");
  EXPECT_FALSE(registry_.KeyExists("Software\\Arger"));  // a different letter, not a case
}

TEST_F(RegistryTest, SubKeysEnumerateByNameValuesByFileOrder) {
  for (const char* name : {"beta", "Alpha", "gamma", "ALPHA2", "{B}", "{a}"}) {
    ASSERT_TRUE(registry_.CreateKey(std::string("Root\\") + name));
  }
  EXPECT_EQ(registry_.SubKeyNames("Root"),
            (std::vector<std::string>{"Alpha", "ALPHA2", "beta", "gamma", "{a}", "{B}"}));
  for (const char* name : {"z", "a", "m"}) ASSERT_TRUE(registry_.WriteText("Root", name, name));
  ASSERT_TRUE(registry_.WriteText("Root", "a", "changed"));
  EXPECT_EQ(registry_.ValueNames("Root"), (std::vector<std::string>{"z", "a", "m"}));
  EXPECT_TRUE(registry_.SubKeyNames("Missing").empty());
  EXPECT_FALSE(registry_.KeyExists("Missing"));
}

TEST_F(RegistryTest, DeletingKeysAndValues) {
  ASSERT_TRUE(registry_.WriteText("A\\B\\C", "v", "1"));
  ASSERT_TRUE(registry_.WriteText("A\\D", "v", "2"));
  EXPECT_TRUE(registry_.DeleteValue("A\\B\\C", "missing"));
  EXPECT_TRUE(registry_.DeleteValue("No\\Such", "v"));
  EXPECT_FALSE(registry_.KeyExists("No\\Such"));
  ASSERT_TRUE(registry_.DeleteKey("a\\b"));
  EXPECT_FALSE(registry_.KeyExists("A\\B\\C"));
  EXPECT_EQ(registry_.SubKeyNames("A"), std::vector<std::string>{"D"});
  EXPECT_TRUE(registry_.DeleteKey("A\\B"));
  EXPECT_FALSE(registry_.DeleteKey(""));
  EXPECT_FALSE(registry_.CreateKey("A\\\\Empty"));  // empty name inside the path
}

TEST_F(RegistryTest, LineBreaksNeverBreakTheHive) {
  const std::string multiLine = "first\r\nsecond\nthird\r";
  ASSERT_TRUE(registry_.WriteText("Keys", "Text", multiLine));
  EXPECT_FALSE(registry_.WriteText("Keys", "Bad\nName", "x"));
  EXPECT_FALSE(registry_.WriteText("Keys", "Bad\rName", "x"));
  EXPECT_FALSE(registry_.WriteText("Keys\\Bad\nKey", "x", "x"));
  EXPECT_FALSE(registry_.CreateKey("Keys\\Bad\rKey"));
  EXPECT_FALSE(registry_.WriteText("Keys", "Nul", std::string("a\0b", 3)));
  ASSERT_TRUE(registry_.WriteText("Keys", "After", "ok"));

  const Registry reader(registry_.Folder());
  EXPECT_EQ(reader.ReadText("Keys", "Text"), multiLine);
  EXPECT_EQ(reader.ValueNames("Keys"), (std::vector<std::string>{"Text", "After"}));
  EXPECT_EQ(reader.SubKeyNames("Keys"), std::vector<std::string>{});
  EXPECT_EQ(FolderEntries(registry_.Folder()),
            (std::vector<std::string>{"HKEY_CURRENT_USER.reg", "HKEY_CURRENT_USER.reg.lock"}));
}

TEST_F(RegistryTest, UnparsableHiveIsKeptAsideAndTheRegistryStartsEmpty) {
  const char* hives[] = {
      "",
      "REGEDIT4\n\n[HKEY_CURRENT_USER\\A]\n\"v\"=\"1\"\n",
      "Windows Registry Editor Version 5.00\n\n\"v\"=\"before any key\"\n",
      "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\A]\n",
      "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\A]\n\"v\"=\"open\n",
      "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\A]\n\"v\"=dword:123\n",
      "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\A]\n\"v\"=hex:0g\n",
      "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\A]\n\"v\"=hex:01,\\\n",
      "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\A]\n\"v\"=hex(2):41,00\n",
  };
  for (const char* hive : hives) {
    SCOPED_TRACE(hive);
    fs::remove_all(registry_.Folder());
    fs::create_directories(registry_.Folder());
    WriteFile(registry_.HiveFile(), hive);

    EXPECT_FALSE(registry_.KeyExists("A"));
    EXPECT_FALSE(fs::exists(registry_.HiveFile()));
    std::vector<fs::path> kept;
    for (const auto& entry : fs::directory_iterator(registry_.Folder())) {
      if (entry.path().filename().string().rfind("HKEY_CURRENT_USER.reg.corrupt-", 0) == 0) {
        kept.push_back(entry.path());
      }
    }
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(ReadFile(kept[0]), hive);

    ASSERT_TRUE(registry_.WriteText("A", "v", "fresh"));
    EXPECT_EQ(Registry(registry_.Folder()).ReadText("A", "v"), "fresh");
  }
}

TEST_F(RegistryTest, CorruptHiveFoundByAWriteIsKeptAsideToo) {
  fs::create_directories(registry_.Folder());
  WriteFile(registry_.HiveFile(), "garbage");
  ASSERT_TRUE(registry_.WriteText("A", "v", "1"));
  int kept = 0;
  for (const auto& entry : fs::directory_iterator(registry_.Folder())) {
    if (entry.path().filename().string().find(".corrupt-") != std::string::npos) {
      ++kept;
      EXPECT_EQ(ReadFile(entry.path()), "garbage");
    }
  }
  EXPECT_EQ(kept, 1);
}

// A corrupt hive that cannot be moved aside (here the kept-aside name would be
// longer than a path may be, while the hive and its temporary file fit) is
// never written over: writes fail until it can be kept.
TEST_F(RegistryTest, CorruptHiveThatCannotBeKeptAsideIsNeverOverwritten) {
  fs::path folder = dir_;
  while (folder.string().size() < 4060) {
    const std::size_t room = 4060 - folder.string().size() - 1;
    folder /= std::string(std::min<std::size_t>(room, 200), 'd');
  }
  ASSERT_EQ(folder.string().size(), 4060u);
  fs::create_directories(folder);
  Registry registry(folder);
  WriteFile(registry.HiveFile(), "garbage");

  EXPECT_FALSE(registry.KeyExists("A"));
  EXPECT_FALSE(registry.WriteText("A", "v", "fresh"));
  EXPECT_FALSE(registry.CreateKey("A"));
  EXPECT_EQ(ReadFile(registry.HiveFile()), "garbage");
  EXPECT_EQ(FolderEntries(folder),
            (std::vector<std::string>{"HKEY_CURRENT_USER.reg", "HKEY_CURRENT_USER.reg.lock"}));
}

// Key paths are at most 512 names deep. A hive holding one far deeper (a few
// hundred thousand levels in under a megabyte) is corrupt: it is kept aside
// instead of being built, saved and destroyed by recursion.
TEST_F(RegistryTest, KeyPathsDeeperThan512NamesAreRefused) {
  auto path = [](std::size_t depth) {
    std::string key = "k";
    for (std::size_t i = 1; i < depth; ++i) key += "\\k";
    return key;
  };
  ASSERT_TRUE(registry_.CreateKey(path(512)));
  EXPECT_TRUE(Registry(registry_.Folder()).KeyExists(path(512)));
  EXPECT_FALSE(registry_.CreateKey(path(513)));
  EXPECT_FALSE(registry_.WriteText(path(513), "v", "x"));
  EXPECT_FALSE(registry_.KeyExists(path(513)));

  std::string deep = "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER";
  for (int i = 0; i < 300000; ++i) deep += "\\a";
  deep += "]\n\"v\"=\"1\"\n";
  ASSERT_LT(deep.size(), 1u << 20);
  WriteFile(registry_.HiveFile(), deep);
  EXPECT_FALSE(registry_.KeyExists("a"));
  ASSERT_TRUE(registry_.WriteText("A", "v", "fresh"));
  EXPECT_EQ(registry_.ReadText("A", "v"), "fresh");
  int kept = 0;
  for (const auto& entry : fs::directory_iterator(registry_.Folder())) {
    if (entry.path().filename().string().find(".corrupt-") != std::string::npos) {
      ++kept;
      EXPECT_EQ(ReadFile(entry.path()), deep);
    }
  }
  EXPECT_EQ(kept, 1);
}

TEST_F(RegistryTest, TwoObjectsOnOneFolderSeeEachOthersWrites) {
  Registry other(registry_.Folder());
  ASSERT_TRUE(registry_.WriteText("K", "a", "1"));
  EXPECT_EQ(other.ReadText("K", "a"), "1");
  ASSERT_TRUE(other.WriteText("K", "b", "2"));
  ASSERT_TRUE(registry_.WriteText("K", "a", "3"));
  EXPECT_EQ(other.ReadText("K", "a"), "3");
  EXPECT_EQ(registry_.ReadText("K", "b"), "2");
  ASSERT_TRUE(other.DeleteKey("K"));
  EXPECT_FALSE(registry_.KeyExists("K"));
}

// Reads may reuse what they parsed before, but never past a change of the
// file: here one rewritten in place, at once, with the same length (same
// inode, same size, very likely the same time stamps).
TEST_F(RegistryTest, AHiveEditedInPlaceIsReadAnew) {
  ASSERT_TRUE(registry_.WriteDWord("K", "v", 1));
  ASSERT_EQ(registry_.ReadDWord("K", "v"), 1u);
  std::string text = ReadFile(registry_.HiveFile());
  const auto at = text.find("dword:00000001");
  ASSERT_NE(at, std::string::npos);
  text[at + 13] = '2';
  {
    std::fstream out(registry_.HiveFile(), std::ios::binary | std::ios::in | std::ios::out);
    out << text;
  }
  EXPECT_EQ(registry_.ReadDWord("K", "v"), 2u);
  EXPECT_EQ(Registry(registry_.Folder()).ReadDWord("K", "v"), 2u);
}

TEST_F(RegistryTest, ConcurrentWritersLoseNothing) {
  constexpr int kWriters = 3;
  constexpr int kValues = 20;
  std::vector<std::thread> threads;
  for (int w = 0; w < kWriters; ++w) {
    threads.emplace_back([&, w] {
      Registry mine(registry_.Folder());
      for (int i = 0; i < kValues; ++i) {
        EXPECT_TRUE(mine.WriteDWord("Shared\\W" + std::to_string(w), "v" + std::to_string(i),
                                    static_cast<uint32_t>(i)));
      }
    });
  }
  for (auto& t : threads) t.join();
  for (int w = 0; w < kWriters; ++w) {
    EXPECT_EQ(registry_.ValueNames("Shared\\W" + std::to_string(w)).size(),
              static_cast<std::size_t>(kValues));
  }
}

TEST_F(RegistryTest, AWriteReplacesTheHiveWholeAndLeavesNoTemporaryFile) {
  ASSERT_TRUE(registry_.WriteText("K", "v", "old"));
  const std::string before = ReadFile(registry_.HiveFile());
  // A reader that opened the hive before the write keeps seeing the complete
  // old file: the new one is written beside it and renamed over it.
  const int fd = ::open(registry_.HiveFile().c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  struct stat oldStat {};
  ASSERT_EQ(::fstat(fd, &oldStat), 0);

  ASSERT_TRUE(registry_.WriteText("K", "v", std::string(5000, 'n')));

  std::string seen(static_cast<std::size_t>(oldStat.st_size) + 10, '\0');
  const ssize_t n = ::pread(fd, seen.data(), seen.size(), 0);
  ::close(fd);
  ASSERT_GE(n, 0);
  seen.resize(static_cast<std::size_t>(n));
  EXPECT_EQ(seen, before);
  struct stat newStat {};
  ASSERT_EQ(::stat(registry_.HiveFile().c_str(), &newStat), 0);
  EXPECT_NE(newStat.st_ino, oldStat.st_ino);
  EXPECT_EQ(newStat.st_mode & 0777, 0600u);
  EXPECT_EQ(FolderEntries(registry_.Folder()),
            (std::vector<std::string>{"HKEY_CURRENT_USER.reg", "HKEY_CURRENT_USER.reg.lock"}));
}

// Programs record their paths at every start: a value written again as it
// stands leaves the file alone; any difference (also of the type) replaces it.
TEST_F(RegistryTest, AValueWrittenAgainUnchangedLeavesTheHiveAlone) {
  const auto inode = [&] {
    struct stat st {};
    return ::stat(registry_.HiveFile().c_str(), &st) == 0 ? st.st_ino : 0;
  };
  ASSERT_TRUE(registry_.WriteText("K", "v", "same"));
  const auto first = inode();
  ASSERT_TRUE(registry_.WriteText("k", "V", "same"));
  EXPECT_EQ(inode(), first);
  ASSERT_TRUE(registry_.WriteBinary("K", "v", {'s', 'a', 'm', 'e'}));
  EXPECT_NE(inode(), first);
  EXPECT_EQ(registry_.ReadBinary("K", "v"), (std::vector<uint8_t>{'s', 'a', 'm', 'e'}));
}

TEST_F(RegistryTest, ReadsCreateNothing) {
  EXPECT_FALSE(registry_.ReadText("A", "v"));
  EXPECT_TRUE(registry_.ValueNames("A").empty());
  EXPECT_FALSE(fs::exists(registry_.Folder()));
}

TEST(RegistryDefaultFolder, FollowsTheEnvironment) {
  const char* saved = std::getenv("QVN_REGISTRY");
  const std::string savedValue = saved ? saved : "";
  const char* savedXdg = std::getenv("XDG_CONFIG_HOME");
  const std::string savedXdgValue = savedXdg ? savedXdg : "";

  ::setenv("QVN_REGISTRY", "/somewhere/registry", 1);
  EXPECT_EQ(Registry::DefaultFolder(), fs::path("/somewhere/registry"));
  ::unsetenv("QVN_REGISTRY");
  ::setenv("XDG_CONFIG_HOME", "/cfg", 1);
  EXPECT_EQ(Registry::DefaultFolder(), fs::path("/cfg/KALVORN/registry"));

  if (saved) ::setenv("QVN_REGISTRY", savedValue.c_str(), 1);
  if (savedXdg) {
    ::setenv("XDG_CONFIG_HOME", savedXdgValue.c_str(), 1);
  } else {
    ::unsetenv("XDG_CONFIG_HOME");
  }
}

}  // namespace
}  // namespace qvn::platform
