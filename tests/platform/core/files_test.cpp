// Reading and writing whole files: what is refused, what is an error, and that nothing waits.
#include "platform/core/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/tempDir.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

// Gives each test its own directory. Cleanup sits in TearDown because gtest runs that even when an
// ASSERT has ended the test body early.
class Files : public testing::Test {
 protected:
  void SetUp() override { dir_ = test::makeTempDir("files"); }
  void TearDown() override { fs::remove_all(dir_); }
  // Returns the path so that a file can be made inside an expression or a table row. The temporary
  // stream closes at the end of its statement, so the bytes are written out before the path is
  // used.
  fs::path write(const std::string& name, const std::string& bytes) {
    fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }
  fs::path dir_;
};

}  // namespace

TEST_F(Files, ReadsRegularFilesWholeUpToTheLimit) {
  std::string bytes(200000, 'a');
  // A zero byte at the front would cut the result to nothing if it were handled as a C string.
  bytes[0] = '\0';
  bytes[199999] = '\xff';
  EXPECT_EQ(readWholeFile(write("big.bin", bytes)), bytes);
  EXPECT_EQ(readWholeFile(write("empty.txt", "")), "");
  // The limit is inclusive: five bytes pass a limit of 5, while the six-byte file in the next test
  // is refused.
  EXPECT_EQ(readWholeFile(write("limit.txt", "12345"), nullptr, 5), "12345");
}

TEST_F(Files, RefusesWhatIsNotAPlainFileAndReportsFailedReads) {
  ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  struct Case {
    const char* name;
    fs::path path;
    std::size_t limit;
    const char* says;
  };
  const Case cases[] = {
      {"missing", dir_ / "absent.txt", defaultReadLimit, "No such file or directory"},
      {"directory", dir_, defaultReadLimit, "it is a directory, not a regular file"},
      // With no writer, opening a FIFO for reading would wait for ever.
      {"fifo", dir_ / "fifo", defaultReadLimit, "it is a FIFO, not a regular file"},
      {"device", "/dev/zero", defaultReadLimit, "it is a device, not a regular file"},
      {"over the limit", write("six.txt", "123456"), 5, "larger than the limit of 5 bytes"},
      {"over a limit in MB", write("mb.txt", std::string((1 << 20) + 1, 'x')), 1 << 20, "limit of 1 MB"},
      // A regular file that fails part way: its size says 0 and reading gives an I/O error.
      {"failing read", "/proc/self/mem", defaultReadLimit, "Input/output error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_FALSE(readWholeFile(c.path, &error, c.limit));
    // Searching backwards from position 0 can match only at the start, so this is a prefix check.
    EXPECT_EQ(error.rfind("cannot read " + c.path.string() + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

TEST_F(Files, WritesAreCheckedToTheEnd) {
  std::string error;
  fs::path p = dir_ / "out.bin";
  ASSERT_TRUE(writeWholeFile(p, std::string(100000, 'q'), &error)) << error;
  // Shorter than the first write on purpose: without truncation the old q bytes would still follow
  // "short".
  ASSERT_TRUE(writeWholeFile(p, "short", &error)) << error;
  EXPECT_EQ(readWholeFile(p), "short");
  // /dev/full opens normally and fails on writing. One byte can wait in a buffer until the flush
  // or close, so the failure shows only if those are checked too.
  EXPECT_FALSE(writeWholeFile("/dev/full", "x", &error));
  EXPECT_NE(error.find("cannot write /dev/full: No space left on device"), std::string::npos) << error;
  EXPECT_FALSE(writeWholeFile(dir_ / "no" / "folder.bin", "x", &error));
  EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
}

TEST(Printable, KeepsPrintableTextAndCutsTheRest) {
  struct Case {
    std::string in;
    std::size_t max;
    std::string out;
  };
  // The second row passes its length, 11, because the text holds a zero byte. Replacement goes
  // byte by byte, so the two-byte \xc3\xa9 becomes two question marks. The dots come on top of the
  // maximum: 10 kept characters give 13.
  const Case cases[] = {
      {"plain words 1.5", 40, "plain words 1.5"},
      {std::string("a\0b\x1b[31m\xc3\xa9\n", 11), 40, "a?b?[31m???"},
      {std::string(50, 'x'), 10, "xxxxxxxxxx..."},
      {"", 5, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(printable(c.in, c.max), c.out);
}
