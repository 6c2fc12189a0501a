/*
 * Reads the startup identifier from the dictionary that a later start sends.
 */
#include "platform/linux/ui/SingleInstanceHandOver.h"

#include "platform/linux/GRef.h"

namespace Ui::Gtk {

std::string HandOverStartupId(GVariant* parameters) {
  if (parameters == nullptr || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(a{sv})"))) return {};
  const Platform::TGVariant platformData(g_variant_get_child_value(parameters, 0));
  for (const char* key : {"activation-token", "desktop-startup-id"}) {
    const gchar* id = nullptr;
    // "&s" lends a pointer into the variant's data; the return copies the text before platformData
    // releases it.
    if (g_variant_lookup(platformData.get(), key, "&s", &id)) return id;
  }
  return {};
}

}  // namespace Ui::Gtk
