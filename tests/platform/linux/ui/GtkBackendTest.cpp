// The GTK backend in real windows. Runs on a private X display with a window manager
// and, unless PELLOKIN_NO_TRAY=1, a notification area (scripts/with-desktop.sh). The
// suite GtkBackendTray needs the notification area, GtkBackendNoTray a desktop
// without one: ctest's filters pick them (tests/CMakeLists.txt).
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtk/gtkx.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/UMainForm.h"
#include "platform/linux/GRef.h"
#include "platform/linux/ui/GtkApplicationIcon.h"
#include "platform/linux/ui/GtkPowerEvents.h"
#include "platform/linux/ui/LocaleLangId.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Timer.h"
#include "platform/ui/TrayIcon.h"
#include "tests/platform/linux/ui/ApplicationIconCheck.h"
#include "tests/support/TestSupport.h"
#include "tests/support/UiPump.h"

namespace {

using TestSupport::IsApplicationIconImage;
using TestSupport::PumpFor;
using TestSupport::PumpUntil;

bool HasTrace(const TestSupport::TDebugCapture& capture, const std::string& message) {
  for (const std::string& line : capture.Lines())
    if (line.size() > 26 && line.substr(26) == message) return true;
  return false;
}

GtkWindow* WindowOf(Ui::TForm& form) { return GTK_WINDOW(form.Handle()); }

class GtkBackend : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Ui::Application->Initialize(); }
};
// On a desktop with a notification area.
class GtkBackendTray : public GtkBackend {};
// On a desktop without one.
class GtkBackendNoTray : public GtkBackend {};

