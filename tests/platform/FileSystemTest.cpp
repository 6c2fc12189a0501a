/*
 * Checks the path functions on plain strings and the file functions on real files, in a temporary
 * folder that each such test makes for itself. Expected paths are built with PathDelimiter(), so
 * the same checks hold with either separator. Several of the writing tests end by listing the
 * folder, so a leftover or half-written file fails them too.
 */
#include <gtest/gtest.h>

#include "platform/FileSystem.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace Platform;

TEST(FileSystem, JoinPutsOneSeparatorAndRefusesControlCharacters) {
  const std::string sep(1, PathDelimiter());
  EXPECT_EQ(JoinPath("dir", "name"), "dir" + sep + "name");
  EXPECT_EQ(JoinPath("dir" + sep, "name"), "dir" + sep + "name");
  // The explicit length keeps the null byte and the "b" after it; the literal alone would end at
  // "a" and be accepted.
  EXPECT_THROW(JoinPath("dir", std::string("a\0b", 3)), EFileError);
  EXPECT_THROW(JoinPath("dir", "a\x1F"), EFileError);
  EXPECT_THROW(JoinPath("d\nir", "a"), EFileError);
}

TEST(FileSystem, RootedPaths) {
  // Both kinds of separator and drive letters count as rooted on every platform, even where they
  // are not native.
  for (const char* rooted : {"/x", "\\x", "\\\\server\\share", "C:", "c:x", "Z:\\"}) EXPECT_TRUE(IsRootedPath(rooted));
  // "a:b" stands in this list but is expected to be rooted, since one letter and a colon read as a
  // drive. "1:x" is not, because a digit names no drive.
  for (const char* relative : {"", "x", "x/y", "1:x", "..", "a:b"})
    EXPECT_EQ(IsRootedPath(relative), std::string(relative) == "a:b") << relative;
}

TEST(FileSystem, InsideFolderIsDecidedOnNormalisedPaths) {
  TestSupport::TTempFolder temp;
  const std::string base = temp.Join("Pictures");
  const std::string sep(1, PathDelimiter());
  EXPECT_TRUE(IsPathInsideFolder(base + sep + "a", base));
  // ".." is resolved before the comparison: Pictures/a/../b becomes Pictures/b and is inside,
  // while Pictures/a/../.. below becomes the parent and is not. The folder does not count as
  // inside itself.
  EXPECT_TRUE(IsPathInsideFolder(base + sep + "a" + sep + ".." + sep + "b", base));
  EXPECT_FALSE(IsPathInsideFolder(base, base));
  EXPECT_FALSE(IsPathInsideFolder(base + sep + ".", base));
  EXPECT_FALSE(IsPathInsideFolder(base + sep + "a" + sep + ".." + sep + "..", base));
  EXPECT_FALSE(IsPathInsideFolder(base + "2" + sep + "a", base));  // a sibling that shares the prefix
  EXPECT_FALSE(IsPathInsideFolder(temp.Path(), base));
}

TEST(FileSystem, ExtractsNameAndFolder) {
  const std::string sep(1, PathDelimiter());
  EXPECT_EQ(ExtractFileName("a" + sep + "b" + sep + "c.png"), "c.png");
  EXPECT_EQ(ExtractFileDir("a" + sep + "b" + sep + "c.png"), "a" + sep + "b");
  EXPECT_EQ(ExtractFileName("c.png"), "c.png");
  EXPECT_EQ(ExtractFileDir("c.png"), "");
}

TEST(FileSystem, WriteReplacesAndLeavesNoTemporaryFile) {
  TestSupport::TTempFolder temp;
  const std::string path = JoinPath(temp.Path(), "f.bin");
  WriteFileReplacing(path, "old", 3);
  WriteFileReplacing(path, "new!", 4);
  EXPECT_EQ(TestSupport::ReadText(path), "new!");
  EXPECT_EQ(ReadWholeFile(path), (std::vector<uint8_t>{'n', 'e', 'w', '!'}));
  EXPECT_EQ(TestSupport::ListTree(temp.Path()), std::vector<std::string>{"f.bin"});
}

TEST(FileSystem, WriteNewFileNeverReplacesAnything) {
  TestSupport::TTempFolder temp;
  const std::string path = JoinPath(temp.Path(), "f.bin");
  EXPECT_TRUE(WriteNewFile(path, "old", 3));
  EXPECT_FALSE(WriteNewFile(path, "new!", 4));
  EXPECT_EQ(TestSupport::ReadText(path), "old");
  // A folder that holds the name counts as taken as well: the answer is false and the folder
  // stays. A missing parent folder is a real failure and raises.
  const std::string folder = JoinPath(temp.Path(), "taken.png");
  ASSERT_TRUE(CreateDirectories(folder));
  EXPECT_FALSE(WriteNewFile(folder, "x", 1));
  EXPECT_TRUE(DirectoryExists(folder));
  EXPECT_THROW(WriteNewFile(JoinPath(temp.Path(), JoinPath("missing", "f.bin")), "x", 1), EFileError);
  // The empty folder made above is not in the expected list, which names files only.
  EXPECT_EQ(TestSupport::ListTree(temp.Path()), std::vector<std::string>{"f.bin"});
}

TEST(FileSystem, FailedWritesRaiseThePlatformMessage) {
  TestSupport::TTempFolder temp;
  EXPECT_THROW(WriteFileReplacing(JoinPath(temp.Path(), JoinPath("missing", "f.bin")), "x", 1), EFileError);
  EXPECT_THROW(ReadWholeFile(JoinPath(temp.Path(), "missing.bin")), EFileError);
  EXPECT_THROW(DeleteFileAt(JoinPath(temp.Path(), "missing.bin")), EFileError);
  // Caught by hand rather than with EXPECT_THROW, so that the message can be looked at. 300
  // characters are over the 255 that common file systems allow in a name.
  try {
    WriteFileReplacing(JoinPath(temp.Path(), std::string(300, 'n')), "x", 1);
    FAIL() << "a 300-character name was accepted";
  } catch (const EFileError& e) {
    EXPECT_STRNE(e.what(), "");
  }
  EXPECT_TRUE(TestSupport::ListTree(temp.Path()).empty());
}

TEST(FileSystem, ListsRegularFilesWithSizeAndTime) {
  TestSupport::TTempFolder temp;
  WriteFileReplacing(JoinPath(temp.Path(), "a.jpg"), "12345", 5);
  // Folders beside the file, to show that the listing leaves them out: one entry is expected, not
  // two.
  ASSERT_TRUE(CreateDirectories(JoinPath(temp.Path(), JoinPath("sub", "deeper"))));
  const auto files = ListFiles(temp.Path());
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].Name, "a.jpg");
  EXPECT_TRUE(files[0].HasInfo);
  EXPECT_EQ(files[0].Size, 5u);
  // Only a lower bound, enough to catch a time left at zero or counted from a wrong start that
  // gives small numbers.
  EXPECT_GT(files[0].LastWriteUnixSeconds, 1600000000);
  EXPECT_TRUE(FileExists(JoinPath(temp.Path(), "a.jpg")));
  EXPECT_FALSE(FileExists(JoinPath(temp.Path(), "sub")));
  EXPECT_TRUE(DirectoryExists(JoinPath(temp.Path(), "sub")));
}

}  // namespace
