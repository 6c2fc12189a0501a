// A write that fails part-way (the file-size limit stands in for a full disk).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include "platform/FileSystem.h"
#include "tests/support/TestSupport.h"

namespace {

// Caps the size of files this process can write while the object lives, then puts back the earlier
// limit and signal handler. The test writes a small file, tries to replace it under the cap, and
// looks at the folder after the cap is gone.
class TFileSizeLimit {
 public:
  explicit TFileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &FSaved);
    FSavedHandler = signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit drops; keeping the hard one lets the destructor raise it again without
    // privileges.
    rlimit limit{bytes, FSaved.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~TFileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &FSaved);
    signal(SIGXFSZ, FSavedHandler);
  }

 private:
  rlimit FSaved{};
  sighandler_t FSavedHandler{};
};

TEST(WriteFailure, LeavesTheOldFileIntactAndNoPartialFile) {
  TestSupport::TTempFolder temp;
  const std::string path = Platform::JoinPath(temp.Path(), "shot.png");
  Platform::WriteFileReplacing(path, "old", 3);
  const std::string big(64 * 1024, 'x');
  {
    // 65536 bytes against a limit of 4096, so the data cannot fit.
    TFileSizeLimit limit(4096);
    EXPECT_THROW(Platform::WriteFileReplacing(path, big.data(), big.size()), Platform::EFileError);
  }
  EXPECT_EQ(TestSupport::ReadText(path), "old");
  EXPECT_EQ(TestSupport::ListTree(temp.Path()), std::vector<std::string>{"shot.png"});
}

}  // namespace
