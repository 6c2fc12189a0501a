// Which installed runtime the loader takes: per channel (stable, beta, dev, canary) the
// per-user install before the per-machine one, passing over a candidate whose DLL is
// missing or whose version is too old, and paying no heed to the runtime's own
// environment variables. Each candidate is a copy of the stand-in runtime, which
// records its own path when the loader starts it.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/webview/WVLoader.h"
#include "platform/windows/Utf16.h"
#include "platform/windows/webview/WebView2Runtime.h"
#include "tests/platform/windows/ThreadMessagePump.h"
#include "tests/support/TestSupport.h"

namespace {

using TestSupport::PumpThreadUntil;

enum class TRoot { HKCU, HKLM };
// The enumerators index Platform::kRuntimeChannels in Install, so their order has to match that
// table. The enum is unscoped so that it converts to the index by itself.
enum TChannel { Stable, Beta, Dev, Canary };

// One registry value naming a copy of the stand-in: <name>\<version> below the test's
// folder, with or without its DLL.
struct TCandidate {
  TRoot Root;
  TChannel Channel;
  // Not owned: the string has to outlive the candidate, which matters where the table test below
  // swaps in names built at run time.
  const char* Name;
  const char* Version = "120.0.2210.91";
  bool DllPresent = true;
};

HKEY RootKey(TRoot root) { return root == TRoot::HKCU ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE; }

// Removes only the folder value and leaves the keys in place. A key that cannot be opened is
// skipped, so this also works before anything has been installed.
void ClearRegistry() {
  for (TRoot root : {TRoot::HKCU, TRoot::HKLM})
    for (const Platform::TRuntimeChannel& channel : Platform::kRuntimeChannels) {
      HKEY key = nullptr;
      // The same 32-bit registry view that Install writes to; with another view the values of one
      // case would survive into the next.
      if (RegOpenKeyExW(RootKey(root), channel.ClientStateKey, 0, KEY_SET_VALUE | KEY_WOW64_32KEY, &key) ==
          ERROR_SUCCESS) {
        RegDeleteValueW(key, Platform::kRuntimeFolderValue);
        RegCloseKey(key);
      }
    }
}

// Gives each test its own folder and record file, and ties candidates on disk to registry values:
// Install creates both halves, and StartedDll reads back which copy the loader started.
class WebView2RuntimeSearch : public ::testing::Test {
 protected:
  // FRecordPath is built from FData, so FData has to stay declared before it. The variable is set
  // here so that it is in place before a test starts a loader.
  WebView2RuntimeSearch() : FRecordPath(FData.Join("record.txt")) {
    SetEnvironmentVariableW(L"PELLOKIN_STANDIN_RECORD", Platform::Utf8ToWide(FRecordPath).c_str());
  }
  // Runs after a failed assertion too, and before FData is destroyed, so no registry value
  // outlasts the folder it names.
  ~WebView2RuntimeSearch() override {
    ClearRegistry();
    SetEnvironmentVariableW(L"PELLOKIN_STANDIN_RECORD", nullptr);
  }

  std::string Folder(const TCandidate& candidate) const {
    return FData.Join(std::string(candidate.Name) + "\\" + candidate.Version);
  }
  std::string Dll(const TCandidate& candidate) const {
    return Folder(candidate) + "\\EBWebView\\x64\\EmbeddedBrowserWebView.dll";
  }

