/*
 * Checks the interface texts and the choice of their language: Windows language ids map to
 * language codes, and a code plus a key yields a text. The two tables of languages and keys drive
 * the sweeps over the translations, while the tests with their own case lists pin exact results.
 * Only the detection test needs a scripted backend; the others call the functions directly with
 * plain values.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/UUiTexts.h"
#include "tests/support/ScriptedUiBackend.h"

namespace {

// Keep this in step with the supported languages: one left out here escapes every sweep below, and
// the minimum of 10 distinct texts assumes these eleven entries.
const char* const kLanguages[] = {"en", "zh-CN", "zh-TW", "ja", "ru", "fr", "de", "es", "pt", "ko", "ar"};
const char* const kKeys[] = {"app.title",          "tray.restore_hint",   "loading.webview", "loading.wait",
                             "err.cache_dir_create", "err.loader_init",   "err.loader_timeout",
                             "err.create_browser", "err.webview_init",    "err.navigate_entry",
                             "err.webview_crashed", "tray.show",        "tray.hide",         "tray.quit",
                             "err.instance_unanswered"};

TEST(UiLanguageFromLangId, MapsPrimaryAndSubLanguage) {
  // A language id holds the primary language in its low 10 bits and the sublanguage in the 6 bits
  // above. 0x0C0A splits into primary 0x0A and sublanguage 3, 0x080A into 0x0A and 2, and both
  // must give "es". For primary 0x04 the sublanguage decides between the two scripts.
  const struct {
    uint16_t Id;
    const char* Code;
  } cases[] = {
      {0x0804, "zh-CN"}, {0x0404, "zh-TW"}, {0x0C04, "zh-TW"}, {0x1004, "zh-CN"}, {0x1404, "en"},  // Macao
      {0x0004, "en"},    {0x7C04, "en"},    {0x0416, "pt"},    {0x0816, "pt"},    {0x0C0A, "es"},
      {0x080A, "es"},    {0x0409, "en"},    {0x0809, "en"},    {0x0401, "ar"},    {0x0C01, "ar"},
      {0x0407, "de"},    {0x040C, "fr"},    {0x0411, "ja"},    {0x0412, "ko"},    {0x0419, "ru"},
      {0x0410, "en"},    {0x0000, "en"},    {0xFFFF, "en"},
  };
  for (const auto& c : cases) EXPECT_EQ(UiLanguageFromLangId(c.Id), c.Code) << std::hex << c.Id;
}

TEST(TranslateUiText, EveryKeyHasItsOwnTextInEveryLanguage) {
  for (const char* key : kKeys) {
    // The set drops repeats, so 10 distinct texts out of 11 languages lets just one language
    // repeat another's text per key.
    std::set<std::string> distinct;
    for (const char* language : kLanguages) {
      const std::string text = TranslateUiText(language, key);
      EXPECT_FALSE(text.empty()) << key << " " << language;
      // An unknown key comes back as itself, so a missing entry would pass the check for emptiness
      // and is caught here.
      EXPECT_NE(text, key) << key << " " << language;
      distinct.insert(text);
    }
    // A few languages share a text with another ("请稍候..." in both Chinese scripts).
    EXPECT_GE(distinct.size(), 10u) << key;
  }
}

TEST(TranslateUiText, TextsAsWritten) {
  // Texts are compared exactly, including blanks at either end, such as the leading one in " 로드
  // 중...".
  const struct {
    const char* Language;
    const char* Key;
    const char* Text;
  } cases[] = {
      {"en", "app.title", "Pellokin Anti-Addiction System"},
      {"zh-CN", "app.title", "Pellokin防沉迷系统"},
      {"ar", "app.title", "نظام Pellokin لمكافحة الإدمان"},
      {"ja", "loading.webview", " を読み込み中..."},
      {"ko", "loading.webview", " 로드 중..."},
      {"fr", "err.loader_init", "Échec de l'initialisation de WebView2 Loader : "},
      {"zh-TW", "err.cache_dir_create", "建立 WebView2 快取目錄失敗："},
      {"de", "err.loader_timeout", "Zeitüberschreitung bei der Initialisierung von WebView2 Loader (5 Sekunden)."},
      {"pt", "tray.restore_hint", "Clique duas vezes aqui para restaurar a janela principal"},
      // Language codes are compared without regard to the case of ASCII letters.
      {"ZH-tw", "loading.wait", "請稍候..."},
      {"RU", "loading.wait", "Пожалуйста, подождите..."},
      // A language outside the eleven gets English.
      {"it", "loading.wait", "Please wait..."},
      {"", "loading.wait", "Please wait..."},
      {"zh", "loading.wait", "Please wait..."},
  };
  for (const auto& c : cases) EXPECT_EQ(TranslateUiText(c.Language, c.Key), c.Text) << c.Language << " " << c.Key;
}

TEST(TranslateUiText, KeyOutsideTheTableComesBackUnchanged) {
  for (const char* language : kLanguages) {
    EXPECT_EQ(TranslateUiText(language, "no.such.key"), "no.such.key");
    EXPECT_EQ(TranslateUiText(language, "APP.TITLE"), "APP.TITLE");  // keys are case-sensitive
    EXPECT_EQ(TranslateUiText(language, ""), "");
  }
}

TEST(TranslateUiText, MessageStartsEndReadyForTheirDetail) {
  for (const char* key : {"err.cache_dir_create", "err.loader_init", "err.webview_init", "err.navigate_entry"})
    for (const char* language : kLanguages) {
      const std::string text = TranslateUiText(language, key);
      // The size test comes first because size() - 2 is unsigned and would wrap on a shorter text,
      // making compare throw.
      const bool colonBlank = text.size() >= 2 && text.compare(text.size() - 2, 2, ": ") == 0;
      // The full-width colon takes three bytes in UTF-8, hence 3 here, and no blank follows it.
      const bool fullWidthColon = text.size() >= 3 && text.compare(text.size() - 3, 3, "：") == 0;
      EXPECT_TRUE(colonBlank || fullWidthColon) << key << " " << language << ": " << text;
    }
}

TEST(DetectUiLanguage, UsesTheUserLanguageElseTheSystems) {
  TestSupport::TScriptedUi ui;
  ui->UserLangId = 0x0404;
  ui->SystemLangId = 0x0407;
  EXPECT_EQ(DetectUiLanguage(), "zh-TW");
  // An id of 0 counts as no user language, so the system's 0x0407 decides and gives "de".
  ui->UserLangId = 0;
  EXPECT_EQ(DetectUiLanguage(), "de");
}

TEST(IsRightToLeftUiLanguage, OnlyArabic) {
  EXPECT_TRUE(IsRightToLeftUiLanguage("ar"));
  EXPECT_TRUE(IsRightToLeftUiLanguage("AR"));
  EXPECT_FALSE(IsRightToLeftUiLanguage("en"));
  // The whole code has to match; beginning with "ar" is not enough.
  EXPECT_FALSE(IsRightToLeftUiLanguage("ar-EG"));
}

}  // namespace
