/*
 * Checks how alarm photos are named, saved, read, searched, listed and deleted. The naming tests
 * call the provider's functions directly, while most fixture tests send JSON request text through
 * the bridge and compare the reply, the files left on disk and the captured debug lines. One test
 * pins the name format against literal names; many later ones build their expected names with
 * BuildAlarmPhotoFileName, so a fault in the format shows there first. Several replies are
 * compared as whole strings, which makes member order and escaping part of what is tested. The
 * AlarmPhoto tests share the fixture's temporary folder layout, and GoogleTest builds a new
 * fixture object for each test.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <limits>
#include <regex>
#include <string>
#include <vector>

#include "bridge/UJson.h"
#include "bridge/UWebViewBridge.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/KnownFolders.h"
#include "providers/UAlarmPhotoProvider.h"
#include "tests/support/AlarmPhotoFixture.h"
#include "tests/support/TestSupport.h"

namespace {

using Platform::JoinPath;
using TestSupport::JsonEscaped;
using TestSupport::ListTree;
using TestSupport::ReadText;
using TestSupport::TAlarmPhotoFixture;
using TestSupport::TDebugCapture;
using TestSupport::TListEntry;
using TestSupport::WriteText;

class AlarmPhoto : public TAlarmPhotoFixture {};

// Unix milliseconds of a local date and time, worked out with the C library's own
// inverse conversion, so the expected names do not depend on the code under test.
int64_t LocalMillis(int year, int month, int day, int hour, int minute, int second) {
  // Zeroes the fields that are not set below, so that no stray value reaches mktime.
  std::tm t{};
  // tm_year counts from 1900 and tm_mon from 0, so March 2026 is stored as 126 and 2.
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  // A negative value makes mktime work out whether daylight saving applies on that date. A fixed 0
  // would shift summer times by the offset in zones that have one.
  t.tm_isdst = -1;
  // The cast comes before the multiplication, so the product is computed in 64 bits whatever the
  // width of time_t.
  return static_cast<int64_t>(std::mktime(&t)) * 1000;
}

TEST(AlarmPhotoName, FollowsAlarmDeviceLocalTimeAndMediaType) {
  const int64_t afternoon = LocalMillis(2026, 3, 5, 14, 30, 12);
  // The extra 999 ms stay within the same second, so the name must still end in 143012.
  EXPECT_EQ(BuildAlarmPhotoFileName("A1", "D7", afternoon + 999, "image/jpeg"), "A1_D7_20260305_143012.jpg");
  // An empty device still fills its place in the name, as "unknown", so the name keeps its pieces.
  EXPECT_EQ(BuildAlarmPhotoFileName("A1", "", afternoon, "image/jpeg"), "A1_unknown_20260305_143012.jpg");

  // The type is searched for a known word, ignoring case, and not compared as a whole:
  // "image/x-png" gives .png. The mixed entries fix the order of the checks: "gif-or-png" gives
  // .png, so png is tried before gif, and "webp+gif" gives .gif, so gif is tried before webp.
  // Whatever matches none, such as "image/bmp" or an empty type, becomes .jpg.
  const std::pair<const char*, const char*> types[] = {
      {"image/jpeg", ".jpg"}, {"image/x-png", ".png"}, {"IMAGE/PNG", ".png"}, {"image/gif", ".gif"},
      {"image/webp", ".webp"}, {"image/bmp", ".jpg"}, {"", ".jpg"},         {"webp+gif", ".gif"},
      {"gif-or-png", ".png"},  {"text/plain", ".jpg"},
  };
  for (const auto& [type, extension] : types)
    EXPECT_EQ(BuildAlarmPhotoFileName("A", "D", afternoon, type), std::string("A_D_20260305_143012") + extension)
        << type;
}

TEST(AlarmPhotoName, SecondsAreTruncatedTowardZero) {
  const auto timeOf = [](int64_t millis) { return BuildAlarmPhotoFileName("A", "D", millis, ""); };
  // Integer division gives -999 / 1000 = 0 and -1500 / 1000 = -1. Rounding down would give -1 and
  // -2 instead, and both checks would fail.
  EXPECT_EQ(timeOf(-999), timeOf(0));
  EXPECT_EQ(timeOf(-1500), timeOf(-1000));
  EXPECT_NE(timeOf(-1500), timeOf(-2000));
  EXPECT_EQ(timeOf(1999), timeOf(1000));
  // Unix time 0 is a local time, so zones west of UTC show the last day of 1969 and the others
  // 1970. The pattern accepts both, which lets the test run in any time zone.
  EXPECT_TRUE(std::regex_match(timeOf(0), std::regex(R"(A_D_19(70|69)\d{4}_\d{6}\.jpg)"))) << timeOf(0);
}

TEST(AlarmPhotoName, TimesThatCannotBeShownAreAnError) {
  // Both ends of the 64-bit range and two values well inside it must throw. Only std::exception is
  // asked for, so the exact type may change.
  for (const int64_t millis : {std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::min(),
                               int64_t{253402300800000}, int64_t{-11644473601000}})
    EXPECT_THROW(BuildAlarmPhotoFileName("A", "D", millis, ""), std::exception) << millis;
}

TEST(AlarmPhotoName, ImageFilesAreKnownByTheirExtensionInAnyCase) {
  // Only the part from the last dot counts, so "b.x.jpg" passes, and so does ".jpg" with nothing
  // before the dot.
  for (const char* name : {"a.jpg", "a.JPG", "a.jpeg", "a.Png", "a.gif", "a.webp", "b.x.jpg", ".jpg"})
    EXPECT_TRUE(IsImageFile(name)) << name;
  // "jpg" has no dot, and "a.jpg.txt" ends in another extension. A bitmap is refused here,
  // although a photo sent as "image/bmp" is saved under .jpg.
  for (const char* name : {"a.txt", "a", "jpg", "a.jpg.txt", "a.jpgx", "a.bmp", "a.", ""})
    EXPECT_FALSE(IsImageFile(name)) << name;
}

TEST_F(AlarmPhoto, FolderIsBesideTheExecutable) {
  EXPECT_EQ(GetAlarmPhotoFolder(), JoinPath(App(), "alarm_photos"));
  // Without the override the folder depends on where the test binary lies, so only its last name
  // and the existence of its parent can be checked.
  Platform::SetExecutableFolderOverride(std::nullopt);
  EXPECT_EQ(Platform::ExtractFileName(GetAlarmPhotoFolder()), "alarm_photos");
  EXPECT_TRUE(Platform::DirectoryExists(Platform::ExtractFileDir(GetAlarmPhotoFolder())));
}

TEST_F(AlarmPhoto, SaveWritesTheDecodedBytesAndAnswersWithPathAndName) {
  TDebugCapture capture;
  const int64_t when = LocalMillis(2026, 3, 5, 14, 30, 12);
  // The raw string leaves \r\n as JSON escapes, so the decoder meets a real line break inside the
  // base64 text and must skip it. The spaces in the requestId must come back untrimmed.
  const std::string reply = Send(R"({"type":"alarm_photo_save","requestId":" r1 ","photoData":"data:image/png;base64,iVBORw0K\r\nGgo=","alarmId":"A1","deviceId":"D7","mimetype":"image/png","timestamp":)" +
                                 std::to_string(when) + "}");
  const std::string name = "A1_D7_20260305_143012.png";
  const std::string path = JoinPath(Folder(), name);
  EXPECT_EQ(reply, R"({"type":"alarm_photo_save_response","requestId":" r1 ","ok":true,"success":true,"filePath":")" +
                       JsonEscaped(path) + R"(","fileName":")" + name + R"(","message":"图片保存成功"})");
  // The twelve base64 characters decode to eight bytes. Both line ends among them must survive, so
  // a write in text mode on Windows would fail here.
  EXPECT_EQ(ReadText(path), "\x89PNG\r\n\x1A\n");
  // Lists the whole temporary tree and not just the photo folder, so a leftover working file
  // anywhere in it would fail the test.
  EXPECT_EQ(ListTree(FTemp.Path()), std::vector<std::string>{"app/alarm_photos/" + name});
  EXPECT_TRUE(capture.Contains("[ALARM_PHOTO] 保存成功: " + path));
  // The bridge adds its own line after the provider has finished, so it has to be the last one.
  EXPECT_EQ(capture.Lines().back(), "[WEBVIEW_BRIDGE] 已处理: alarm_photo_save");
}

TEST_F(AlarmPhoto, SaveDefaults) {
  // No timestamp: the local time of Unix time 0, never the current time. No mimetype,
  // or null: ".jpg", whatever the data URL says.
  const std::string epochName = BuildAlarmPhotoFileName("A", "D", 0, "image/jpeg");
  // A missing timestamp, null and the text "0" must all count as 0, and a missing device must be
  // treated like an empty one.
  const std::pair<const char*, std::string> cases[] = {
      {R"("deviceId":"D")", epochName},
      {R"("deviceId":"D","timestamp":null,"mimetype":null)", epochName},
      {R"("deviceId":"D","timestamp":"0")", epochName},
      {R"("deviceId":"","timestamp":0)", BuildAlarmPhotoFileName("A", "unknown", 0, "")},
      {R"("mimetype":"")", BuildAlarmPhotoFileName("A", "unknown", 0, "")},
  };
  for (const auto& [members, expected] : cases) {
    const TJsonDocument reply =
        SendParsed(R"({"type":"alarm_photo_save","photoData":"data:image/png;base64,QUJD","alarmId":"A",)" +
                   std::string(members) + "}");
    EXPECT_EQ(GetJsonString(reply, "fileName", ""), expected) << members;
    // The request carries no requestId, yet the reply must hold an empty one. The default
    // "missing" would come back if the member were left out.
    EXPECT_EQ(GetJsonString(reply, "requestId", "missing"), "") << members;
  }
}

TEST_F(AlarmPhoto, SavesInTheSameSecondReplaceEachOther) {
  // 1000 and 1999 ms both fall in second 1, so the two saves get the same name. The first writes
  // "ABC" and the second "XY".
  SaveAs("A", "D", "QUJD", 1000);
  const std::string second = SaveAs("A", "D", "WFk=", 1999);
  EXPECT_EQ(ReadText(second), "XY");
  // One file is left: the later save neither fails nor picks a different name.
  EXPECT_EQ(ListTree(Folder()).size(), 1u);
}

TEST_F(AlarmPhoto, SaveRefusals) {
  const std::string emptyMessage = "图片数据或警告ID不能为空";
  // Each case pairs request members with the expected error; an empty text means that any error
  // will do, as long as there is one. Separators and colons are refused in both identifiers
  // because these become part of the file name. The last case fails on its timestamp, which cannot
  // be turned into a date.
  const std::pair<std::string, std::string> cases[] = {
      {R"("alarmId":"A")", emptyMessage},
      {R"("photoData":"","alarmId":"A")", emptyMessage},
      {R"("photoData":"QUJD")", emptyMessage},
      {R"("photoData":"QUJD","alarmId":"")", emptyMessage},
      {R"("photoData":"QUJD","alarmId":"../A")", ""},
      {R"("photoData":"QUJD","alarmId":"A\\..\\..\\x")", ""},
      {R"("photoData":"QUJD","alarmId":"C:")", ""},
      {R"("photoData":"QUJD","alarmId":"A","deviceId":"/etc")", ""},
      {R"("photoData":"QUJD","alarmId":"A","deviceId":"x:y")", ""},
      {R"("photoData":"QUJD","alarmId":"A","deviceId":"a\\b")", ""},
      {R"("photoData":"QUJD","alarmId":"A\u0001")", "Illegal characters in path."},
      {R"("photoData":"QUJD","alarmId":"A","timestamp":9223372036854775807)", ""},
  };
  for (const auto& [members, message] : cases) {
    // A new capture for each case, so that a line logged by an earlier one cannot satisfy the
    // check below.
    TDebugCapture capture;
    const std::string reply = Send(R"({"type":"alarm_photo_save","requestId":"r",)" + members + "}");
    const TJsonDocument document = Parse(reply);
    const std::string error = GetJsonString(document, "error", "");
    // Puts the error that was received back into the expected reply. This pins the shape of the
    // reply even where the wording is left open.
    EXPECT_EQ(reply, R"({"type":"alarm_photo_save_response","requestId":"r","ok":false,"success":false,"error":")" +
                         JsonEscaped(error) + "\"}");
    if (!message.empty()) {
      EXPECT_EQ(error, message) << members;
    }
    EXPECT_FALSE(error.empty()) << members;
    EXPECT_TRUE(capture.Contains("[ALARM_PHOTO] 保存失败: " + error)) << members;
  }
  // Nothing was written anywhere; at most the empty photo folder was made.
  EXPECT_TRUE(ListTree(FTemp.Path()).empty());
}

TEST_F(AlarmPhoto, AFailedSaveLeavesTheOtherFilesAndNoPartialFile) {
  const std::string kept = SaveAs("A", "D", "QUJD", 0);
  // Must equal the name that the request below leads to. That request gives no timestamp or
  // mimetype, so the defaults of 0 and .jpg apply.
  const std::string blocked = JoinPath(Folder(), BuildAlarmPhotoFileName("B", "D", 0, ""));
  ASSERT_TRUE(Platform::CreateDirectories(blocked));  // a folder where the photo would go
  const TJsonDocument reply = SendParsed(R"({"type":"alarm_photo_save","photoData":"WFk=","alarmId":"B","deviceId":"D"})");
  EXPECT_EQ(GetJsonString(reply, "ok", ""), "false");
  EXPECT_FALSE(GetJsonString(reply, "error", "").empty());
  EXPECT_EQ(ReadText(kept), "ABC");
  // A partial or temporary file left by the failed save would appear here as a second entry.
  EXPECT_EQ(ListTree(Folder()), std::vector<std::string>{Platform::ExtractFileName(kept)});
}

TEST_F(AlarmPhoto, GetAnswersWithAJpegDataUrlWhateverTheFileHolds) {
  TDebugCapture capture;
  const std::string path = SaveAs("A", "D", "iVBORw0KGgo=", 0, "image/png");
  const std::string reply = Send(R"({"type":"alarm_photo_get","requestId":"g","filePath":")" + JsonEscaped(path) + "\"}");
  // The photo was saved as PNG, but the reply still labels it image/jpeg. The slash in the type is
  // expected as \/, the escaped form that JSON allows. fileSize is 8, the number of bytes in the
  // file, not the 12 characters of base64.
  EXPECT_EQ(reply, R"({"type":"alarm_photo_get_response","requestId":"g","ok":true,"success":true,"photoData":"data:image\/jpeg;base64,iVBORw0KGgo=","filePath":")" +
                       JsonEscaped(path) + R"(","fileName":")" + Platform::ExtractFileName(path) + R"(","fileSize":8})");
  EXPECT_TRUE(capture.Contains("[ALARM_PHOTO] 读取成功: " + path));
  EXPECT_EQ(capture.Lines().back(), "[WEBVIEW_BRIDGE] 已处理: alarm_photo_get");
}

TEST_F(AlarmPhoto, GetFallsBackToTheSearchByAlarm) {
  const std::string a = SaveAs("A", "D1", "QUFB", 0);  // "AAA"
  const std::string b = SaveAs("B", "D2", "QkJC", 0);  // "BBB"
  // A well-formed path inside the folder to a file that does not exist, so the request has to fall
  // back to the search.
  const std::string gone = JoinPath(Folder(), "A_D1_19990101_000000.jpg");
  // An existing image one level above the photo folder, whose name would match alarm B. Given as
  // filePath it must be passed over in favour of the match inside the folder.
  WriteText(JoinPath(App(), "B_D2_outside.jpg"), "outside");
  struct TCase {
    std::string Members;
    std::string Expected;  // the path used; empty for not found
  };
  // The search takes the alarm and the device together: B exists only with D2, so B with D1 finds
  // nothing and does not settle for the alarm alone. An empty alarmId starts no search.
  const TCase cases[] = {
      {R"("alarmId":"A")", a},
      {R"("alarmId":"B","deviceId":"D2")", b},
      {R"("alarmId":"B","deviceId":"D1")", ""},
      {R"("filePath":")" + JsonEscaped(b) + R"(","alarmId":"A")", b},  // a good path wins
      {R"("filePath":")" + JsonEscaped(gone) + R"(","alarmId":"A")", a},
      {R"("filePath":")" + JsonEscaped(JoinPath(App(), "B_D2_outside.jpg")) + R"(","alarmId":"B")", b},
      {R"("filePath":")" + JsonEscaped(gone) + "\"", ""},
      {R"("alarmId":"")", ""},
      {R"("alarmId":"C")", ""},
      {"", ""},
  };
  for (const TCase& c : cases) {
    TDebugCapture capture;
    // The varying members come before requestId, so the comma can be dropped when there are none
    // and the text remains valid JSON.
    const TJsonDocument reply = SendParsed(R"({"type":"alarm_photo_get",)" + c.Members + (c.Members.empty() ? "" : ",") +
                                           R"("requestId":"x"})");
    if (c.Expected.empty()) {
      EXPECT_EQ(GetJsonString(reply, "error", ""), "未找到图片文件") << c.Members;
      EXPECT_TRUE(capture.Contains("[ALARM_PHOTO] 读取失败: 未找到图片文件")) << c.Members;
      // A failed reply leaves the member out altogether instead of sending it empty.
      EXPECT_EQ(FindJsonMember(reply, "photoData"), nullptr);
    } else {
      EXPECT_EQ(GetJsonString(reply, "filePath", ""), c.Expected) << c.Members;
    }
  }
}

TEST_F(AlarmPhoto, SearchMatchesTheAlarmPrefixAndTheDevicePieceAnywhere) {
  WriteText(Photo("A_1_D_20260101_000000.jpg"), "x");  // alarm "A_1" also begins with "A_"
  WriteText(Photo("notes_A_D_.txt"), "x");
  WriteText(Photo("A_D_20260101_000000.txt"), "x");
  // Shows that the alarm is matched by case. The different date keeps this name distinct from the
  // others on file systems that ignore case.
  WriteText(Photo("a_D_20260102_000000.jpg"), "x");
  // A folder whose name fits the search for A and D; it must not be taken for a photo.
  ASSERT_TRUE(Platform::CreateDirectories(Photo("A_sub_D_folder.jpg")));
  const std::string upper = Photo("A_D_20260101_000000.JPG");
  WriteText(upper, "x");

  // "_D_" may stand anywhere; of two matches the first listed wins.
  EXPECT_EQ(FindAlarmPhoto("A", "D"), FirstListed({"A_1_D_20260101_000000.jpg", "A_D_20260101_000000.JPG"}));
  // The device is looked for as "_1_", which here is really the second half of the alarm "A_1".
  EXPECT_EQ(FindAlarmPhoto("A", "1"), Photo("A_1_D_20260101_000000.jpg"));
  EXPECT_EQ(FindAlarmPhoto("A_1", ""), Photo("A_1_D_20260101_000000.jpg"));
  // The date also stands between underscores, so it matches as if it were a device.
  EXPECT_EQ(FindAlarmPhoto("A", "20260101"), FirstListed({"A_1_D_20260101_000000.jpg", "A_D_20260101_000000.JPG"}));
  EXPECT_EQ(FindAlarmPhoto("A", "unknown"), "");
  EXPECT_EQ(FindAlarmPhoto("notes", ""), "");  // not an image
  EXPECT_EQ(FindAlarmPhoto("a", "D"), Photo("a_D_20260102_000000.jpg"));
  EXPECT_EQ(FindAlarmPhoto("", ""), "");  // no name begins with "_"
  EXPECT_EQ(FindAlarmPhoto("D", ""), "");  // only the start counts for the alarm

  Platform::DeleteFileAt(Photo("A_1_D_20260101_000000.jpg"));
  // With the other match gone only the .JPG file remains, which shows that the search ignores the
  // case of the extension.
  EXPECT_EQ(FindAlarmPhoto("A", "D"), upper);
}

TEST_F(AlarmPhoto, SearchAndListWithoutAFolder) {
  EXPECT_EQ(FindAlarmPhoto("A", ""), "");
  TDebugCapture capture;
  EXPECT_EQ(Send(R"({"type":"alarm_photo_list","requestId":"l"})"),
            R"({"type":"alarm_photo_list_response","requestId":"l","ok":true,"success":true,"photos":[]})");
  EXPECT_TRUE(capture.Contains("[ALARM_PHOTO] 列表: 0 张图片"));
  EXPECT_EQ(capture.Lines().back(), "[WEBVIEW_BRIDGE] 已处理: alarm_photo_list");
  // A missing folder counts as empty, and neither searching nor listing may create it.
  EXPECT_FALSE(Platform::DirectoryExists(Folder()));
}

TEST_F(AlarmPhoto, ListEntriesCarryDetailsAndTheIdentifiersOfTheName) {
  WriteText(Photo("A1_D7_20260305_143012.jpg"), "12345");
  // Has only two pieces, so the second one runs to the end of the name and keeps the extension.
  WriteText(Photo("single_piece.PNG"), "1");
  WriteText(Photo("nounderscore.gif"), "");
  WriteText(Photo("_x_.webp"), "12");
  WriteText(Photo("A1_D7_20260305_143012.txt"), "not a picture");
  ASSERT_TRUE(Platform::CreateDirectories(Photo("A9_D7_in_a_folder.jpg")));
  // Lies one level deeper, so it would be counted if the listing went into subfolders.
  WriteText(JoinPath(Photo("A9_D7_in_a_folder.jpg"), "A9_D7_deeper.jpg"), "x");
  const int64_t now = Platform::UnixMillisNow();

  TDebugCapture capture;
  const TJsonDocument reply = SendParsed(R"({"type":"alarm_photo_list","requestId":"l"})");
  // Four of the seven entries made above count: the text file, the folder and the photo inside it
  // are left out.
  EXPECT_TRUE(capture.Contains("[ALARM_PHOTO] 列表: 4 张图片"));
  const std::vector<TListEntry> entries = Entries(reply);
  ASSERT_EQ(entries.size(), 4u);
  for (const TListEntry& entry : entries) {
    EXPECT_EQ(entry.Path, Photo(entry.Name));
    // Times are reported in milliseconds but hold whole seconds, so the last three digits are
    // zero.
    EXPECT_EQ(entry.LastModified % 1000, 0) << entry.Name;
    // Two minutes of tolerance allow for a slow run, yet still catch a wrong unit or a time zone
    // offset of an hour.
    EXPECT_LT(std::abs(entry.LastModified - now), 120000) << entry.Name;
  }
  const TListEntry* full = FindEntry(entries, "A1_D7_20260305_143012.jpg");
  ASSERT_NE(full, nullptr);
  // Compares the member names in order. The two identifiers come last, and only for names that
  // contain an underscore.
  EXPECT_EQ(full->Members, (std::vector<std::string>{"fileName", "filePath", "fileSize", "lastModified", "alarmId", "deviceId"}));
  EXPECT_EQ(full->Size, 5);
  EXPECT_EQ(full->AlarmId, "A1");
  EXPECT_EQ(full->DeviceId, "D7");
  const TListEntry* single = FindEntry(entries, "single_piece.PNG");
  ASSERT_NE(single, nullptr);
  EXPECT_EQ(single->AlarmId, "single");
  EXPECT_EQ(single->DeviceId, "piece.PNG");
  const TListEntry* none = FindEntry(entries, "nounderscore.gif");
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->Members, (std::vector<std::string>{"fileName", "filePath", "fileSize", "lastModified"}));
  EXPECT_EQ(none->Size, 0);
  const TListEntry* empties = FindEntry(entries, "_x_.webp");
  ASSERT_NE(empties, nullptr);
  // "_x_.webp" begins with an underscore, so its first piece is empty. The member is still
  // present, unlike in the entry without any underscore.
  EXPECT_EQ(empties->AlarmId, "");
  EXPECT_EQ(empties->DeviceId, "x");
}

TEST_F(AlarmPhoto, ListFiltersByTheDevicePieceAnywhereInTheName) {
  for (const char* name : {"A_D1_20260305_101010.jpg", "B_D1_20260305_111111.jpg", "C_D2_20260305_121212.jpg",
                           "D_D2_20260306_090000.jpg", "X_D1.jpg"})
    WriteText(Photo(name), "x");
  // The device needs an underscore on both sides. "X_D1.jpg" therefore fails for D1, and "D" and
  // "C" match nothing, because at the start of a name no underscore comes before them. An empty
  // device turns the filter off.
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"D1", {"A_D1_20260305_101010.jpg", "B_D1_20260305_111111.jpg"}},
      {"20260305", {"A_D1_20260305_101010.jpg", "B_D1_20260305_111111.jpg", "C_D2_20260305_121212.jpg"}},
      {"D", {}},
      {"C", {}},
      {"", {"A_D1_20260305_101010.jpg", "B_D1_20260305_111111.jpg", "C_D2_20260305_121212.jpg",
            "D_D2_20260306_090000.jpg", "X_D1.jpg"}},
  };
  for (const auto& [device, expected] : cases) {
    const TJsonDocument reply =
        SendParsed(std::string(R"({"type":"alarm_photo_list","requestId":"l","deviceId":")") + device + "\"}");
    // Sorted before comparing, because the order of the listing is not fixed.
    EXPECT_EQ(SortedNames(Entries(reply)), expected) << device;
  }
}

TEST_F(AlarmPhoto, ListFailureKeepsThePhotosMember) {
  WriteText(JoinPath(App(), "alarm_photos"), "a file where the folder should be");
  // The literal is split because a hex escape takes every hex digit that follows: "\x01folder"
  // would be read as the character 0x1F and then "older".
  Platform::SetExecutableFolderOverride(std::string("bad\x01") + "folder");
  TDebugCapture capture;
  const std::string reply = Send(R"({"type":"alarm_photo_list","requestId":"l"})");
  // Unlike a failed get, which drops photoData, a failed list still sends an empty photos array
  // next to the error.
  EXPECT_EQ(reply, R"({"type":"alarm_photo_list_response","requestId":"l","ok":false,"success":false,"error":"Illegal characters in path.","photos":[]})");
  EXPECT_TRUE(capture.Contains("[ALARM_PHOTO] 列表失败: Illegal characters in path."));
}

TEST_F(AlarmPhoto, DeleteByPathByNameAndBySearch) {
  struct TCase {
    // A function and not a fixed text, because the path is known only after the photo has been
    // saved. Lambdas without captures convert to this pointer type.
    std::string (*Members)(const std::string& path);
    const char* Why;
  };
  const TCase cases[] = {
      {[](const std::string& path) { return R"("filePath":")" + JsonEscaped(path) + "\""; }, "by path"},
      {[](const std::string& path) { return R"("fileName":")" + JsonEscaped(Platform::ExtractFileName(path)) + "\""; },
       "by name"},
      {[](const std::string&) { return std::string(R"("alarmId":"A","deviceId":"D")"); }, "by search"},
      {[](const std::string& path) {
         // The path has no file behind it and ".." is not a usable file name, so only the search
         // by alarm can find the photo.
         return R"("filePath":")" + JsonEscaped(path + ".gone") + R"(","fileName":"..","alarmId":"A")";
       },
       "stale path, parent step as name"},
      {[](const std::string&) { return std::string(R"("fileName":"A_missing.jpg","alarmId":"A")"); },
       "missing name"},
  };
  for (const TCase& c : cases) {
    // Saved anew in each pass, since the pass before deleted it. The name is the same every time.
    const std::string path = SaveAs("A", "D", "QUJD", 0);
    TDebugCapture capture;
    const std::string reply = Send(R"({"type":"alarm_photo_delete","requestId":"d",)" + c.Members(path) + "}");
    // deletedPath names the file that was really removed, which in the fallback cases differs from
    // what the request asked for.
    EXPECT_EQ(reply, R"({"type":"alarm_photo_delete_response","requestId":"d","ok":true,"success":true,"message":"图片删除成功","deletedPath":")" +
                         JsonEscaped(path) + "\"}")
        << c.Why;
    EXPECT_FALSE(Platform::FileExists(path)) << c.Why;
    EXPECT_TRUE(capture.Contains("[ALARM_PHOTO] 删除成功: " + path)) << c.Why;
    EXPECT_EQ(capture.Lines().back(), "[WEBVIEW_BRIDGE] 已处理: alarm_photo_delete");
  }
}

TEST_F(AlarmPhoto, DeleteFailures) {
  const std::string kept = SaveAs("A", "D", "QUJD", 0);
  // The request without members, the unknown alarm, the wrong device and the wrong path all get
  // the same message. Only a name with a control character is reported differently.
  const std::pair<std::string, std::string> cases[] = {
      {"", "图片文件不存在"},
      {R"("alarmId":"B")", "图片文件不存在"},
      {R"("alarmId":"A","deviceId":"E")", "图片文件不存在"},
      {R"("filePath":")" + JsonEscaped(kept + "x") + "\"", "图片文件不存在"},
      {R"("fileName":"A_D.jpg\u0001")", "Illegal characters in path."},
  };
  for (const auto& [members, message] : cases) {
    TDebugCapture capture;
    const std::string reply = Send(R"({"type":"alarm_photo_delete","requestId":"d")" +
                                   (members.empty() ? "" : "," + members) + "}");
    EXPECT_EQ(reply, R"({"type":"alarm_photo_delete_response","requestId":"d","ok":false,"success":false,"error":")" +
                         message + "\"}");
    EXPECT_TRUE(capture.Contains("[ALARM_PHOTO] 删除失败: " + message)) << members;
  }
  // None of the failed requests may have removed the one photo that exists, even where they named
  // its alarm.
  EXPECT_TRUE(Platform::FileExists(kept));
}

// Every request here names, one way or another, a file outside the photo folder: none
// of them may read, list or delete it, and each answers as if the path were absent.
TEST_F(AlarmPhoto, HostileRequestsNeverReachFilesOutsideTheFolder) {
  // Named like a photo of alarm A, so a search that looked outside the folder would find it.
  const std::string outside = JoinPath(App(), "A_D_20260101_000000.jpg");  // beside the folder
  const std::string secret = FTemp.Join("secret.jpg");                     // further out
  // Inside the photo folder but one level down, which counts as outside too: only files directly
  // in the folder may be used.
  const std::string nested = JoinPath(JoinPath(Folder(), "sub"), "A_D_20260101_000000.jpg");
  ASSERT_TRUE(Platform::CreateDirectories(Platform::ExtractFileDir(nested)));
  for (const std::string& path : {outside, secret, nested}) WriteText(path, "private");
  const std::string sep(1, Platform::PathDelimiter());
  const std::string folder = Folder();
  // Covers full paths, the folder itself, parent steps with either separator, relative paths,
  // prefixed forms and an embedded null. The last entry gives its length explicitly, because a
  // plain literal would end at the null and append nothing.
  const std::string paths[] = {
      outside,
      secret,
      nested,
      folder,
      folder + sep,
      folder + sep + "..",
      folder + sep + ".." + sep + "A_D_20260101_000000.jpg",
      folder + "/../A_D_20260101_000000.jpg",
      folder + "\\..\\A_D_20260101_000000.jpg",
      folder + sep + "." + sep + ".." + sep + ".." + sep + "secret.jpg",
      folder + sep + "sub" + sep + ".." + sep + ".." + sep + "A_D_20260101_000000.jpg",
      "alarm_photos" + sep + ".." + sep + "A_D_20260101_000000.jpg",
      ".." + sep + "secret.jpg",
      "secret.jpg",
      std::string("\\\\?\\") + outside,
      "file://" + outside,
      outside + std::string("\0.jpg", 5),
  };
  const std::string names[] = {"..", ".", "../A_D_20260101_000000.jpg", "..\\A_D_20260101_000000.jpg",
                               "sub/A_D_20260101_000000.jpg", "sub\\A_D_20260101_000000.jpg", outside, secret,
                               "C:A_D_20260101_000000.jpg", "../../secret.jpg"};
  for (const std::string& path : paths) {
    for (const char* type : {"alarm_photo_get", "alarm_photo_delete"}) {
      const TJsonDocument reply =
          SendParsed(std::string(R"({"type":")") + type + R"(","filePath":")" + JsonEscaped(path) + "\"}");
      EXPECT_EQ(GetJsonString(reply, "ok", ""), "false") << type << " " << path;
      EXPECT_EQ(FindJsonMember(reply, "photoData"), nullptr) << path;
    }
  }
  for (const std::string& name : names) {
    // Sends the same text as name and as path, so neither of the two may lead to a file.
    const TJsonDocument reply =
        SendParsed(R"({"type":"alarm_photo_delete","fileName":")" + JsonEscaped(name) + R"(","filePath":")" +
                   JsonEscaped(name) + "\"}");
    EXPECT_EQ(GetJsonString(reply, "ok", ""), "false") << name;
  }
  // The photo folder holds no file directly, so even the plain "A" must fail. The entries with *
  // and ? would succeed only if they were treated as wildcards against files elsewhere.
  for (const char* alarm : {"A", "..", "../A", "..\\A", "sub", "sub/A", "*", "A*", "?"}) {
    for (const char* type : {"alarm_photo_get", "alarm_photo_delete"}) {
      const TJsonDocument reply =
          SendParsed(std::string(R"({"type":")") + type + R"(","alarmId":")" + JsonEscaped(alarm) + "\"}");
      EXPECT_EQ(GetJsonString(reply, "ok", ""), "false") << type << " " << alarm;
    }
  }
  for (const char* device : {"..", "sub", "D", "/", "\\"}) {
    const TJsonDocument reply = SendParsed(R"({"type":"alarm_photo_list","deviceId":")" + JsonEscaped(device) + "\"}");
    // A list that matches nothing is still a success, so here the empty result is what counts and
    // not the ok member.
    EXPECT_EQ(GetJsonString(reply, "ok", ""), "true");
    EXPECT_TRUE(Entries(reply).empty()) << device;
  }
  // Compares the contents and not just the existence, so a file that was overwritten would be
  // noticed as well.
  for (const std::string& path : {outside, secret, nested}) EXPECT_EQ(ReadText(path), "private") << path;
}

TEST_F(AlarmPhoto, RequestsWithMembersOfTheWrongKindGetNoReply) {
  // A timestamp must be written as a whole number: 1e3 is refused although it equals 1000. The
  // last message has a valid shape, but request types are matched by case.
  for (const char* message : {
           R"({"type":"alarm_photo_save","photoData":"QUJD","alarmId":{"x":1}})",
           R"({"type":"alarm_photo_save","photoData":"QUJD","alarmId":"A","timestamp":1.5})",
           R"({"type":"alarm_photo_save","photoData":"QUJD","alarmId":"A","timestamp":1e3})",
           R"({"type":"alarm_photo_save","photoData":"QUJD","alarmId":"A","timestamp":"soon"})",
           R"({"type":"alarm_photo_get","filePath":["x"]})",
           R"({"type":"alarm_photo_list","deviceId":{}})",
           R"({"type":"alarm_photo_delete","fileName":[]})",
           R"({"type":"Alarm_Photo_List"})",
       }) {
    // Filled beforehand to show that the handler clears the reply even when it returns false.
    std::string reply = "stale";
    EXPECT_FALSE(HandleBridgeMessage(message, reply)) << message;
    EXPECT_EQ(reply, "");
  }
  EXPECT_TRUE(ListTree(FTemp.Path()).empty());
}

TEST_F(AlarmPhoto, NumbersAndTextsAreReadAsTheirOtherForm) {
  // Numbers and true become text, and a text of digits becomes a number: alarm 12 and device true
  // give a name beginning "12_true_", and "1000" counts as 1000 ms.
  const TJsonDocument reply = SendParsed(
      R"({"type":"alarm_photo_save","requestId":7,"photoData":"QUJD","alarmId":12,"deviceId":true,"timestamp":"1000"})");
  EXPECT_EQ(GetJsonString(reply, "requestId", ""), "7");
  EXPECT_EQ(GetJsonString(reply, "fileName", ""), BuildAlarmPhotoFileName("12", "true", 1000, "image/jpeg"));
}

}  // namespace
