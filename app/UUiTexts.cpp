/*
 * Picks the host's interface language and looks up its texts in a table compiled into the program.
 * A Windows language identifier is reduced to one of the codes in kLanguages, and that code then
 * selects the column in the row of the requested key. Both steps have a fallback instead of an
 * error: an identifier or code that is not covered leads to English, and an unknown key is
 * returned as its own text. The table is constant and nothing is cached, so the lookups depend on
 * no earlier call.
 */
#include "app/UUiTexts.h"

#include <array>

#include "common/TextUtil.h"
#include "platform/ui/UiLanguage.h"

namespace {

// Sizes both the code list and each row of texts, so the two always have the same number of
// columns. A new language needs a code in kLanguages and a text at the same position in each row.
// A row with too few texts still compiles: its last columns are then empty and would show as blank
// text.
constexpr size_t kLanguageCount = 11;

// The table's column order; "en" first, then the order in which languages are tried.
constexpr std::array<std::string_view, kLanguageCount> kLanguages = {"en", "zh-CN", "zh-TW", "ja", "ru", "fr",
                                                                      "de", "es",    "pt",    "ko", "ar"};

// One row of the table. The position in Texts is the language's position in kLanguages, so the
// texts cannot be reordered on their own; the language names behind them are only comments. The
// views point at string literals, which live as long as the program, so a row owns nothing.
struct TUiText {
  std::string_view Key;
  std::array<std::string_view, kLanguageCount> Texts;
};

// Every key has a text in every language. Leading blanks and the blank before a
// French colon belong to the texts.
constexpr std::array<TUiText, 15> kUiTexts = {{
    {"app.title",
     {
      "Pellokin Anti-Addiction System",  // en
      "Pellokin防沉迷系统",  // zh-CN
      "Pellokin防沉迷系統",  // zh-TW
      "Pellokin利用制限システム",  // ja
      "Система защиты от зависимости Pellokin",  // ru
      "Système anti-addiction Pellokin",  // fr
      "Pellokin Anti-Sucht-System",  // de
      "Sistema antiadicción Pellokin",  // es
      "Sistema anti-vício Pellokin",  // pt
      "Pellokin 중독 방지 시스템",  // ko
      "نظام Pellokin لمكافحة الإدمان",  // ar
     }},
    {"tray.restore_hint",
     {
      "Double-click here to restore the main window",  // en
      "双击此处可恢复窗口显示",  // zh-CN
      "雙擊此處可恢復視窗顯示",  // zh-TW
      "ここをダブルクリックしてメイン画面を復元",  // ja
      "Дважды щелкните здесь, чтобы восстановить окно",  // ru
      "Double-cliquez ici pour restaurer la fenêtre principale",  // fr
      "Doppelklicken Sie hier, um das Hauptfenster wiederherzustellen",  // de
      "Haga doble clic aquí para restaurar la ventana principal",  // es
      "Clique duas vezes aqui para restaurar a janela principal",  // pt
      "여기를 더블 클릭하면 메인 창이 복원됩니다",  // ko
      "انقر نقرا مزدوجا هنا لاستعادة النافذة الرئيسية",  // ar
     }},
    {"tray.show",
     {
      "Show",  // en
      "显示",  // zh-CN
      "顯示",  // zh-TW
      "表示",  // ja
      "Показать",  // ru
      "Afficher",  // fr
      "Anzeigen",  // de
      "Mostrar",  // es
      "Exibir",  // pt
      "표시",  // ko
      "إظهار",  // ar
     }},
    {"tray.hide",
     {
      "Hide",  // en
      "隐藏",  // zh-CN
      "隱藏",  // zh-TW
      "隠す",  // ja
      "Скрыть",  // ru
      "Masquer",  // fr
      "Ausblenden",  // de
      "Ocultar",  // es
      "Ocultar",  // pt
      "숨기기",  // ko
      "إخفاء",  // ar
     }},
    {"tray.quit",
     {
      "Quit",  // en
      "退出",  // zh-CN
      "結束",  // zh-TW
      "終了",  // ja
      "Выход",  // ru
      "Quitter",  // fr
      "Beenden",  // de
      "Salir",  // es
      "Sair",  // pt
      "종료",  // ko
      "إنهاء",  // ar
     }},
    {"loading.webview",
     {
      "Loading ...",  // en
      "正在加载 ...",  // zh-CN
      "正在載入 ...",  // zh-TW
      " を読み込み中...",  // ja
      "Загрузка WebView2...",  // ru
      "Chargement de ...",  // fr
      "WebView2 wird geladen...",  // de
      "Cargando ...",  // es
      "Carregando WebView2...",  // pt
      " 로드 중...",  // ko
      "جاري تحميل ...",  // ar
     }},
    {"loading.wait",
     {
      "Please wait...",  // en
      "请稍候...",  // zh-CN
      "請稍候...",  // zh-TW
      "しばらくお待ちください...",  // ja
      "Пожалуйста, подождите...",  // ru
      "Veuillez patienter...",  // fr
      "Bitte warten...",  // de
      "Por favor, espere...",  // es
      "Aguarde...",  // pt
      "잠시만 기다려 주세요...",  // ko
      "يرجى الانتظار...",  // ar
     }},
    {"err.cache_dir_create",
     {
      "Failed to create WebView2 cache folder: ",  // en
      "创建 WebView2 缓存目录失败：",  // zh-CN
      "建立 WebView2 快取目錄失敗：",  // zh-TW
      "WebView2 キャッシュフォルダの作成に失敗しました: ",  // ja
      "Не удалось создать папку кэша WebView2: ",  // ru
      "Échec de la création du dossier de cache WebView2 : ",  // fr
      "WebView2-Cacheordner konnte nicht erstellt werden: ",  // de
      "No se pudo crear la carpeta de caché de WebView2: ",  // es
      "Falha ao criar a pasta de cache do WebView2: ",  // pt
      "WebView2 캐시 폴더 생성 실패: ",  // ko
      "فشل إنشاء مجلد ذاكرة التخزين المؤقت لـ WebView2: ",  // ar
     }},
    {"err.loader_init",
     {
      "WebView2 Loader initialization failed: ",  // en
      "WebView2 Loader 初始化失败：",  // zh-CN
      "WebView2 Loader 初始化失敗：",  // zh-TW
      "WebView2 Loader の初期化に失敗しました: ",  // ja
      "Не удалось инициализировать WebView2 Loader: ",  // ru
      "Échec de l'initialisation de WebView2 Loader : ",  // fr
      "Initialisierung von WebView2 Loader fehlgeschlagen: ",  // de
      "Error al inicializar WebView2 Loader: ",  // es
      "Falha na inicialização do WebView2 Loader: ",  // pt
      "WebView2 Loader 초기화 실패: ",  // ko
      "فشل تهيئة WebView2 Loader: ",  // ar
     }},
    {"err.loader_timeout",
     {
      "WebView2 Loader initialization timeout (5 seconds).",  // en
      "WebView2 Loader 初始化超时（5秒）。",  // zh-CN
      "WebView2 Loader 初始化逾時（5秒）。",  // zh-TW
      "WebView2 Loader の初期化がタイムアウトしました（5秒）。",  // ja
      "Тайм-аут инициализации WebView2 Loader (5 секунд).",  // ru
      "Délai d'initialisation de WebView2 Loader dépassé (5 secondes).",  // fr
      "Zeitüberschreitung bei der Initialisierung von WebView2 Loader (5 Sekunden).",  // de
      "Tiempo de espera agotado al inicializar WebView2 Loader (5 segundos).",  // es
      "Tempo esgotado na inicialização do WebView2 Loader (5 segundos).",  // pt
      "WebView2 Loader 초기화 시간 초과(5초).",  // ko
      "انتهت مهلة تهيئة WebView2 Loader (5 ثوان).",  // ar
     }},
    {"err.create_browser",
     {
      "WebView creation failed: CreateBrowser returned False. Please check WebView2 Runtime/permissions/environment.",  // en
      "WebView 创建失败：CreateBrowser 返回 False。请检查 WebView2 Runtime/权限/环境初始化。",  // zh-CN
      "WebView 建立失敗：CreateBrowser 回傳 False。請檢查 WebView2 Runtime/權限/環境初始化。",  // zh-TW
      "WebView の作成に失敗しました：CreateBrowser が False を返しました。WebView2 Runtime/権限/環境を確認してください。",  // ja
      "Не удалось создать WebView: CreateBrowser вернул False. Проверьте WebView2 Runtime/права/среду.",  // ru
      "Échec de création de WebView : CreateBrowser a retourné False. Vérifiez WebView2 Runtime/permissions/environnement.",  // fr
      "WebView-Erstellung fehlgeschlagen: CreateBrowser gab False zurück. Bitte WebView2 Runtime/Berechtigungen/Umgebung prüfen.",  // de
      "Error al crear WebView: CreateBrowser devolvió False. Verifique WebView2 Runtime/permisos/entorno.",  // es
      "Falha ao criar o WebView: CreateBrowser retornou False. Verifique WebView2 Runtime/permissões/ambiente.",  // pt
      "WebView 생성 실패: CreateBrowser가 False를 반환했습니다. WebView2 Runtime/권한/환경을 확인하세요.",  // ko
      "فشل إنشاء WebView: أعاد CreateBrowser القيمة False. يرجى التحقق من WebView2 Runtime/الأذونات/البيئة.",  // ar
     }},
    {"err.webview_init",
     {
      "WebView2 initialization failed: ",  // en
      "WebView2 初始化失败：",  // zh-CN
      "WebView2 初始化失敗：",  // zh-TW
      "WebView2 の初期化に失敗しました: ",  // ja
      "Ошибка инициализации WebView2: ",  // ru
      "Échec de l'initialisation de WebView2 : ",  // fr
      "WebView2-Initialisierung fehlgeschlagen: ",  // de
      "Error de inicialización de WebView2: ",  // es
      "Falha na inicialização do WebView2: ",  // pt
      "WebView2 초기화 실패: ",  // ko
      "فشل تهيئة WebView2: ",  // ar
     }},
    {"err.navigate_entry",
     {
      "Failed to navigate to entry page: ",  // en
      "导航到入口页面失败：",  // zh-CN
      "導向入口頁面失敗：",  // zh-TW
      "エントリページへの遷移に失敗しました: ",  // ja
      "Не удалось перейти на стартовую страницу: ",  // ru
      "Échec de navigation vers la page d'entrée : ",  // fr
      "Navigation zur Einstiegsseite fehlgeschlagen: ",  // de
      "Error al navegar a la página de entrada: ",  // es
      "Falha ao navegar para a página inicial: ",  // pt
      "진입 페이지로 이동 실패: ",  // ko
      "فشل الانتقال إلى صفحة الدخول: ",  // ar
     }},
    {"err.webview_crashed",
     {
      "The page has stopped working and could not be recovered. Please restart the program.",  // en
      "页面已停止工作且无法恢复，请重新启动程序。",  // zh-CN
      "頁面已停止運作且無法復原，請重新啟動程式。",  // zh-TW
      "ページが動作を停止し、復旧できませんでした。プログラムを再起動してください。",  // ja
      "Страница перестала работать, восстановить её не удалось. Перезапустите программу.",  // ru
      "La page a cessé de fonctionner et n'a pas pu être rétablie. Veuillez redémarrer le programme.",  // fr
      "Die Seite funktioniert nicht mehr und konnte nicht wiederhergestellt werden. Bitte starten Sie das Programm neu.",  // de
      "La página dejó de funcionar y no se pudo recuperar. Reinicie el programa.",  // es
      "A página parou de funcionar e não pôde ser recuperada. Reinicie o programa.",  // pt
      "페이지가 작동을 멈췄으며 복구할 수 없습니다. 프로그램을 다시 시작하세요.",  // ko
      "توقفت الصفحة عن العمل وتعذر استعادتها. يرجى إعادة تشغيل البرنامج.",  // ar
     }},
    {"err.instance_unanswered",
     {
      "The program is already running but does not respond. Please wait a moment and try again, or end the running program.",  // en
      "程序已在运行，但没有响应。请稍后再试，或结束正在运行的程序。",  // zh-CN
      "程式已在執行，但沒有回應。請稍後再試，或結束正在執行的程式。",  // zh-TW
      "プログラムは既に実行中ですが、応答しません。しばらくしてからもう一度お試しいただくか、実行中のプログラムを終了してください。",  // ja
      "Программа уже запущена, но не отвечает. Подождите немного и повторите попытку или завершите запущенную программу.",  // ru
      "Le programme est déjà en cours d'exécution mais ne répond pas. Patientez un instant et réessayez, ou fermez le programme en cours.",  // fr
      "Das Programm läuft bereits, reagiert aber nicht. Bitte warten Sie einen Moment und versuchen Sie es erneut, oder beenden Sie das laufende Programm.",  // de
      "El programa ya se está ejecutando pero no responde. Espere un momento y vuelva a intentarlo, o cierre el programa en ejecución.",  // es
      "O programa já está em execução, mas não responde. Aguarde um momento e tente novamente, ou encerre o programa em execução.",  // pt
      "프로그램이 이미 실행 중이지만 응답하지 않습니다. 잠시 후 다시 시도하거나 실행 중인 프로그램을 종료하세요.",  // ko
      "البرنامج قيد التشغيل بالفعل لكنه لا يستجيب. يرجى الانتظار قليلا والمحاولة مرة أخرى، أو إنهاء البرنامج قيد التشغيل.",  // ar
     }},
}};

}  // namespace

