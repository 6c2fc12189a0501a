// What a later start sends the running instance over its socket: any bytes as a D-Bus
// message, read the way the instance's server reads them, and an Activate call's
// parameters read by HandOverStartupId; the same bytes once more as the serialized
// parameters alone, in any (also non-normal) form. Nothing may crash, and the startup
// identifier that reaches the window is valid UTF-8 without a NUL.
#include <gio/gio.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/Utf8.h"
#include "platform/linux/GRef.h"
#include "platform/linux/ui/SingleInstanceHandOver.h"

namespace {

void Check(const std::string& startupId) {
  if (!IsValidUtf8(startupId) || startupId.find('\0') != std::string::npos) std::abort();
}

void ReadAsMessage(const uint8_t* data, size_t size) {
  // GDBus's reader takes the first 16 bytes, asks them for the message's length, reads
  // that much and parses it; what follows would be the next message.
  if (size < 16) return;
  const gssize announced = g_dbus_message_bytes_needed(const_cast<guchar*>(data), 16, nullptr);
  if (announced < 16 || static_cast<size_t>(announced) > size) return;
  const auto message = Platform::TGRef<GDBusMessage>::Take(g_dbus_message_new_from_blob(
      const_cast<guchar*>(data), static_cast<gsize>(announced), G_DBUS_CAPABILITY_FLAGS_NONE, nullptr));
  if (!message || g_dbus_message_get_message_type(message.Get()) != G_DBUS_MESSAGE_TYPE_METHOD_CALL) return;
  // The server hands the method on only when the interface's signature matches; the
  // reader checks the type itself all the same.
  Check(Ui::Gtk::HandOverStartupId(g_dbus_message_get_body(message.Get())));
}

void ReadAsParameters(const uint8_t* data, size_t size) {
  GBytes* bytes = g_bytes_new(data, size);
  const Platform::TGVariant parameters(
      g_variant_ref_sink(g_variant_new_from_bytes(G_VARIANT_TYPE("(a{sv})"), bytes, FALSE)));
  g_bytes_unref(bytes);
  Check(Ui::Gtk::HandOverStartupId(parameters.get()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ReadAsMessage(data, size);
  ReadAsParameters(data, size);
  return 0;
}
