/*
 * Exercises the environment check, the helpers that wipe secrets and the reader of the TracerPid
 * field. TForceUnsafeEnvironment makes IsEnvironmentSafe fail for as long as it lives, which lets
 * the other authentication tests reach their refusal paths without a debugger. The wipe tests look
 * at size and capacity, and the parser is fed plain text, so neither depends on the state of the
 * process.
 */
#include <gtest/gtest.h>

#include "auth/UAntiDebug.h"
#include "platform/DebuggerCheck.h"

namespace {

TEST(AntiDebug, TheTestsRunUnwatchedSoTheCheckPasses) {
  EXPECT_FALSE(Platform::IsDebuggerAttached());
  EXPECT_TRUE(IsEnvironmentSafe());
}

TEST(AntiDebug, ForcingTheCheckToFailLastsForTheScopeAndNests) {
  {
    TForceUnsafeEnvironment outer;
    EXPECT_FALSE(IsEnvironmentSafe());
    {
      TForceUnsafeEnvironment inner;
      EXPECT_FALSE(IsEnvironmentSafe());
    }
    // The inner scope has ended but the outer one still holds, so the end of one scope must not
    // simply switch the check back on.
    EXPECT_FALSE(IsEnvironmentSafe());
  }
  EXPECT_TRUE(IsEnvironmentSafe());
}

TEST(AntiDebug, WipingLeavesValuesEmptyWithTheirStorageReleased) {
  std::string longText(300, 'k');
  std::string shortText = "key";
  std::string empty;
  for (std::string* text : {&longText, &shortText, &empty}) {
    WipeString(*text);
    EXPECT_TRUE(text->empty());
    // An empty std::string may report the capacity of its built-in buffer, so the bound is that of
    // a fresh string; a vector goes down to 0.
    EXPECT_LE(text->capacity(), std::string().capacity());
  }
  std::vector<uint8_t> bytes(64, 0xAB);
  std::vector<uint8_t> none;
  for (std::vector<uint8_t>* array : {&bytes, &none}) {
    WipeBytes(*array);
    EXPECT_TRUE(array->empty());
    EXPECT_EQ(array->capacity(), 0u);
  }
}

TEST(AntiDebug, WipingOneCopyLeavesTheOtherIntact) {
  std::string original = "a secret that is longer than the small-string buffer";
  std::string copy = original;
  WipeString(copy);
  EXPECT_EQ(original, "a secret that is longer than the small-string buffer");
}

TEST(AntiDebug, WipeGuardWipesOnTheWayOutOfAFailure) {
  std::string text = "secret";
  std::vector<uint8_t> bytes{1, 2, 3};
  try {
    // The guard holds addresses, so both values are declared outside the try block and outlive it.
    const TWipeGuard wipe({&text}, {&bytes});
    throw std::runtime_error("failure");
  } catch (const std::runtime_error&) {
  }
  EXPECT_TRUE(text.empty());
  EXPECT_TRUE(bytes.empty());
}

struct TTracerCase {
  const char* Status;
  // Zero and nullopt differ: 0 is a field that was read, nullopt a field that is absent or not a
  // plain number in range.
  std::optional<long> Expected;
};

TEST(DebuggerCheck, TracerPidIsReadFromTheStatusText) {
  const TTracerCase cases[] = {
      {"Name:\tx\nState:\tR\nTracerPid:\t0\nUid:\t0\n", 0},
      {"Name:\tx\nTracerPid:\t4711\n", 4711},
      {"TracerPid: 12", 12},
      {"Name:\tTracerPid:\t5\n", std::nullopt},  // only a field at the start of a line counts
      {"Name:\tx\n", std::nullopt},
      {"TracerPid:\t\n", std::nullopt},
      {"TracerPid:\t12x\n", std::nullopt},
      {"TracerPid:\t99999999999999999999\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(Platform::ParseTracerPid(c.Status), c.Expected) << c.Status;
}

}  // namespace