// Asks for the user's language first and for the system's only when that gives no identifier. The
// result is always a code that TranslateUiText and IsRightToLeftUiLanguage understand.
std::string DetectUiLanguage() {
  uint16_t id = Ui::GetUserDefaultUILanguage();
  // Zero counts as no answer. If the system's identifier is zero too, the mapping below finds no
  // primary language and returns "en".
  if (id == 0) id = Ui::GetSystemDefaultUILanguage();
  return UiLanguageFromLangId(id);
}

// Splits the identifier into its two parts and decides by the primary language; only Chinese needs
// the sub-language as well. For example, 0x0C0C splits into primary 0x0C and sub-language 3 and
// gives "fr", just as 0x040C does with sub-language 1. The codes returned must be spelled as in
// kLanguages, since a code that matches no column there silently shows English.
std::string UiLanguageFromLangId(uint16_t langId) {
  const unsigned primary = langId & 0x3FFu;
  // The identifier has 16 bits, so the shift leaves just the top six, a value from 0 to 63, and no
  // mask is needed.
  const unsigned sub = static_cast<unsigned>(langId) >> 10;
  switch (primary) {
    case 0x01: return "ar";
    // The script differs by region here, so the primary language alone cannot choose the column.
    // 0x0404 has sub-language 1 and gives "zh-TW"; 0x0804 has sub-language 2 and gives "zh-CN".
    case 0x04:
      if (sub == 0x01 || sub == 0x03) return "zh-TW";
      if (sub == 0x02 || sub == 0x04) return "zh-CN";
      // Reached for the remaining sub-languages, including 0, the identifier that names Chinese
      // without a region.
      return "en";
    case 0x07: return "de";
    case 0x0A: return "es";
    case 0x0C: return "fr";
    case 0x11: return "ja";
    case 0x12: return "ko";
    case 0x16: return "pt";
    case 0x19: return "ru";
    // Covers English itself, such as 0x0409 with primary 0x09, as well as each language without a
    // column and the identifier 0.
    default: return "en";
  }
}

