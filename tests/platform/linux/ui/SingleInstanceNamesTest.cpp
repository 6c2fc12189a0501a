// The names under which the single instance is found: valid for D-Bus, one per display
// (whatever the screen), one per user for the private server.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/linux/ui/SingleInstanceNames.h"

namespace {

using namespace Ui::Gtk;

constexpr char kId[] = "org.pellokin.Pellokin";
const char* const kDisplays[] = {":0", ":1", ":10", ":1.0x", "localhost:10", "host.example:0", "wayland-0",
                                 "wayland-1", "_3A0", ""};

TEST(SingleInstanceNames, AreValidAndDifferPerDisplay) {
  std::set<std::string> busNames, addresses;
  for (const char* display : kDisplays) {
    const std::string busName = InstanceBusName(kId, display);
    EXPECT_TRUE(g_dbus_is_name(busName.c_str()) && !g_dbus_is_unique_name(busName.c_str())) << busName;
    busNames.insert(busName);
    // Without a bus: a socket file in the user's own folder (one per user already).
    const std::string address = SocketPathAddress("/run/user/1000/" + InstanceSocketName(kId, display));
    EXPECT_TRUE(g_dbus_is_supported_address(address.c_str(), nullptr)) << address;
    addresses.insert(address);
  }
  EXPECT_EQ(busNames.size(), std::size(kDisplays));
  EXPECT_EQ(addresses.size(), std::size(kDisplays));
  EXPECT_TRUE(g_variant_is_object_path(InstanceObjectPath(kId).c_str()));
  EXPECT_EQ(InstanceObjectPath(kId), "/org/pellokin/Pellokin");
}

TEST(SingleInstanceNames, AnXDisplayIsOneWhateverTheScreen) {
  EXPECT_EQ(DisplayKey(":0.0"), DisplayKey(":0"));
  EXPECT_EQ(DisplayKey(":0.1"), DisplayKey(":0"));
  EXPECT_EQ(DisplayKey("localhost:10.0"), DisplayKey("localhost:10"));
  EXPECT_NE(DisplayKey(":0"), DisplayKey(":00"));
  EXPECT_EQ(DisplayKey(":0"), "_3A0");
}

}  // namespace