TEST(LocaleLangId, FromLocaleNames) {
  const struct {
    const char* Name;
    uint16_t Id;
  } cases[] = {
      {"zh_TW.UTF-8", 0x0404}, {"zh_HK", 0x0C04},      {"zh_CN.utf8", 0x0804}, {"zh_SG", 0x1004},
      {"zh_MO", 0x1404},       {"zh", 0x0804},         {"pt_BR.UTF-8", 0x0416}, {"pt_PT", 0x0816},
      {"ar_EG.UTF-8", 0x0C01}, {"ar", 0x0401},         {"de_AT@euro", 0x0C07}, {"en_GB", 0x0809},
      {"es_MX", 0x080A},       {"es", 0x0C0A},         {"fr-CA", 0x0C0C},      {"ja_JP.eucJP", 0x0411},
      {"ko_KR", 0x0412},       {"ru_UA", 0x0419},      {"it_IT", 0x0410},      {"C", 0},
      {"POSIX", 0},            {"C.UTF-8", 0},         {"", 0},                {"xx_YY", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(Ui::Gtk::LangIdFromLocaleName(c.Name), c.Id) << c.Name;
  const char* const names[] = {"C.UTF-8", "zh_TW", nullptr};
  EXPECT_EQ(Ui::Gtk::LangIdFromLanguageNames(names), 0x0404);
  const char* const none[] = {"C", nullptr};
  EXPECT_EQ(Ui::Gtk::LangIdFromLanguageNames(none), 0);
}

TEST_F(GtkBackend, FormRaisesDoShowBeforeMapAndShowsCentredWhite) {
  struct TProbeForm : Ui::TForm {
    using Ui::TForm::TForm;
    int Shows = 0;
    bool MappedAtDoShow = true;
    int Resizes = 0;
    void DoShow() override {
      ++Shows;
      MappedAtDoShow = gtk_widget_get_mapped(GTK_WIDGET(Handle()));
    }
    void Resize() override { ++Resizes; }
  } form(nullptr);
  form.SetSize(640, 400);
  form.SetPosition(Ui::TPosition::poScreenCenter);
  form.SetColor(Ui::clWhite);
  form.SetCaption("probe");
  form.Show();
  EXPECT_EQ(form.Shows, 1);
  EXPECT_FALSE(form.MappedAtDoShow);
  ASSERT_TRUE(PumpUntil([&] { return gtk_widget_get_mapped(GTK_WIDGET(WindowOf(form))) && form.Resizes > 0; }));
  PumpFor(300);  // let the first frame be painted

  int width = 0;
  int height = 0;
  gtk_window_get_size(WindowOf(form), &width, &height);
  EXPECT_EQ(width, 640);
  EXPECT_EQ(height, 400);
  GdkWindow* gdkWindow = gtk_widget_get_window(GTK_WIDGET(WindowOf(form)));
  // The outer window, with the frame that the window manager adds, is centred. On a
  // loaded machine the window manager may frame and place the window a while after it
  // is mapped, so the frame is looked at until it is centred, within a bound.
  GdkRectangle frame{};
  GdkScreen* screen = gdk_screen_get_default();
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  const int screenWidth = gdk_screen_get_width(screen);
  const int screenHeight = gdk_screen_get_height(screen);
  G_GNUC_END_IGNORE_DEPRECATIONS
  const auto centred = [&] {
    gdk_window_get_frame_extents(gdkWindow, &frame);
    return std::abs(frame.x + frame.width / 2 - screenWidth / 2) <= 2 &&
           std::abs(frame.y + frame.height / 2 - screenHeight / 2) <= 2;
  };
  PumpUntil(centred, 10000);
  EXPECT_NEAR(frame.x + frame.width / 2, screenWidth / 2, 2);
  EXPECT_NEAR(frame.y + frame.height / 2, screenHeight / 2, 2);

  GdkPixbuf* pixel = gdk_pixbuf_get_from_window(gdkWindow, width / 2, height / 2, 1, 1);
  ASSERT_NE(pixel, nullptr);
  const guchar* rgb = gdk_pixbuf_get_pixels(pixel);
  EXPECT_EQ(rgb[0], 255);
  EXPECT_EQ(rgb[1], 255);
  EXPECT_EQ(rgb[2], 255);
  g_object_unref(pixel);
}

// The main window is 1280 x 820 logical pixels where the work area holds that: on a
// scaled display (GDK_SCALE=2) twice as many device pixels, not the same number.
TEST_F(GtkBackend, MainWindowKeepsItsSizeInLogicalPixels) {
  TMainForm form(nullptr);
  form.Show();
  GtkWidget* widget = GTK_WIDGET(WindowOf(form));
  ASSERT_TRUE(PumpUntil([&] { return gtk_widget_get_mapped(widget); }));
  GdkWindow* gdkWindow = gtk_widget_get_window(widget);
  GdkRectangle area{};
  gdk_monitor_get_workarea(gdk_display_get_monitor_at_window(gdk_window_get_display(gdkWindow), gdkWindow), &area);
  if (area.width < 1400 || area.height < 900) GTEST_SKIP() << "the work area is too small for the whole window";
  const int scale = gdk_window_get_scale_factor(gdkWindow);
  int width = 0;
  int height = 0;
  gtk_window_get_size(WindowOf(form), &width, &height);
  EXPECT_EQ(width, 1280);
  EXPECT_EQ(height, 820);
  Window root = 0;
  int x = 0;
  int y = 0;
  unsigned int deviceWidth = 0;
  unsigned int deviceHeight = 0;
  unsigned int border = 0;
  unsigned int depth = 0;
  XGetGeometry(GDK_WINDOW_XDISPLAY(gdkWindow), GDK_WINDOW_XID(gdkWindow), &root, &x, &y, &deviceWidth, &deviceHeight,
               &border, &depth);
  EXPECT_EQ(deviceWidth, 1280u * static_cast<unsigned>(scale));
  EXPECT_EQ(deviceHeight, 820u * static_cast<unsigned>(scale));
}

// A window asked for larger than the screen comes out within the work area, frame
// included, and centred.
TEST_F(GtkBackend, FormNeverComesOutLargerThanTheWorkArea) {
  Ui::TForm form(nullptr);
  form.SetSize(4000, 3000);
  form.SetPosition(Ui::TPosition::poScreenCenter);
  form.Show();
  GtkWidget* widget = GTK_WIDGET(WindowOf(form));
  ASSERT_TRUE(PumpUntil([&] { return gtk_widget_get_mapped(widget); }));
  GdkWindow* gdkWindow = gtk_widget_get_window(widget);
  GdkRectangle area{};
  gdk_monitor_get_workarea(gdk_display_get_monitor_at_window(gdk_window_get_display(gdkWindow), gdkWindow), &area);
  GdkRectangle frame{};
  EXPECT_TRUE(PumpUntil([&] {
    gdk_window_get_frame_extents(gdkWindow, &frame);
    return frame.width <= area.width && frame.height <= area.height && frame.x >= area.x && frame.y >= area.y &&
           frame.x + frame.width <= area.x + area.width && frame.y + frame.height <= area.y + area.height;
  })) << frame.x << "," << frame.y << " " << frame.width << "x" << frame.height << " in " << area.x << "," << area.y
      << " " << area.width << "x" << area.height;
}

TEST_F(GtkBackend, WindowManagerCloseReachesTheFormAsWmClose) {
  struct TCloseProbe : Ui::TForm {
    using Ui::TForm::TForm;
    int Closes = 0;
    void WndProc(Ui::TMessage& message) override {
      if (message.Msg == WM_CLOSE) ++Closes;
      Ui::TForm::WndProc(message);
    }
  } form(nullptr);
  form.SetSize(300, 200);
  form.Show();
  ASSERT_TRUE(PumpUntil([&] { return gtk_widget_get_mapped(GTK_WIDGET(WindowOf(form))); }));
  gtk_window_close(WindowOf(form));
  ASSERT_TRUE(PumpUntil([&] { return form.Closes == 1; }));
  EXPECT_FALSE(form.Visible());
  EXPECT_FALSE(gtk_widget_get_visible(GTK_WIDGET(WindowOf(form))));  // hidden, still there
}

TEST_F(GtkBackend, SleepAndWakeReachEveryFormAsPowerBroadcast) {
  struct TPowerProbe : Ui::TForm {
    using Ui::TForm::TForm;
    std::vector<uintptr_t> Events;
    void WndProc(Ui::TMessage& message) override {
      if (message.Msg == WM_POWERBROADCAST) Events.push_back(message.WParam);
      Ui::TForm::WndProc(message);
    }
  } first(nullptr), second(nullptr);
  Ui::Gtk::HandlePrepareForSleep(true);
  Ui::Gtk::HandlePrepareForSleep(false);
  const std::vector<uintptr_t> expected{PBT_APMSUSPEND, PBT_APMRESUMESUSPEND};
  EXPECT_EQ(first.Events, expected);
  EXPECT_EQ(second.Events, expected);
}

TEST_F(GtkBackend, TimerFiresOnTheLoopAndMayFreeItself) {
  int fired = 0;
  auto* timer = new Ui::TTimer(nullptr);
  timer->SetInterval(30);
  const auto start = std::chrono::steady_clock::now();
  timer->SetOnTimer([&](Ui::TComponent*) {
    if (++fired == 3) Ui::FreeAndNil(timer);
  });
  ASSERT_TRUE(PumpUntil([&] { return timer == nullptr; }));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(90));
  PumpFor(100);
  EXPECT_EQ(fired, 3);
}

TEST_F(GtkBackend, SynchronizeRunsOnTheUiThread) {
  const auto uiThread = std::this_thread::get_id();
  std::thread::id ranOn;
  std::atomic<bool> done{false};
  std::thread worker([&] {
    Ui::Application->Synchronize([&] { ranOn = std::this_thread::get_id(); });
    done = true;
  });
  EXPECT_TRUE(PumpUntil([&] { return done.load(); }));
  worker.join();
  EXPECT_EQ(ranOn, uiThread);
}

TEST_F(GtkBackend, MessageBoxIsModalWithOneTextOkAndNoIcon) {
  struct TSeen {
    std::string Text;
    GtkMessageType Type = GTK_MESSAGE_INFO;
    bool Modal = false;
    GtkWindowPosition Position = GTK_WIN_POS_NONE;
  } seen;
  g_timeout_add(
      200,
      [](gpointer data) -> gboolean {
        auto* result = static_cast<TSeen*>(data);
        GList* windows = gtk_window_list_toplevels();
        for (GList* item = windows; item != nullptr; item = item->next) {
          if (!GTK_IS_MESSAGE_DIALOG(item->data)) continue;
          GtkMessageDialog* dialog = GTK_MESSAGE_DIALOG(item->data);
          gchar* text = nullptr;
          g_object_get(dialog, "text", &text, "message-type", &result->Type, nullptr);
          result->Text = text != nullptr ? text : "";
          g_free(text);
          result->Modal = gtk_window_get_modal(GTK_WINDOW(dialog));
          g_object_get(dialog, "window-position", &result->Position, nullptr);
          gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
        }
        g_list_free(windows);
        return G_SOURCE_REMOVE;
      },
      &seen);
  Ui::ShowMessageBox("Something failed: detail");
  EXPECT_EQ(seen.Text, "Something failed: detail");
  EXPECT_EQ(seen.Type, GTK_MESSAGE_OTHER);
  EXPECT_TRUE(seen.Modal);
  EXPECT_EQ(seen.Position, GTK_WIN_POS_CENTER);
}

// Asks the window manager to minimise the window until the outcome shows. A request
// that arrives while the manager is still taking a new window in can be lost, so it
// is sent again. A loaded machine can be slow at every step: the budget is generous
// and only a failure spends it.
::testing::AssertionResult MinimiseThroughWindowManager(Ui::TForm& form, const std::function<bool()>& outcome) {
  // First the manager frames the window (its frame is larger than the window).
  GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(WindowOf(form)));
  const bool framed = PumpUntil(
      [&] {
        GdkRectangle frame{};
        gdk_window_get_frame_extents(window, &frame);
        return frame.height > gdk_window_get_height(window);
      },
      20000);
  if (!framed) return ::testing::AssertionFailure() << "the window manager did not frame the window";
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < end) {
    gtk_window_iconify(WindowOf(form));
    if (PumpUntil(outcome, 3000)) return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "the window manager did not minimise the window";
}

