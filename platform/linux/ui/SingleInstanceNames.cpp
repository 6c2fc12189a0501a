/*
 * Builds the names of the single instance by joining the program's identifier with an escaped form
 * of the display. The bus name and the socket name both go through DisplayKey, so starts that
 * differ only in the X screen number meet under one name.
 */
#include "platform/linux/ui/SingleInstanceNames.h"

#include <gio/gio.h>

#include <string>

#include "platform/linux/GRef.h"

namespace Ui::Gtk {
namespace {

bool IsAsciiAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

}  // namespace

std::string DisplayKey(std::string_view displayName) {
  std::string_view name = displayName;
  // host:display.screen names one X display whatever the screen.
  if (const size_t colon = name.rfind(':'); colon != std::string_view::npos) {
    // Searching after the last colon keeps the dots of the host: "a.b:10.2" is cut to "a.b:10".
    const size_t dot = name.find('.', colon);
    if (dot != std::string_view::npos && dot + 1 < name.size() &&
        name.find_first_not_of("0123456789", dot + 1) == std::string_view::npos)
      name = name.substr(0, dot);
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string key;
  for (const char c : name) {
    // "_" is escaped too, as "_5F", so two different names cannot give the same key; ":0" becomes
    // "_3A0".
    if (IsAsciiAlnum(c)) {
      key += c;
    } else {
      // Unsigned, so that a byte above 0x7F cannot give a negative index into kHex.
      const auto byte = static_cast<unsigned char>(c);
      key += '_';
      key += kHex[byte >> 4];
      key += kHex[byte & 0x0F];
    }
  }
  return key;
}

std::string InstanceBusName(std::string_view programId, std::string_view displayName) {
  return std::string(programId) + ".Display" + DisplayKey(displayName);
}

std::string InstanceObjectPath(std::string_view programId) {
  std::string path = "/";
  for (const char c : programId) path += c == '.' ? '/' : c;
  return path;
}

std::string InstanceSocketName(std::string_view programId, std::string_view displayName) {
  return std::string(programId) + ".instance." + DisplayKey(displayName);
}

std::string SocketPathAddress(std::string_view path) {
  const Platform::TGString escaped(g_dbus_address_escape_value(std::string(path).c_str()));
  return std::string("unix:path=") + escaped.Get();
}

}  // namespace Ui::Gtk
