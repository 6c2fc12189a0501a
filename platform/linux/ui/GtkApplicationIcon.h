#pragma once
// The program's icon on Linux: one image rendered at build time at several sizes and
// compiled into the program as a GResource, loaded once into GdkPixbufs. An icon
// handle (TIcon) on Linux is a GdkPixbuf.

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtk/gtk.h>

#include <vector>

#include "platform/linux/GRef.h"
#include "platform/ui/Forms.h"

namespace Ui::Gtk {

using TIconImages = std::vector<Platform::TGRef<GdkPixbuf>>;

// The theme's icon, shown where the program has no image of its own to give.
inline constexpr const char* kFallbackIconName = "application-x-executable";

// Every size of the application icon, smallest first; empty when the embedded images
// could not be loaded.
const TIconImages& ApplicationIconImages();

// The application icon as a handle (its largest image); handle 0 when there is none.
TIcon ApplicationIconHandle();

// The images an icon handle stands for: every size of the application icon for the
// application icon, the one image for any other GdkPixbuf, none for handle 0 or -1.
TIconImages IconImages(const TIcon& icon);

// Of non-empty images (smallest first), the smallest that fills a square of size
// pixels, else the largest.
GdkPixbuf* ImageForSize(const TIconImages& images, int size);

// Gives the window the application icon at every size, or the theme's icon without it.
void SetApplicationIcon(GtkWindow* window);

}  // namespace Ui::Gtk