// The first widget of a type below a widget, depth first.
GtkWidget* FindWidget(GtkWidget* root, GType type) {
  if (G_TYPE_CHECK_INSTANCE_TYPE(root, type)) return root;
  if (!GTK_IS_CONTAINER(root)) return nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(root));
  GtkWidget* found = nullptr;
  for (GList* item = children; item != nullptr && found == nullptr; item = item->next)
    found = FindWidget(GTK_WIDGET(item->data), type);
  g_list_free(children);
  return found;
}

TEST_F(GtkBackend, OverlayCoversTheClientAreaAndFollowsItsSize) {
  TMainForm form(nullptr);
  form.Show();
  GtkWidget* window = GTK_WIDGET(WindowOf(form));
  ASSERT_TRUE(PumpUntil([&] { return gtk_widget_get_mapped(window); }));
  GtkWidget* panel = FindWidget(window, GTK_TYPE_EVENT_BOX);
  GtkWidget* label = FindWidget(window, GTK_TYPE_LABEL);
  ASSERT_NE(panel, nullptr);
  ASSERT_NE(label, nullptr);
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(label)), "Loading ...\r\nPlease wait...");
  for (const auto& size : {std::pair{1280, 820}, std::pair{700, 300}}) {
    if (size.first != 1280) gtk_window_resize(WindowOf(form), size.first, size.second);
    ASSERT_TRUE(PumpUntil([&] {
      return gtk_widget_get_allocated_width(panel) == size.first && gtk_widget_get_allocated_height(panel) == size.second;
    })) << size.first << "x" << size.second << ": " << gtk_widget_get_allocated_width(panel) << "x"
        << gtk_widget_get_allocated_height(panel);
  }
  // The dots move on the window's own timer.
  ASSERT_TRUE(PumpUntil([&] { return std::string(gtk_label_get_text(GTK_LABEL(label))).rfind("Loading ....", 0) == 0; },
                        1000));
}

