// What the running instance takes from a later start's Activate call: the startup
// identifier, from the keys and types a launcher uses and from nothing else.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/linux/GRef.h"
#include "platform/linux/ui/SingleInstanceHandOver.h"

namespace {

using Platform::TGVariant;
using Ui::Gtk::HandOverStartupId;

TGVariant Parsed(const char* text) { return TGVariant(g_variant_ref_sink(g_variant_new_parsed(text))); }

TEST(SingleInstanceHandOver, TakesTheStartupIdentifierOfTheLauncher) {
  const struct {
    const char* Parameters;
    const char* Expected;
  } kCases[] = {
      {"({'desktop-startup-id': <'x11-id_TIME42'>},)", "x11-id_TIME42"},
      {"({'activation-token': <'wayland-token'>},)", "wayland-token"},
      // Wayland's token wins where a launcher sends both.
      {"({'desktop-startup-id': <'x11'>, 'activation-token': <'wayland'>},)", "wayland"},
      // A key of another type is passed over, not misread.
      {"({'activation-token': <uint32 7>, 'desktop-startup-id': <'x11'>},)", "x11"},
      {"({'desktop-startup-id': <['a']>},)", ""},
      {"(@a{sv} {},)", ""},
      {"({'other': <'x'>},)", ""},
  };
  for (const auto& c : kCases) {
    const TGVariant parameters = Parsed(c.Parameters);
    EXPECT_EQ(HandOverStartupId(parameters.get()), c.Expected) << c.Parameters;
  }
}

TEST(SingleInstanceHandOver, ParametersOfAnotherTypeGiveNothing) {
  for (const char* text : {"({'desktop-startup-id': 'x11'},)", "('x11',)", "@a{sv} {}", "()"}) {
    const TGVariant parameters = Parsed(text);
    EXPECT_EQ(HandOverStartupId(parameters.get()), "") << text;
  }
  EXPECT_EQ(HandOverStartupId(nullptr), "");
}

}  // namespace
