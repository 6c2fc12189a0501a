/*
 * Decides whether an image is the application icon by sampling four points instead of comparing
 * whole pictures, so one check serves each size. The general check reads pixels through a
 * callback; the GdkPixbuf version checks the format, wraps the pixel memory in such a callback and
 * hands over to it. The first test that fails ends the check with a message naming what was found.
 */
#include "tests/platform/linux/ui/ApplicationIconCheck.h"

#include <string>
#include <utility>

namespace TestSupport {

// The macro expands to the list's numbers. The vector is built on the first call and lives until
// the program ends, so callers may keep the reference.
const std::vector<int>& ApplicationIconSizes() {
  // The build's list (cmake/PellokinIcon.cmake).
  static const std::vector<int> sizes{PELLOKIN_ICON_LINUX_SIZES};
  return sizes;
}

namespace {

std::string Describe(const TPixel& pixel) {
  return "rgba " + std::to_string(pixel.R) + "," + std::to_string(pixel.G) + "," + std::to_string(pixel.B) + "," +
         std::to_string(pixel.A);
}

}  // namespace

::testing::AssertionResult IsApplicationIconImage(int width, int height,
                                                  const std::function<TPixel(int x, int y)>& pixelAt) {
  if (width <= 0 || width != height)
    return ::testing::AssertionFailure() << "not a square image: " << width << "x" << height;
  const TPixel corner = pixelAt(0, 0);
  if (corner.A > 32) return ::testing::AssertionFailure() << "the corner is not transparent: " << Describe(corner);
  // The rounded square's blue-green ground: below the clock face, and in the lower left
  // quarter, where a round or diamond-shaped icon has nothing.
  for (const auto& [x, y] : {std::pair{width / 2, height * 9 / 10}, std::pair{width / 5, height * 4 / 5}}) {
    const TPixel ground = pixelAt(x, y);
    // The colour is judged by its distance from red, which leaves room for scaling: with R at 20,
    // G must be at least 60 and B at least 80. White or grey fails, its channels being equal.
    if (ground.A < 224 || ground.B < ground.R + 60 || ground.G < ground.R + 40)
      return ::testing::AssertionFailure() << "not the blue-green ground at " << x << "," << y << ": " << Describe(ground);
  }
  // The clock's white hand in the middle.
  const TPixel hand = pixelAt(width / 2, height / 2);
  if (hand.A < 224 || hand.R < 190 || hand.G < 190 || hand.B < 190)
    return ::testing::AssertionFailure() << "not the white hand in the middle: " << Describe(hand);
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult IsApplicationIconImage(GdkPixbuf* image) {
  if (image == nullptr) return ::testing::AssertionFailure() << "no image";
  if (gdk_pixbuf_get_bits_per_sample(image) != 8 || gdk_pixbuf_get_colorspace(image) != GDK_COLORSPACE_RGB)
    return ::testing::AssertionFailure() << "not an 8-bit RGB image";
  const guchar* pixels = gdk_pixbuf_read_pixels(image);
  const int stride = gdk_pixbuf_get_rowstride(image);
  const int channels = gdk_pixbuf_get_n_channels(image);
  const bool alpha = gdk_pixbuf_get_has_alpha(image);
  return IsApplicationIconImage(gdk_pixbuf_get_width(image), gdk_pixbuf_get_height(image), [&](int x, int y) {
    // Rows may be padded, so the stride is used, not width times channels. The casts come before
    // the multiplication to keep it from overflowing int.
    const guchar* p = pixels + static_cast<ptrdiff_t>(y) * stride + static_cast<ptrdiff_t>(x) * channels;
    // Without alpha there is no fourth byte to read for the pixel. It counts as opaque, so such an
    // image fails at the corner.
    return TPixel{p[0], p[1], p[2], alpha ? p[3] : 255};
  });
}

}  // namespace TestSupport