// The X window of the tray icon: the plug that the notification area embeds.
bool FindTrayIconCentre(int& x, int& y) {
  int found = 0;
  GList* windows = gtk_window_list_toplevels();
  for (GList* item = windows; item != nullptr; item = item->next) {
    if (!GTK_IS_PLUG(item->data) || !gtk_plug_get_embedded(GTK_PLUG(item->data)) ||
        !gtk_widget_get_mapped(GTK_WIDGET(item->data)))
      continue;
    GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(item->data));
    gdk_window_get_origin(window, &x, &y);
    x += gdk_window_get_width(window) / 2;
    y += gdk_window_get_height(window) / 2;
    ++found;
  }
  g_list_free(windows);
  return found == 1;  // the icon of this test only
}

TEST_F(GtkBackendTray, MainWindowHidesToTheTrayAndADoubleClickBringsItBack) {
  TestSupport::TDebugCapture capture;
  TMainForm form(nullptr);
  form.Show();
  ASSERT_TRUE(PumpUntil([&] { return gtk_widget_get_mapped(GTK_WIDGET(WindowOf(form))); }));
  int x = 0;
  int y = 0;
  ASSERT_TRUE(PumpUntil([&] { return FindTrayIconCentre(x, y); }, 20000)) << "the tray icon was not embedded";
  PumpFor(500);  // the window manager takes the new window in

  // The window manager minimises the window, as the title bar's button does. The icon is
  // in the notification area already, so the first minimise that takes effect must hide
  // the window rather than leave it minimised.
  ASSERT_TRUE(MinimiseThroughWindowManager(
      form, [&] { return !form.Visible() || form.WindowState() == Ui::TWindowState::wsMinimized; }));
  ASSERT_FALSE(form.Visible()) << "the window was minimised instead of hidden to the tray";
  EXPECT_TRUE(HasTrace(capture, "用户点击最小化：主窗口已隐藏（未销毁），可通过托盘恢复。"));
  PumpFor(300);
  EXPECT_FALSE(gtk_widget_get_mapped(GTK_WIDGET(WindowOf(form))));

  // A real double-click on the icon, through the X server.
  ASSERT_TRUE(FindTrayIconCentre(x, y));
  const std::string click = "xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) +
                            " click --repeat 2 --delay 60 1";
  std::thread clicker([&] { EXPECT_EQ(std::system(click.c_str()), 0); });
  const bool restored =
      PumpUntil([&] { return form.Visible() && gtk_widget_get_mapped(GTK_WIDGET(WindowOf(form))); }, 20000);
  clicker.join();
  ASSERT_TRUE(restored);
  EXPECT_TRUE(HasTrace(capture, "从托盘恢复：主窗口已显示。"));
  PumpFor(300);
  EXPECT_EQ(form.WindowState(), Ui::TWindowState::wsNormal);
}

