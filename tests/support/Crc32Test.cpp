#include "support/Crc32.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "support/ScratchFolder.h"

namespace qvn {
namespace {

namespace fs = std::filesystem;

class Crc32Test : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(dir_.empty()); }

  fs::path Write(const std::string& name, const std::string& bytes) {
    const fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  test::ScratchFolder scratch_;
  fs::path dir_ = scratch_.path();
};

std::string RandomBytes(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string bytes(n, '\0');
  for (char& c : bytes) c = static_cast<char>(rng());
  return bytes;
}

uint32_t ZlibCrc(std::string_view bytes) {
  return static_cast<uint32_t>(
      crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

struct Vector {
  const char* bytes;
  uint32_t value;
  const char* text;
};

class Crc32VectorTest : public Crc32Test, public ::testing::WithParamInterface<Vector> {};

TEST_P(Crc32VectorTest, BytesAndFileGiveTheStandardValue) {
  const Vector& v = GetParam();
  EXPECT_EQ(CrcOfBytes(v.bytes), v.value);
  const fs::path file = Write("f.bin", v.bytes);
  const FileCrcResult result = FileCrc(file);
  EXPECT_EQ(result.status, FileCrcStatus::Ok);
  EXPECT_EQ(result.value, v.value);
  EXPECT_EQ(FileCrcText(file), v.text);
}

INSTANTIATE_TEST_SUITE_P(Standard, Crc32VectorTest,
                         ::testing::Values(Vector{"123456789", 0xCBF43926u, "CBF43926"},
                                           Vector{"abc", 0x352441C2u, "352441C2"},
                                           Vector{"", 0u, "00000000"},
                                           Vector{"a", 0xE8B7BE43u, "E8B7BE43"}));

// Every length and alignment around the switches between the table method and
// the two folding widths (256 and 1024 bytes), and updates split at odd
// places, against zlib.
TEST(Crc32, MatchesZlibForAllLengthsAlignmentsAndSplits) {
  const std::string data = RandomBytes(4096 + 64, 1);
  const auto nearSwitch = [](std::size_t len) {
    return len < 300 || (len >= 1000 && len <= 1350);
  };
  for (std::size_t offset = 0; offset < 8; ++offset) {
    for (std::size_t len = 0; len <= 3000; len += (nearSwitch(len) ? 1 : 7)) {
      const std::string_view part(data.data() + offset, len);
      ASSERT_EQ(CrcOfBytes(part), ZlibCrc(part)) << "offset " << offset << " length " << len;
    }
  }
  const std::string_view all(data.data(), 4096);
  for (std::size_t split : {1u, 15u, 63u, 255u, 256u, 1000u, 4095u}) {
    uint32_t r = kCrcInitialRegister;
    CrcUpdate(all.data(), split, r);
    CrcUpdate(all.data() + split, all.size() - split, r);
    EXPECT_EQ(~r, ZlibCrc(all)) << "split at " << split;
  }
}

TEST(Crc32, TextIsEightUpperCaseDigits) {
  EXPECT_EQ(CrcText(0), "00000000");
  EXPECT_EQ(CrcText(0xABCDEFu), "00ABCDEF");
  EXPECT_EQ(CrcText(0xFFFFFFFFu), "FFFFFFFF");
}

TEST_F(Crc32Test, LargeFileAcrossBlockBoundariesMatchesZlib) {
  const std::string bytes = RandomBytes(3 * 256 * 1024 + 12345, 2);
  const FileCrcResult result = FileCrc(Write("big.bin", bytes));
  EXPECT_EQ(result.status, FileCrcStatus::Ok);
  EXPECT_EQ(result.value, ZlibCrc(bytes));
}

// One reader through files of every kind in a row: each result is that of
// FileCrc, whatever came before (a larger file, a failure). A file listed as
// regular but swapped for a pipe before it is read is still refused.
TEST_F(Crc32Test, ReaderGivesFileCrcForFileAfterFile) {
  const fs::path big = Write("big.dll", RandomBytes(600 * 1024 + 7, 3));
  const fs::path small = Write("small.exe", "123456789");
  const fs::path empty = Write("empty.exe", "");
  const fs::path swapped = Write("swapped.dll", "data");
  fs::remove(swapped);
  ASSERT_EQ(::mkfifo(swapped.c_str(), 0644), 0);
  const std::vector<fs::path> paths = {big, dir_ / "absent.dll", small, dir_, empty, swapped, big};
  FileCrcReader reader;
  for (const fs::path& path : paths) {
    const FileCrcResult expected = FileCrc(path);
    for (const FileCrcResult got : {reader.Of(path), reader.OfListedRegularFile(path.string())}) {
      EXPECT_EQ(got.status, expected.status) << path;
      EXPECT_EQ(got.value, expected.value) << path;
    }
  }
  EXPECT_EQ(reader.OfListedRegularFile(small.string()).value, 0xCBF43926u);
  EXPECT_EQ(reader.OfListedRegularFile(swapped.string()).status, FileCrcStatus::CannotOpen);
}

TEST_F(Crc32Test, MissingFileGivesZeroWithoutError) {
  Write("plain", "x");
  for (const fs::path& path : {dir_ / "absent.exe", dir_ / "no" / "such" / "file", dir_ / "plain" / "x"}) {
    EXPECT_EQ(FileCrc(path).status, FileCrcStatus::Missing) << path;
    EXPECT_EQ(FileCrcValue(path), 0u);
    EXPECT_EQ(FileCrcText(path), "00000000");
  }
}

TEST_F(Crc32Test, FileHeldOpenForWritingIsChecksummed) {
  const fs::path path = dir_ / "busy.dll";
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, "123456789", 9), 9);
  EXPECT_EQ(FileCrcText(path), "CBF43926");
  ::close(fd);
}

// Something that exists but cannot be opened is told apart from a missing file
// and raised by FileCrcValue, so that the installer can report it.
TEST_F(Crc32Test, ExistingButUnopenableIsAnError) {
  const fs::path fifo = dir_ / "pipe.exe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  std::vector<fs::path> paths = {dir_, fifo};
  if (::geteuid() != 0) {
    const fs::path locked = Write("locked.dll", "data");
    fs::permissions(locked, fs::perms::none);
    paths.push_back(locked);
  }
  for (const fs::path& path : paths) {
    EXPECT_EQ(FileCrc(path).status, FileCrcStatus::CannotOpen) << path;
    EXPECT_THROW((void)FileCrcValue(path), ECrcOpenError) << path;
    EXPECT_THROW((void)FileCrcText(path), ECrcOpenError) << path;
  }
}

// /proc/self/mem opens like a regular file but reading its first page fails.
TEST(Crc32, ReadErrorGivesTheChecksumOfNoData) {
  const FileCrcResult result = FileCrc("/proc/self/mem");
  if (result.status == FileCrcStatus::CannotOpen) GTEST_SKIP() << "/proc/self/mem not readable here";
  EXPECT_EQ(result.status, FileCrcStatus::ReadError);
  EXPECT_EQ(result.value, 0u);
  EXPECT_EQ(FileCrcValue("/proc/self/mem"), 0u);
}

TEST_F(Crc32Test, QvnpkgCrcPrintsOneChecksumPerFile) {
  const fs::path tool = fs::path(QVN_BIN_DIR) / "qvnpkg";
  if (!fs::exists(tool)) GTEST_SKIP() << "qvnpkg is not built";
  const fs::path a = Write("a.exe", "123456789");
  const fs::path b = Write("b.dll", "");
  std::string out;
  EXPECT_EQ(test::RunCommand(tool.string() + " crc '" + a.string() + "' '" + b.string() + "' 2>&1", out), 0);
  EXPECT_EQ(out, "CBF43926\n00000000\n");
  EXPECT_EQ(test::RunCommand(tool.string() + " crc '" + a.string() + "' '" + dir_.string() + "' 2>&1", out), 2);
  EXPECT_EQ(out.find("CBF43926"), 0u);
  EXPECT_NE(out.find("qvnpkg: "), std::string::npos);
}

}  // namespace
}  // namespace qvn
