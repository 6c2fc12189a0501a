// Widgets of the controls: the shared overlay handling, the form's window, the panel
// and the label.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/linux/ui/GtkApplicationIcon.h"
#include "platform/linux/ui/GtkControlPeer.h"
#include "platform/linux/ui/GtkPeers.h"
#include "platform/linux/ui/GtkWindowActivation.h"

namespace Ui::Gtk {

// ---- TGtkWidgets

TGtkWidgets::TGtkWidgets(GtkWidget* outer, GtkOverlay* container)
    : FOuter(Platform::TGRef<GtkWidget>::Share(outer)), FContainer(container) {}

// The destructors of the derived peers have run by now, so their handlers are already disconnected
// when the widget goes. FOuter lets go only after this body, which keeps the pointer valid
// throughout the destruction.
TGtkWidgets::~TGtkWidgets() {
  if (FOuter.Get() != nullptr) gtk_widget_destroy(FOuter.Get());
}

// The child joins the overlay's stack above those already there; the background is the overlay's
// main child and stays beneath them all. Without a container the call does nothing.
void TGtkWidgets::InsertChild(GtkWidget* child) {
  if (FContainer == nullptr) return;
  gtk_overlay_add_overlay(FContainer, child);
}

// GTK accepts a removal only from the widget's actual parent, so a child that has none, or that
// sits elsewhere by now, is left alone.
void TGtkWidgets::RemoveChild(GtkWidget* child) {
  if (FContainer != nullptr && gtk_widget_get_parent(child) == GTK_WIDGET(FContainer))
    gtk_container_remove(GTK_CONTAINER(FContainer), child);
}

void TGtkWidgets::SetAlign(TAlign align) {
  // A top-level window fills itself; alignment would shrink its content to its request.
  if (GTK_IS_WINDOW(Outer())) return;
  // Fill and expand go together for alClient. Any other alignment keeps the widget at its
  // requested size at the start of the area, and clears the expand flags that an earlier alClient
  // may have set.
  const GtkAlign mode = align == TAlign::alClient ? GTK_ALIGN_FILL : GTK_ALIGN_START;
  gtk_widget_set_halign(Outer(), mode);
  gtk_widget_set_valign(Outer(), mode);
  gtk_widget_set_hexpand(Outer(), align == TAlign::alClient);
  gtk_widget_set_vexpand(Outer(), align == TAlign::alClient);
}

void TGtkWidgets::SetVisible(bool visible) { gtk_widget_set_visible(Outer(), visible); }

// GTK's direction belongs to a single widget and is not handed down, so the container needs it as
// well as the outer widget. Children keep their own.
void TGtkWidgets::SetRightToLeft(bool rightToLeft) {
  const GtkTextDirection direction = rightToLeft ? GTK_TEXT_DIR_RTL : GTK_TEXT_DIR_LTR;
  gtk_widget_set_direction(Outer(), direction);
  if (FContainer != nullptr) gtk_widget_set_direction(GTK_WIDGET(FContainer), direction);
}

void TGtkWidgets::BringToFront() {
  if (GTK_IS_WINDOW(Outer())) {
    PresentWindow(GTK_WINDOW(Outer()), GDK_CURRENT_TIME);
    return;
  }
  GtkWidget* parent = gtk_widget_get_parent(Outer());
  // Index -1 moves the widget to the end of the overlay's list, which is drawn last and so lies on
  // top. A control without a parent yet has nothing to be moved in.
  if (parent != nullptr && GTK_IS_OVERLAY(parent)) gtk_overlay_reorder_overlay(GTK_OVERLAY(parent), Outer(), -1);
}

void TGtkWidgets::Invalidate() { gtk_widget_queue_draw(Outer()); }

// Repaints what is pending at once instead of at the next frame. A widget that is not realized has
// no GdkWindow, and so nothing to repaint.
void TGtkWidgets::Update() {
  GdkWindow* window = gtk_widget_get_window(Outer());
  if (window == nullptr) return;
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gdk_window_process_updates(window, TRUE);
  G_GNUC_END_IGNORE_DEPRECATIONS
}

void PaintColor(cairo_t* cr, TColor color) {
  // Red is in the lowest byte: 0x000080FF gives red 255/255 = 1.0, green 128/255 = about 0.5 and
  // blue 0. The top byte is ignored.
  cairo_set_source_rgb(cr, (color & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0, ((color >> 16) & 0xFF) / 255.0);
  cairo_paint(cr);
}

namespace {

// A container for children over a background area that paints through a callback.
struct TLayers {
  GtkOverlay* Overlay;
  GtkWidget* Background;
};

// data reaches the draw handler as it is, so whoever passes itself must disconnect from Background
// before it goes. The widgets belong to the overlay, which the caller has to put into its outer
// widget.
TLayers MakeLayers(GCallback draw, gpointer data) {
  GtkWidget* overlay = gtk_overlay_new();
  GtkWidget* background = gtk_drawing_area_new();
  gtk_widget_set_hexpand(background, TRUE);
  gtk_widget_set_vexpand(background, TRUE);
  g_signal_connect(background, "draw", draw, data);
  gtk_container_add(GTK_CONTAINER(overlay), background);
  gtk_widget_show(background);
  gtk_widget_show(overlay);
  return {GTK_OVERLAY(overlay), background};
}

// An exception derived from std::exception is shown by the application, any other is dropped. In
// both cases the GTK callback carries on to its own return value.
template <class TFunction>
void Guarded(TFunction&& function) {
  // Nothing may unwind through GTK's C frames.
  try {
    function();
  } catch (const std::exception& error) {
    Application->ShowException(error);
  } catch (...) {
  }
}

// ---- Form

class TGtkFormPeer;
// Holds plain pointers that own nothing: each form peer enters itself when constructed and leaves
// in its destructor. BroadcastToForms relies on this to tell whether a peer still exists.
std::vector<TGtkFormPeer*>& LiveForms() {
  static std::vector<TGtkFormPeer*> forms;
  return forms;
}

class TGtkFormPeer final : public TGtkControlPeer<IFormPeer> {
 public:
  explicit TGtkFormPeer(TForm& form) : TGtkFormPeer(form, gtk_window_new(GTK_WINDOW_TOPLEVEL)) {
    LiveForms().push_back(this);
  }

  // The handlers must go before the base class destroys the window, because GTK may still emit
  // signals during that, with this half-destroyed peer as their data.
  ~TGtkFormPeer() override {
    LiveForms().erase(std::remove(LiveForms().begin(), LiveForms().end(), this), LiveForms().end());
    g_signal_handlers_disconnect_by_data(FWidgets.Outer(), this);
    g_signal_handlers_disconnect_by_data(FBackground, this);
  }

  void SetCaption(const std::string& caption) override { gtk_window_set_title(Window(), caption.c_str()); }
  void SetSize(int width, int height) override {
    // Never larger than the work area of its monitor (a 1280 x 820 window on a small
    // screen would run off it).
    const GdkRectangle area = WorkAreaOf(FWidgets.Outer());
    // An empty area means that no monitor is known, and the size is then left as asked. On a work
    // area of 1366 x 728, a request for 1280 x 820 becomes 1280 x 728.
    if (area.width > 0) width = std::min(width, area.width);
    if (area.height > 0) height = std::min(height, area.height);
    gtk_window_set_default_size(Window(), width, height);
    // The default size counts only until the window is first shown; a realized window has to be
    // resized explicitly.
    if (gtk_widget_get_realized(FWidgets.Outer())) gtk_window_resize(Window(), width, height);
  }
  void SetPosition(TPosition position) override {
    // Remembered for OnMapped, which corrects GTK's centring once the frame is known.
    FCentred = position == TPosition::poScreenCenter;
    gtk_window_set_position(Window(), FCentred ? GTK_WIN_POS_CENTER : GTK_WIN_POS_NONE);
  }
  // Answers from the last window-state-event, so a change asked for by SetWindowState shows here
  // only after the window manager has reported it. Minimised is tested first because a window
  // minimised from the maximised state can carry both bits.
  TWindowState WindowState() override {
    if (FState & GDK_WINDOW_STATE_ICONIFIED) return TWindowState::wsMinimized;
    if (FState & GDK_WINDOW_STATE_MAXIMIZED) return TWindowState::wsMaximized;
    return TWindowState::wsNormal;
  }
  void SetWindowState(TWindowState state) override {
    switch (state) {
      case TWindowState::wsNormal:
        gtk_window_deiconify(Window());
        gtk_window_unmaximize(Window());
        break;
      case TWindowState::wsMinimized:
        gtk_window_iconify(Window());
        break;
      case TWindowState::wsMaximized:
        // Maximising alone would leave a minimised window off the screen.
        gtk_window_deiconify(Window());
        gtk_window_maximize(Window());
        break;
    }
  }
  void SetFocus() override {
    PresentWindow(Window(), GDK_CURRENT_TIME);
    gtk_widget_grab_focus(FWidgets.Outer());
  }
  void SetColor(TColor color) override {
    FColor = color;
    // The background area paints the colour, so only that is redrawn, not the whole window.
    gtk_widget_queue_draw(FBackground);
  }
  void DefaultHandler(TMessage& message) override {
    // OnWindowState sends this same command for a window that is already minimised. Iconifying it
    // again changes no state, so the two do not call each other in a loop.
    if (message.Msg == WM_SYSCOMMAND && (message.WParam & 0xFFFF) == SC_MINIMIZE) gtk_window_iconify(Window());
  }

 private:
  // The base is built with no container, since the layers come into being only afterwards;
  // SetContainer must follow before a child can be inserted.
  TGtkFormPeer(TForm& form, GtkWidget* window)
      : TGtkControlPeer(window, nullptr), FForm(form), FLayers(MakeLayers(G_CALLBACK(OnDraw), this)) {
    FWidgets.SetContainer(FLayers.Overlay);
    FBackground = FLayers.Background;
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(FLayers.Overlay));
    SetApplicationIcon(GTK_WINDOW(window));
    g_signal_connect(window, "delete-event", G_CALLBACK(OnDelete), this);
    g_signal_connect(window, "configure-event", G_CALLBACK(OnConfigure), this);
    g_signal_connect(window, "window-state-event", G_CALLBACK(OnWindowState), this);
    g_signal_connect(window, "map-event", G_CALLBACK(OnMapped), this);
  }

  GtkWindow* Window() const { return GTK_WINDOW(FWidgets.Outer()); }

 public:
  TForm& Form() const { return FForm; }

 private:

  static gboolean OnDraw(GtkWidget*, cairo_t* cr, gpointer data) {
    PaintColor(cr, static_cast<TGtkFormPeer*>(data)->FColor);
    return FALSE;
  }
  static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
    auto* self = static_cast<TGtkFormPeer*>(data);
    Guarded([&] { self->FForm.Perform(WM_CLOSE); });
    return TRUE;  // the form decides; its destruction destroys the window
  }
  static gboolean OnConfigure(GtkWidget*, GdkEventConfigure* event, gpointer data) {
    auto* self = static_cast<TGtkFormPeer*>(data);
    // The event also comes when the window merely moves, so only a changed size is passed on. The
    // new size is stored before the form hears of it, so that a further event during its handler
    // is compared with the current values.
    if (event->width != self->FClientWidth || event->height != self->FClientHeight) {
      self->FClientWidth = event->width;
      self->FClientHeight = event->height;
      // Packed as Windows does it, height in the high and width in the low 16 bits: 1280 x 720
      // gives 0x02D00500.
      const intptr_t size = static_cast<intptr_t>((static_cast<uint32_t>(event->height) << 16) |
                                                  (static_cast<uint32_t>(event->width) & 0xFFFF));
      Guarded([&] { self->FForm.Perform(WM_SIZE, SIZE_RESTORED, size); });
    }
    return FALSE;
  }
  // GTK centres the window without the frame that the window manager adds around it;
  // once the frame is known, the whole window is moved to the middle of its monitor.
  // The work area of the monitor the window is on, or (not yet on the screen) of the
  // primary one; empty when the display tells none.
  static GdkRectangle WorkAreaOf(GtkWidget* widget) {
    GdkDisplay* display = gtk_widget_get_display(widget);
    GdkWindow* window = gtk_widget_get_window(widget);
    GdkMonitor* monitor =
        window != nullptr ? gdk_display_get_monitor_at_window(display, window) : gdk_display_get_primary_monitor(display);
    // A display need not name a primary monitor; the first one then stands in.
    if (monitor == nullptr && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
    GdkRectangle area{};
    if (monitor != nullptr) gdk_monitor_get_workarea(monitor, &area);
    return area;
  }

  static gboolean OnMapped(GtkWidget* widget, GdkEvent*, gpointer data) {
    auto* self = static_cast<TGtkFormPeer*>(data);
    ActivateMappedWindow(GTK_WINDOW(widget));
    GdkWindow* window = gtk_widget_get_window(widget);
    GdkRectangle frame{};
    gdk_window_get_frame_extents(window, &frame);
    const GdkRectangle area = WorkAreaOf(widget);
    // With the frame that the window manager adds, the window still fits its work area.
    const int overWidth = std::max(0, frame.width - area.width);
    const int overHeight = std::max(0, frame.height - area.height);
    // With an empty work area the excess would be the whole frame, and the window would shrink to
    // one pixel. Otherwise the content gives up the excess: a frame of 1290 x 830 on an area of
    // 1280 x 800 takes 10 and 30 off the content.
    if (area.width > 0 && area.height > 0 && (overWidth > 0 || overHeight > 0)) {
      int width = 0;
      int height = 0;
      gtk_window_get_size(GTK_WINDOW(widget), &width, &height);
      gtk_window_resize(GTK_WINDOW(widget), std::max(1, width - overWidth), std::max(1, height - overHeight));
      // The resize has only been requested, so the frame is adjusted by hand for the centring
      // below.
      frame.width -= overWidth;
      frame.height -= overHeight;
    }
    // Centred on the first mapping only, so a window hidden and shown again is not pulled back to
    // the middle.
    if (!self->FCentred || self->FFrameCentred) return FALSE;
    self->FFrameCentred = true;
    // An area of 1920 x 1053 at (0, 27) and a frame of 1000 x 700 give x = 460 and y = 27 + 176 =
    // 203.
    const int x = area.x + (area.width - frame.width) / 2;
    const int y = area.y + (area.height - frame.height) / 2;
    if (x != frame.x || y != frame.y) gtk_window_move(GTK_WINDOW(widget), x, y);
    return FALSE;
  }
  static gboolean OnWindowState(GtkWidget* widget, GdkEventWindowState* event, gpointer data) {
    auto* self = static_cast<TGtkFormPeer*>(data);
    self->FState = event->new_window_state;
    // The window manager has minimised the window already; the form hears it as the
    // minimise command, as on Windows, and may hide the window.
    const bool iconified = (event->changed_mask & GDK_WINDOW_STATE_ICONIFIED) &&
                           (event->new_window_state & GDK_WINDOW_STATE_ICONIFIED);
    if (iconified && gtk_widget_get_visible(widget)) Guarded([&] { self->FForm.Perform(WM_SYSCOMMAND, SC_MINIMIZE); });
    return FALSE;
  }

  TForm& FForm;
  TLayers FLayers;
  GtkWidget* FBackground = nullptr;
  GdkWindowState FState = static_cast<GdkWindowState>(0);
  bool FCentred = false;
  bool FFrameCentred = false;
  // No real size is -1, so the first configure-event always sends a WM_SIZE.
  int FClientWidth = -1;
  int FClientHeight = -1;
};

// ---- Panel

class TGtkPanelPeer final : public TGtkControlPeer<IPanelPeer> {
 public:
  TGtkPanelPeer() : TGtkPanelPeer(gtk_event_box_new()) {}
  ~TGtkPanelPeer() override { g_signal_handlers_disconnect_by_data(FBackground, this); }

  void SetColor(TColor color) override {
    FColor = color;
    gtk_widget_queue_draw(FBackground);
  }
  void SetCaption(const std::string& caption) override {
    FCaption = caption;
    gtk_widget_queue_draw(FBackground);
  }
  // A GTK panel draws no bevel.
  void SetBevels(TBevelCut, TBevelCut) override {}
  void SetParentBackground(bool value) override {
    FParentBackground = value;
    gtk_widget_queue_draw(FBackground);
  }

 private:
  explicit TGtkPanelPeer(GtkWidget* box) : TGtkControlPeer(box, nullptr), FLayers(MakeLayers(G_CALLBACK(OnDraw), this)) {
    FWidgets.SetContainer(FLayers.Overlay);
    FBackground = FLayers.Background;
    // Its own input window: clicks on the panel do not reach the controls below it.
    gtk_event_box_set_visible_window(GTK_EVENT_BOX(box), TRUE);
    gtk_container_add(GTK_CONTAINER(box), GTK_WIDGET(FLayers.Overlay));
  }

  static gboolean OnDraw(GtkWidget* widget, cairo_t* cr, gpointer data) {
    auto* self = static_cast<TGtkPanelPeer*>(data);
    // While FParentBackground is set, as it is at first, the colour is kept but not painted.
    if (!self->FParentBackground) PaintColor(cr, self->FColor);
    if (!self->FCaption.empty()) {
      PangoLayout* layout = gtk_widget_create_pango_layout(widget, self->FCaption.c_str());
      int width = 0;
      int height = 0;
      pango_layout_get_pixel_size(layout, &width, &height);
      cairo_set_source_rgb(cr, 0, 0, 0);
      // A caption larger than the panel gets a negative start and overhangs equally on both sides.
      // Child controls are drawn over it, since it is part of the background.
      cairo_move_to(cr, (gtk_widget_get_allocated_width(widget) - width) / 2.0,
                    (gtk_widget_get_allocated_height(widget) - height) / 2.0);
      pango_cairo_show_layout(cr, layout);
      g_object_unref(layout);
    }
    return FALSE;
  }

  TLayers FLayers;
  GtkWidget* FBackground = nullptr;
  std::string FCaption;
  bool FParentBackground = true;
};

// ---- Label

class TGtkLabelPeer final : public TGtkControlPeer<ILabelPeer> {
 public:
  TGtkLabelPeer() : TGtkControlPeer(gtk_label_new(""), nullptr) {}

  void SetText(const std::string& text) override { gtk_label_set_text(Label(), text.c_str()); }

  void SetTextStyle(const TTextStyle& style) override {
    // The new list replaces the former one entirely, so a style without a font name or size falls
    // back to the theme's.
    PangoAttrList* attributes = pango_attr_list_new();
    if (!style.Font.Name.empty()) pango_attr_list_insert(attributes, pango_attr_family_new(style.Font.Name.c_str()));
    if (style.Font.Size > 0) pango_attr_list_insert(attributes, pango_attr_size_new(style.Font.Size * PANGO_SCALE));
    const TColor c = style.Font.Color;
    // Widens 8 bits to Pango's 16 so that both ends fit exactly: 0 stays 0 and 255 * 257 = 65535.
    auto channel = [](TColor value) { return static_cast<guint16>((value & 0xFF) * 257); };
    pango_attr_list_insert(attributes, pango_attr_foreground_new(channel(c), channel(c >> 8), channel(c >> 16)));
    gtk_label_set_attributes(Label(), attributes);
    pango_attr_list_unref(attributes);

    // xalign places the text block within the label, justify the lines within the block; text of
    // several lines needs both.
    float xalign = 0.0f;
    GtkJustification justify = GTK_JUSTIFY_LEFT;
    switch (style.Alignment) {
      case TAlignment::taLeftJustify: break;
      case TAlignment::taCenter: xalign = 0.5f; justify = GTK_JUSTIFY_CENTER; break;
      case TAlignment::taRightJustify: xalign = 1.0f; justify = GTK_JUSTIFY_RIGHT; break;
    }
    const float yalign = style.Layout == TTextLayout::tlTop ? 0.0f : style.Layout == TTextLayout::tlCenter ? 0.5f : 1.0f;
    gtk_label_set_xalign(Label(), xalign);
    gtk_label_set_yalign(Label(), yalign);
    gtk_label_set_justify(Label(), justify);
    gtk_label_set_line_wrap(Label(), style.WordWrap);
    gtk_label_set_line_wrap_mode(Label(), PANGO_WRAP_WORD);
    // A GTK label paints no background of its own: it is always transparent.
  }

 private:
  GtkLabel* Label() const { return GTK_LABEL(FWidgets.Outer()); }
};

}  // namespace

void BroadcastToForms(uint32_t msg, uintptr_t wParam, intptr_t lParam) {
  // A copy: a form may go while it handles the message.
  const std::vector<TGtkFormPeer*> forms = LiveForms();
  for (TGtkFormPeer* peer : forms) {
    // The copy may hold a peer that an earlier form's handler destroyed, so the pointer is only
    // compared until it is found in the live list. Forms created during the broadcast are not in
    // the copy and do not get the message.
    if (std::find(LiveForms().begin(), LiveForms().end(), peer) == LiveForms().end()) continue;
    TForm& form = peer->Form();
    // Guarded one by one, so that an exception in one form does not keep the message from the
    // rest.
    Guarded([&] { form.Perform(msg, wParam, lParam); });
  }
}

std::unique_ptr<IFormPeer> MakeFormPeer(TForm& form) { return std::make_unique<TGtkFormPeer>(form); }
std::unique_ptr<IPanelPeer> MakePanelPeer() { return std::make_unique<TGtkPanelPeer>(); }
std::unique_ptr<ILabelPeer> MakeLabelPeer() { return std::make_unique<TGtkLabelPeer>(); }

}  // namespace Ui::Gtk
