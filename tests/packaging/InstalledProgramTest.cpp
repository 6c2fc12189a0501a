// The installed pellokin.exe, run where the installer put it, with the stand-in
// WebView2 runtime registered only now (the installation needed none): its page saves
// an alarm photo through the bridge, the photo lands in the photo folder named (the
// program's own "alarm_photos" where it may write there, else the user's), and the
// program closes with status 0.
//   pellokin_installed_program_tests <installed pellokin.exe> <photo folder> [gtest arguments]
// (both as Windows paths)
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

#include "tests/e2e/windows/ProgramRun.h"
#include "tests/e2e/windows/StandInRegistration.h"
#include "tests/support/TestSupport.h"

namespace {

std::string gProgram;
std::string gPhotoFolder;

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// A string member of a compact reply whose value holds no escaped quote.
std::string StringMember(const std::string& reply, const std::string& name) {
  const std::string head = "\"" + name + "\":\"";
  const size_t start = reply.find(head);
  if (start == std::string::npos) return {};
  const size_t from = start + head.size();
  return reply.substr(from, reply.find('"', from) - from);
}

TEST(InstalledProgram, SavesAnAlarmPhotoIntoItsPhotoFolderThroughTheBridgeAndClosesWithStatusZero) {
  ASSERT_TRUE(TestSupport::RegisterStandInRuntime(HKEY_CURRENT_USER));
  TestSupport::TProgramRun run;
  ASSERT_TRUE(run.StartInPlace(gProgram, "alarm-photo.page")) << gProgram;
  ASSERT_TRUE(run.WaitFor([&] { return run.Recorded("script-done") || !run.Running(); })) << run.RecordDump();
  ASSERT_TRUE(run.Running()) << run.RecordDump() << run.ErrorOutput();

  const std::string reply = run.ReplyTo("save");
  ASSERT_NE(reply.find("\"ok\":true,\"success\":true"), std::string::npos) << reply << "\n" << run.RecordDump();
  const std::string fileName = StringMember(reply, "fileName");
  EXPECT_EQ(fileName.rfind("A1_D7_", 0), 0u) << reply;
  // In the folder named, whatever the current folder (the run's own).
  const std::string photo = gPhotoFolder + "\\" + fileName;
  EXPECT_NE(Lower(reply).find(Lower("\"filePath\":\"" + TestSupport::JsonEscaped(photo) + "\"")), std::string::npos)
      << reply << "\nexpected " << photo;
  EXPECT_EQ(TestSupport::ReadText(photo), std::string("\x89PNG\r\n\x1a\n", 8)) << photo;

  EXPECT_EQ(run.Close(), 0) << run.RecordDump();
  EXPECT_TRUE(run.Recorded("controller-close handlers-left=0")) << run.RecordDump();
  EXPECT_EQ(run.ErrorOutput().find("Unhandled"), std::string::npos) << run.ErrorOutput();
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (argc != 3) {
    std::fputs("usage: pellokin_installed_program_tests <installed pellokin.exe> <photo folder> [gtest arguments]\n",
               stderr);
    return 2;
  }
  gProgram = argv[1];
  gPhotoFolder = argv[2];
  return RUN_ALL_TESTS();
}