TEST_F(GtkBackendNoTray, MinimiseKeepsTheWindow) {
  TestSupport::TDebugCapture capture;
  TMainForm form(nullptr);
  form.Show();
  ASSERT_TRUE(PumpUntil([&] { return gtk_widget_get_mapped(GTK_WIDGET(WindowOf(form))); }));
  PumpFor(500);
  ASSERT_TRUE(MinimiseThroughWindowManager(form, [&] { return form.WindowState() == Ui::TWindowState::wsMinimized; }));
  PumpFor(300);
  EXPECT_TRUE(form.Visible());
  EXPECT_FALSE(HasTrace(capture, "用户点击最小化：主窗口已隐藏（未销毁），可通过托盘恢复。"));
}

// The icon list of a window as the window manager reads it: _NET_WM_ICON, a row of
// width, height and ARGB pixels per image (32-bit items, held in longs by Xlib).
struct TWindowIcon {
  int Width = 0;
  int Height = 0;
  std::vector<unsigned long> Argb;
};

std::vector<TWindowIcon> WindowManagerIcons(GtkWidget* window) {
  std::vector<TWindowIcon> icons;
  GdkAtom type = GDK_NONE;
  gint format = 0;
  gint length = 0;
  guchar* data = nullptr;
  if (!gdk_property_get(gtk_widget_get_window(window), gdk_atom_intern_static_string("_NET_WM_ICON"),
                        gdk_atom_intern_static_string("CARDINAL"), 0, G_MAXLONG, FALSE, &type, &format, &length, &data))
    return icons;
  const auto* items = reinterpret_cast<const unsigned long*>(data);
  const size_t count = format == 32 ? static_cast<size_t>(length) / sizeof(long) : 0;
  for (size_t at = 0; at + 2 <= count;) {
    TWindowIcon icon{static_cast<int>(items[at]), static_cast<int>(items[at + 1]), {}};
    const size_t pixels = static_cast<size_t>(icon.Width) * static_cast<size_t>(icon.Height);
    if (at + 2 + pixels > count) break;
    icon.Argb.assign(items + at + 2, items + at + 2 + pixels);
    icons.push_back(std::move(icon));
    at += 2 + pixels;
  }
  g_free(data);
  return icons;
}