// Finds the row by key, then the column by language. For "DE" and "tray.quit" the fifth row
// matches, the code matches column 6 and the result is "Beenden". The result is a copy of its own,
// so it stays valid after the caller's key and language are gone.
std::string TranslateUiText(std::string_view language, std::string_view key) {
  const TUiText* entry = nullptr;
  // Keys are compared exactly, letter case included. The loop runs through the whole table, so if
  // a key were ever entered twice, the later row would win.
  for (const TUiText& text : kUiTexts)
    if (text.Key == key) entry = &text;
  // Returning the key keeps a mistyped or missing key visible on screen instead of showing
  // nothing, and it protects the uses of entry below from a null pointer.
  if (entry == nullptr) return std::string(key);
  // Starts at 1 because column 0 is the fallback after the loop: "en" matches nothing here and
  // still gets its own text. The whole code has to match, so "fr-CA" or a bare "zh" does not find
  // a column.
  for (size_t column = 1; column < kLanguageCount; ++column)
    if (EqualsNoCaseAscii(language, kLanguages[column])) return std::string(entry->Texts[column]);
  // Column 0 has to remain English, because both "en" and the codes without a column end here.
  return std::string(entry->Texts[0]);
}

// Tests the one right-to-left code in kLanguages by name, apart from the table. Another such
// language added there has to be added here too, or its texts would be treated as left to right.
// An empty or unknown code gives false, which fits the English text it gets from TranslateUiText.
bool IsRightToLeftUiLanguage(std::string_view language) { return EqualsNoCaseAscii(language, "ar"); }
