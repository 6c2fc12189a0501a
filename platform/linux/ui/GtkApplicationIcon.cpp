/*
 * Loads the embedded icon images once, sorted by width, and serves them as a handle, a list or a
 * window's icon. The handle is the address of the widest image; IconImages recognises such an
 * address and returns the whole set. The cache is static, so these addresses stay valid while the
 * program runs.
 */
#include "platform/linux/ui/GtkApplicationIcon.h"

#include <algorithm>
#include <string>

namespace Ui::Gtk {
namespace {

// Where the build puts the images (cmake/PellokinIcon.cmake), one PNG per size.
constexpr const char* kIconFolder = "/pellokin/icon/";

TIconImages LoadEmbeddedImages() {
  TIconImages images;
  gchar** names = g_resources_enumerate_children(kIconFolder, G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
  // No such resource folder: the empty list makes SetApplicationIcon fall back to a named icon.
  if (names == nullptr) return images;
  for (gchar** name = names; *name != nullptr; ++name) {
    const std::string path = std::string(kIconFolder) + *name;
    auto image = Platform::TGRef<GdkPixbuf>::Take(gdk_pixbuf_new_from_resource(path.c_str(), nullptr));
    if (image) images.push_back(std::move(image));
  }
  g_strfreev(names);
  std::sort(images.begin(), images.end(), [](const auto& a, const auto& b) {
    return gdk_pixbuf_get_width(a.Get()) < gdk_pixbuf_get_width(b.Get());
  });
  return images;
}

}  // namespace

const TIconImages& ApplicationIconImages() {
  static const TIconImages images = LoadEmbeddedImages();
  return images;
}

TIcon ApplicationIconHandle() {
  const TIconImages& images = ApplicationIconImages();
  return images.empty() ? TIcon{} : TIcon{reinterpret_cast<intptr_t>(images.back().Get())};
}

TIconImages IconImages(const TIcon& icon) {
  TIconImages images;
  // Both values stand for no image and must not be used as pointers.
  if (icon.Handle == 0 || icon.Handle == -1) return images;
  auto* pixbuf = reinterpret_cast<GdkPixbuf*>(icon.Handle);
  const TIconImages& own = ApplicationIconImages();
  const bool application = std::any_of(own.begin(), own.end(), [&](const auto& image) { return image.Get() == pixbuf; });
  if (!application) {
    // A foreign image comes back alone, with a reference of its own.
    images.push_back(Platform::TGRef<GdkPixbuf>::Share(pixbuf));
    return images;
  }
  for (const auto& image : own) images.push_back(Platform::TGRef<GdkPixbuf>::Share(image.Get()));
  return images;
}

// Needs a non-empty list in ascending order: with square images of 16, 32 and 48, size 24 gives 32
// and size 64 gives the last, 48. The result is borrowed from the list.
GdkPixbuf* ImageForSize(const TIconImages& images, int size) {
  for (const auto& image : images)
    if (gdk_pixbuf_get_width(image.Get()) >= size && gdk_pixbuf_get_height(image.Get()) >= size) return image.Get();
  return images.back().Get();
}

void SetApplicationIcon(GtkWindow* window) {
  const TIconImages& images = ApplicationIconImages();
  if (images.empty()) {
    gtk_window_set_icon_name(window, kFallbackIconName);
    return;
  }
  // The list only borrows the images, so g_list_free releases just its nodes.
  GList* list = nullptr;
  for (const auto& image : images) list = g_list_append(list, image.Get());
  gtk_window_set_icon_list(window, list);  // takes references of its own
  g_list_free(list);
}

}  // namespace Ui::Gtk