// The image that the notification area shows: the picture of the one X11 tray icon
// (GTK keeps it as a cairo surface); empty until there is one.
Platform::TGRef<GdkPixbuf> ShownTrayImage() {
  Platform::TGRef<GdkPixbuf> shown;
  GList* windows = gtk_window_list_toplevels();
  for (GList* item = windows; item != nullptr; item = item->next) {
    if (!GTK_IS_PLUG(item->data) || !gtk_plug_get_embedded(GTK_PLUG(item->data))) continue;
    GtkWidget* image = FindWidget(GTK_WIDGET(item->data), GTK_TYPE_IMAGE);
    if (image == nullptr || gtk_image_get_storage_type(GTK_IMAGE(image)) != GTK_IMAGE_SURFACE) continue;
    cairo_surface_t* surface = nullptr;
    g_object_get(image, "surface", &surface, nullptr);
    if (surface == nullptr) continue;
    if (cairo_surface_get_type(surface) == CAIRO_SURFACE_TYPE_IMAGE)
      shown = Platform::TGRef<GdkPixbuf>::Take(gdk_pixbuf_get_from_surface(
          surface, 0, 0, cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface)));
    cairo_surface_destroy(surface);
  }
  g_list_free(windows);
  return shown;
}

// The height that the notification area gives the one X11 tray icon; 0 without one.
int TrayIconSlotHeight() {
  int height = 0;
  GList* windows = gtk_window_list_toplevels();
  for (GList* item = windows; item != nullptr; item = item->next)
    if (GTK_IS_PLUG(item->data) && gtk_plug_get_embedded(GTK_PLUG(item->data)))
      height = gtk_widget_get_allocated_height(GTK_WIDGET(item->data));
  g_list_free(windows);
  return height;
}

