// The window parent on GTK: a box that the browser's view fills.
#include <gtk/gtk.h>

#include "platform/linux/webview/GRef.h"
#include "platform/webview/WVWindowParent.h"

struct TWVWindowParent::TImpl {
  Platform::TGRef<GtkWidget> Box;
};

TWVWindowParent::TWVWindowParent() : FImpl(std::make_unique<TImpl>()) {
  FImpl->Box = Platform::TGRef<GtkWidget>::Share(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0));
  gtk_widget_set_hexpand(FImpl->Box.Get(), TRUE);
  gtk_widget_set_vexpand(FImpl->Box.Get(), TRUE);
}

TWVWindowParent::~TWVWindowParent() {
  // Takes the box (and the browser's view in it) out of whatever holds it.
  gtk_widget_destroy(FImpl->Box.Get());
}

TWVNativeHandle TWVWindowParent::Handle() const { return FImpl->Box.Get(); }

void TWVWindowParent::SetVisible(bool visible) { gtk_widget_set_visible(FImpl->Box.Get(), visible); }

void TWVWindowParent::UpdateSize() { gtk_widget_queue_resize(FImpl->Box.Get()); }

void TWVWindowParent::Invalidate() { gtk_widget_queue_draw(FImpl->Box.Get()); }

// GTK paints in the frame clock's next cycle; asking for it is all a repaint can do.
void TWVWindowParent::Repaint() { gtk_widget_queue_draw(FImpl->Box.Get()); }
