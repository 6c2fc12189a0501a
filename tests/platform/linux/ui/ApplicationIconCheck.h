#pragma once
// Recognises the application icon in an image, whatever form the image takes (a
// GdkPixbuf, an X property, a StatusNotifierItem pixmap), so that a test can tell it
// from the theme's stand-in icon.

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace TestSupport {

struct TPixel {
  int R = 0;
  int G = 0;
  int B = 0;
  int A = 0;
};

// The sizes the build embeds for the Linux program's window and tray, smallest first.
const std::vector<int>& ApplicationIconSizes();

// Square, with the rounded square's transparent corner, its blue-green ground (below
// the clock face and in the lower left quarter) and the clock's white hand in the middle.
::testing::AssertionResult IsApplicationIconImage(int width, int height,
                                                  const std::function<TPixel(int x, int y)>& pixelAt);
::testing::AssertionResult IsApplicationIconImage(GdkPixbuf* image);

}  // namespace TestSupport