  // Puts the files in place first and the registry value last. A failed ASSERT leaves only this
  // function: the failure is recorded, but the calling test goes on.
  void Install(const TCandidate& candidate) {
    const std::string folder = Folder(candidate);
    std::string path = FData.Path();
    // CreateDirectoryW makes one level at a time, hence the walk down the path. Its result is
    // ignored, and a real failure shows up in the copy below.
    for (const std::string& part :
         {std::string(candidate.Name), std::string(candidate.Version), std::string("EBWebView"), std::string("x64")}) {
      path += "\\" + part;
      CreateDirectoryW(Platform::Utf8ToWide(path).c_str(), nullptr);
    }
    // Without the DLL the folders down to x64 still exist, so the candidate lacks nothing but the
    // file.
    if (candidate.DllPresent) {
      ASSERT_TRUE(
          CopyFileW(Platform::Utf8ToWide(FStandInDll).c_str(), Platform::Utf8ToWide(Dll(candidate)).c_str(), FALSE));
    }
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(RootKey(candidate.Root), Platform::kRuntimeChannels[candidate.Channel].ClientStateKey, 0,
                              nullptr, 0, KEY_SET_VALUE | KEY_WOW64_32KEY, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const std::wstring value = Platform::Utf8ToWide(folder);
    // The size is in bytes and includes the terminating null: a path of 10 characters is written
    // as 22 bytes.
    ASSERT_EQ(RegSetValueExW(key, Platform::kRuntimeFolderValue, 0, REG_SZ,
                             reinterpret_cast<const BYTE*>(value.c_str()),
                             static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }

  // The DLL that the stand-in says was started since `lines` lines of the record.
  std::string StartedDll(size_t& lines) const {
    const std::string text = TestSupport::ReadText(FRecordPath);
    std::string started;
    size_t start = 0, index = 0;
    while (start < text.size()) {
      const size_t end = text.find('\n', start);
      const std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
      const size_t dll = line.find(" dll=");
      // The index comes first in the condition so that every line is counted, matching or not.
      // Among the new matching lines the last one wins.
      if (index++ >= lines && line.find("environment-requested") != std::string::npos && dll != std::string::npos)
        started = line.substr(dll + 5, line.find(" folder=") - dll - 5);
      // A last line without a newline is still counted, while a newline at the end adds no empty
      // line.
      if (end == std::string::npos) break;
      start = end + 1;
    }
    // Hands the total back, so that the next call with the same variable looks only at lines added
    // since.
    lines = index;
    return started;
  }

  TestSupport::TTempFolder FData;
  TestSupport::TDebugCapture FCapture;
  std::string FRecordPath;
  const std::string FStandInDll =
      std::string(PELLOKIN_STANDIN_RUNTIME_FOLDER) + "\\EBWebView\\x64\\EmbeddedBrowserWebView.dll";
};

// Each case starts from a cleared registry, installs its candidates and runs a new loader. It then
// checks the number of candidates passed over in the trace and the DLL named in the record, or the
// error message if none is usable.
TEST_F(WebView2RuntimeSearch, TakesTheFirstUsableCandidatePerChannelPerUserFirst) {
  struct TCase {
    const char* Name;
    std::vector<TCandidate> Installed;
    const char* Expected;  // the candidate whose DLL is started; nullptr: none
    size_t PassedOver;     // trace lines of candidates passed over
    // A null value stands for the path of a runtime folder that the loop creates for the variable.
    std::vector<std::pair<const wchar_t*, const wchar_t*>> Environment = {};
  };
  // One below 112.0.1722.45, the oldest version accepted, so the two cases together pin the
  // boundary.
  const char* const kOld = "112.0.1722.44";
  // Two versions would go wrong if compared as text: "10000" sorts before "1722", which would
  // reject 112.0.10000.0, and "85" sorts after "112", which would accept 85.0.564.68.
  const TCase cases[] = {
      {"stable per user", {{TRoot::HKCU, Stable, "a"}}, "a", 0},
      {"stable per machine", {{TRoot::HKLM, Stable, "a"}}, "a", 0},
      {"per user before per machine", {{TRoot::HKLM, Stable, "machine"}, {TRoot::HKCU, Stable, "user"}}, "user", 0},
      {"stable per machine before beta per user",
       {{TRoot::HKCU, Beta, "beta"}, {TRoot::HKLM, Stable, "stable"}}, "stable", 0},
      {"beta without stable", {{TRoot::HKLM, Beta, "beta"}}, "beta", 0},
      {"dev without stable and beta", {{TRoot::HKCU, Dev, "dev"}}, "dev", 0},
      {"canary last", {{TRoot::HKLM, Canary, "canary"}}, "canary", 0},
      {"channel order",
       {{TRoot::HKCU, Canary, "canary"}, {TRoot::HKLM, Dev, "dev"}, {TRoot::HKLM, Beta, "beta"}}, "beta", 0},
      {"per user DLL missing: per machine",
       {{TRoot::HKCU, Stable, "user", "120.0.2210.91", false}, {TRoot::HKLM, Stable, "machine"}}, "machine", 1},
      {"per user too old: per machine",
       {{TRoot::HKCU, Stable, "user", kOld}, {TRoot::HKLM, Stable, "machine"}}, "machine", 1},
      {"the oldest supported version", {{TRoot::HKCU, Stable, "user", "112.0.1722.45"}, {TRoot::HKLM, Stable, "machine"}},
       "user", 0},
      {"numbers compare as numbers",
       {{TRoot::HKCU, Stable, "user", "112.0.10000.0"}, {TRoot::HKLM, Stable, "machine"}}, "user", 0},
      {"stable too old and missing: beta",
       {{TRoot::HKCU, Stable, "user", "85.0.564.68"}, {TRoot::HKLM, Stable, "machine", "120.0.2210.91", false},
        {TRoot::HKCU, Beta, "beta"}},
       "beta", 2},
      {"a folder not named after a version",
       {{TRoot::HKCU, Stable, "user", "current"}, {TRoot::HKLM, Dev, "dev"}}, "dev", 1},
      {"no usable candidate", {{TRoot::HKCU, Stable, "user", kOld}, {TRoot::HKLM, Beta, "beta", "120.0.0.1", false}},
       nullptr, 2},
      {"the runtime's variables are not read",
       {{TRoot::HKLM, Stable, "stable"}, {TRoot::HKCU, Canary, "canary"}},
       "stable",
       0,
       {{L"WEBVIEW2_RELEASE_CHANNEL_PREFERENCE", L"1"}, {L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", nullptr}}},
  };
  // Kept across the cases, because they all append to one record file.
  size_t lines = 0;
  int round = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ClearRegistry();
    // Each case its own copies, so that every DLL started is a new one.
    std::vector<TCandidate> installed = c.Installed;
    std::vector<std::string> names;
    names.reserve(installed.size());  // the candidates point into it
    for (TCandidate& candidate : installed) {
      names.push_back(std::to_string(round) + "-" + candidate.Name);
      candidate.Name = names.back().c_str();
    }
    ++round;
    for (const TCandidate& candidate : installed) Install(candidate);
    // A browser folder of the variable's own: a copy of the stand-in outside the registry.
    for (const auto& [name, value] : c.Environment) {
      if (value != nullptr) {
        SetEnvironmentVariableW(name, value);
      } else {
        // If the loader obeyed the variable, this copy's path would turn up in the record and the
        // comparison with the expected DLL would fail.
        const std::string folder = FData.Join(std::to_string(round) + "-elsewhere");
        std::string path = folder;
        CreateDirectoryW(Platform::Utf8ToWide(path).c_str(), nullptr);
        for (const char* part : {"EBWebView", "x64"}) {
          path += std::string("\\") + part;
          CreateDirectoryW(Platform::Utf8ToWide(path).c_str(), nullptr);
        }
        ASSERT_TRUE(CopyFileW(Platform::Utf8ToWide(FStandInDll).c_str(),
                              Platform::Utf8ToWide(path + "\\EmbeddedBrowserWebView.dll").c_str(), FALSE));
        SetEnvironmentVariableW(name, Platform::Utf8ToWide(folder).c_str());
      }
    }

    // The capture also spans all cases, so only trace lines from here on count for this one.
    const size_t traced = FCapture.Lines().size();
    TWVLoader loader(nullptr);
    loader.SetUserDataFolder(FData.Join("Cache"));
    const bool started = loader.StartWebView2();
    if (started) PumpThreadUntil([&] { return loader.Initialized() || loader.InitializationError(); });
    // Cleared ahead of the checks, since the branch for no usable candidate leaves the iteration
    // early.
    for (const auto& [name, value] : c.Environment) SetEnvironmentVariableW(name, nullptr);

    // Called even if nothing was started, to move the line count past this case.
    const std::string dll = StartedDll(lines);
    size_t passedOver = 0;
    for (size_t i = traced; i < FCapture.Lines().size(); ++i)
      if (FCapture.Lines()[i].rfind("WebView2 Runtime (", 0) == 0) ++passedOver;
    EXPECT_EQ(passedOver, c.PassedOver);
    if (c.Expected == nullptr) {
      EXPECT_FALSE(started);
      EXPECT_EQ(dll, "");
      // The message has to begin with this text. It names the first candidate in search order, so
      // a case that expects none must list that one first.
      EXPECT_EQ(loader.ErrorMessage().rfind("WebView2 Runtime is not installed: " + Folder(installed[0]), 0), 0u)
          << "the first candidate passed over is named: " << loader.ErrorMessage();
      continue;
    }
    EXPECT_TRUE(loader.Initialized()) << loader.ErrorMessage();
    for (const TCandidate& candidate : installed) {
      // Drops the round prefix, so "3-stable" matches "stable". Expected has to equal a name in
      // its case, or no DLL is compared.
      if (std::string(candidate.Name).substr(std::string(candidate.Name).find('-') + 1) == c.Expected) {
        EXPECT_EQ(dll, Dll(candidate));
      }
    }
  }
}

// The two unusable candidates come first in search order and fail for different reasons: one has a
// good version but no DLL, the other a DLL but an old version. The beta one is then started.
TEST_F(WebView2RuntimeSearch, ACandidatePassedOverIsTracedWithItsReason) {
  const TCandidate missing{TRoot::HKCU, Stable, "missing", "120.0.2210.91", false};
  const TCandidate old{TRoot::HKLM, Stable, "old", "111.0.1661.62"};
  const TCandidate beta{TRoot::HKCU, Beta, "beta"};
  for (const TCandidate& candidate : {missing, old, beta}) Install(candidate);
  TWVLoader loader(nullptr);
  loader.SetUserDataFolder(FData.Join("Cache"));
  ASSERT_TRUE(loader.StartWebView2());
  PumpThreadUntil([&] { return loader.Initialized() || loader.InitializationError(); });
  EXPECT_TRUE(FCapture.Contains("WebView2 Runtime (stable, HKCU) passed over: " + Dll(missing) + " is missing."));
  EXPECT_TRUE(FCapture.Contains("WebView2 Runtime (stable, HKLM) passed over: " + Folder(old) +
                                " is not version 112.0.1722.45 or later."));
  // Zero takes in the whole record, as the fixture, and with it the file, is new for this test.
  size_t lines = 0;
  EXPECT_EQ(StartedDll(lines), Dll(beta));
}

}  // namespace
