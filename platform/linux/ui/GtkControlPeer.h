#pragma once
// The GTK side of a control. Every control is one widget in its parent's GtkOverlay:
// children are stacked over a background area in the order they were placed, the
// last on top, and an alClient child fills the whole area. A control that holds
// children has a GtkOverlay of its own.
//
// A backend for a control of its own (a browser host) derives its peer from
// TGtkControlPeer<IControlPeer> with its widget as the outer widget, and passes the
// peer to TControl::AttachPeer.

#include <gtk/gtk.h>

#include "platform/linux/GRef.h"
#include "platform/ui/UiBackend.h"

namespace Ui::Gtk {

// The widgets of one control and the GTK work that all kinds share.
class TGtkWidgets {
 public:
  // outer: the widget the parent holds (also the top-level window of a form).
  // container: where children go (nullptr for a control without children).
  TGtkWidgets(GtkWidget* outer, GtkOverlay* container);
  ~TGtkWidgets();
  TGtkWidgets(const TGtkWidgets&) = delete;
  TGtkWidgets& operator=(const TGtkWidgets&) = delete;

  GtkWidget* Outer() const { return FOuter.Get(); }
  GtkOverlay* Container() const { return FContainer; }
  // For peers that make their container after the outer widget.
  void SetContainer(GtkOverlay* container) { FContainer = container; }

  void InsertChild(GtkWidget* child);
  void RemoveChild(GtkWidget* child);
  void SetAlign(TAlign align);
  void SetVisible(bool visible);
  void SetRightToLeft(bool rightToLeft);
  void BringToFront();
  void Invalidate();
  void Update();

 private:
  Platform::TGRef<GtkWidget> FOuter;
  GtkOverlay* FContainer;
};

template <class TInterface>
class TGtkControlPeer : public TInterface {
 public:
  TGtkControlPeer(GtkWidget* outer, GtkOverlay* container) : FWidgets(outer, container) {}

  void* NativeHandle() override { return FWidgets.Outer(); }
  void InsertChild(IControlPeer& child) override { FWidgets.InsertChild(static_cast<GtkWidget*>(child.NativeHandle())); }
  void RemoveChild(IControlPeer& child) override { FWidgets.RemoveChild(static_cast<GtkWidget*>(child.NativeHandle())); }
  void SetAlign(TAlign align) override { FWidgets.SetAlign(align); }
  void SetVisible(bool visible) override { FWidgets.SetVisible(visible); }
  void SetColor(TColor color) override {
    FColor = color;
    FWidgets.Invalidate();
  }
  void SetRightToLeft(bool rightToLeft) override { FWidgets.SetRightToLeft(rightToLeft); }
  void BringToFront() override { FWidgets.BringToFront(); }
  void Invalidate() override { FWidgets.Invalidate(); }
  void Update() override { FWidgets.Update(); }

 protected:
  TGtkWidgets FWidgets;
  TColor FColor = clWhite;
};

// Paints a colour of the layer (0x00BBGGRR) over the whole clip.
void PaintColor(cairo_t* cr, TColor color);

// The top-level window of a form's native handle, for code that needs the GtkWindow.
inline GtkWindow* GtkWindowOf(TForm& form) { return GTK_WINDOW(form.Handle()); }

}  // namespace Ui::Gtk