TEST_F(GtkBackend, TheApplicationIconIsTheEmbeddedImage) {
  const Ui::TIcon icon = Ui::Application->Icon();
  ASSERT_NE(icon.Handle, 0);
  auto* image = reinterpret_cast<GdkPixbuf*>(icon.Handle);
  ASSERT_TRUE(GDK_IS_PIXBUF(image));
  EXPECT_TRUE(IsApplicationIconImage(image));
  EXPECT_EQ(gdk_pixbuf_get_width(image), TestSupport::ApplicationIconSizes().back()) << "the largest size";

  // Each embedded size is there, and each is the image drawn at that size.
  std::vector<int> sizes;
  for (const auto& embedded : Ui::Gtk::ApplicationIconImages()) {
    sizes.push_back(gdk_pixbuf_get_width(embedded.Get()));
    EXPECT_TRUE(IsApplicationIconImage(embedded.Get())) << sizes.back() << " pixels";
  }
  EXPECT_EQ(sizes, TestSupport::ApplicationIconSizes());

  // A notification area of some size shows the smallest image that fills it.
  const struct {
    int Size;
    int Chosen;
  } fits[] = {{0, 16}, {16, 16}, {17, 22}, {22, 22}, {30, 32}, {128, 128}, {500, 128}};
  for (const auto& fit : fits)
    EXPECT_EQ(gdk_pixbuf_get_width(Ui::Gtk::ImageForSize(Ui::Gtk::ApplicationIconImages(), fit.Size)), fit.Chosen)
        << fit.Size;
}

// The main window hands the window manager every size of the application icon.
TEST_F(GtkBackend, MainWindowShowsTheApplicationIcon) {
  TMainForm form(nullptr);
  GtkWidget* window = GTK_WIDGET(WindowOf(form));
  gtk_widget_realize(window);
  const std::vector<TWindowIcon> icons = WindowManagerIcons(window);
  std::vector<int> sizes;
  for (const TWindowIcon& icon : icons) {
    sizes.push_back(icon.Width);
    EXPECT_TRUE(IsApplicationIconImage(icon.Width, icon.Height, [&](int x, int y) {
      const unsigned long argb = icon.Argb[static_cast<size_t>(y) * static_cast<size_t>(icon.Width) + static_cast<size_t>(x)];
      return TestSupport::TPixel{static_cast<int>((argb >> 16) & 0xFF), static_cast<int>((argb >> 8) & 0xFF),
                                 static_cast<int>(argb & 0xFF), static_cast<int>((argb >> 24) & 0xFF)};
    })) << icon.Width << " pixels";
  }
  EXPECT_EQ(sizes, TestSupport::ApplicationIconSizes());
}

// The tray icon shows the application icon at the notification area's size, not the
// theme's icon. The notification area (a horizontal panel) gives the icon its height;
// the image fills it, rather than the smallest size showing in a larger slot. A newly
// embedded icon has a slot of a pixel or so, and the icon is drawn again as the panel
// settles its size, so the test waits for an image that fits its slot. The slot is in
// logical pixels, the image in device pixels: on a scaled display (GDK_SCALE=2) it is
// drawn from an image that large, sharp, not an enlarged one.
TEST_F(GtkBackendTray, TrayShowsTheApplicationIconFillingItsSlot) {
  TMainForm form(nullptr);
  gtk_widget_realize(GTK_WIDGET(WindowOf(form)));
  const int scale = gdk_window_get_scale_factor(gdk_get_default_root_window());
  int slot = 0;
  int width = 0;
  Platform::TGRef<GdkPixbuf> shown;
  const bool fills = PumpUntil([&] {
    shown = ShownTrayImage();
    slot = TrayIconSlotHeight() * scale;
    width = shown ? gdk_pixbuf_get_width(shown.Get()) : 0;
    return shown && slot > 0 && width * 5 >= slot * 4 && width <= slot + slot / 5;
  });
  ASSERT_TRUE(shown) << "no tray icon with an image";
  EXPECT_TRUE(fills) << width << " pixels in a slot of " << slot;
  EXPECT_LE(width, slot + slot / 5) << width << " pixels in a slot of " << slot;
  EXPECT_TRUE(IsApplicationIconImage(shown.Get()));
}

}  // namespace
