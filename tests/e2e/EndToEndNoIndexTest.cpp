// The program with a bundle that has no index.html: the entry page is answered 404.
#include <gtest/gtest.h>

#include "tests/e2e/E2EHarness.h"

namespace {

TEST(EndToEndNoIndex, TheEntryPageIsAnswered404) {
  E2E::TProgramWindow window;
  // Waits until loading has ended and the main resource has a response, so the pointers read
  // afterwards are set.
  ASSERT_TRUE(E2E::PumpUntil([&] {
    WebKitWebView* view = window.View();
    if (!view || webkit_web_view_is_loading(view)) return false;
    WebKitWebResource* resource = webkit_web_view_get_main_resource(view);
    return resource && webkit_web_resource_get_response(resource);
  }));
  WebKitURIResponse* response = webkit_web_resource_get_response(webkit_web_view_get_main_resource(window.View()));
  EXPECT_EQ(webkit_uri_response_get_status_code(response), 404u);
  EXPECT_STREQ(webkit_uri_response_get_mime_type(response), "text/plain");
  EXPECT_EQ(window.Evaluate("document.body.innerText"), "Not Found");
  // This trace line reports that the bundle itself loaded, which ties the 404 to the absent page
  // and not to a failed load.
  EXPECT_TRUE(window.Traced("Web 内存资源包加载完成。"));
  EXPECT_TRUE(window.Traced("加载遮罩已显示")) << "no page message, so the overlay stays";
  EXPECT_FALSE(window.Traced("加载遮罩已隐藏"));
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Runs once, ahead of the tests, because they create a real window.
  Ui::Application->Initialize();
  return RUN_ALL_TESTS();
}
