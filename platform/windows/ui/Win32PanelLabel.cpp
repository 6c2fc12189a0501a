// The panel and the label as child windows. The label paints into a memory bitmap
// first and puts it on the screen in one step, so a changing text does not flicker.
#include <string>

#include "platform/windows/Utf16.h"
#include "platform/windows/ui/Win32ControlPeer.h"
#include "platform/windows/ui/Win32Peers.h"

namespace Ui::Win32 {
namespace {

constexpr const wchar_t* kPanelClass = L"PellokinPanel";
constexpr const wchar_t* kLabelClass = L"PellokinLabel";
constexpr int kPointsPerInch = 72;

// DrawTextW flags for a reading order and an alignment; right-to-left swaps left and
// right, as the form library's controls do.
UINT TextFlags(TAlignment alignment, bool rightToLeft) {
  UINT flags = DT_NOPREFIX | DT_EXPANDTABS;
  if (rightToLeft) flags |= DT_RTLREADING;
  switch (alignment) {
    case TAlignment::taCenter:
      return flags | DT_CENTER;
    case TAlignment::taLeftJustify:
      return flags | (rightToLeft ? DT_RIGHT : DT_LEFT);
    case TAlignment::taRightJustify:
      return flags | (rightToLeft ? DT_LEFT : DT_RIGHT);
  }
  return flags;
}

// The face of the system's message font (the window font of the form library).
std::wstring DefaultFontFace(UINT dpi) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi))
    return metrics.lfMessageFont.lfFaceName;
  return L"Segoe UI";
}

// ---- Panel

class TWin32PanelPeer final : public TWin32ControlPeer<IPanelPeer> {
 public:
  TWin32PanelPeer() : TWin32ControlPeer(kPanelClass) {}
  ~TWin32PanelPeer() override { StopMessages(); }

  void SetCaption(const std::string& caption) override {
    FCaption = Platform::Utf8ToWide(caption);
    InvalidateRect(Handle(), nullptr, TRUE);
  }
  void SetBevels(TBevelCut outer, TBevelCut inner) override {
    FOuter = outer;
    FInner = inner;
    InvalidateRect(Handle(), nullptr, TRUE);
  }
  void SetParentBackground(bool value) override {
    FParentBackground = value;
    InvalidateRect(Handle(), nullptr, TRUE);
  }

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_ERASEBKGND && FParentBackground) {
      PaintParentBackground(Handle(), reinterpret_cast<HDC>(wParam));
      return 1;
    }
    if (msg == WM_PAINT) {
      Paint();
      return 0;
    }
    return TWin32ControlPeer::HandleMessage(msg, wParam, lParam);
  }

 private:
  static UINT EdgeOf(TBevelCut bevel, bool outer) {
    switch (bevel) {
      case TBevelCut::bvRaised:
        return outer ? BDR_RAISEDOUTER : BDR_RAISEDINNER;
      case TBevelCut::bvLowered:
        return outer ? BDR_SUNKENOUTER : BDR_SUNKENINNER;
      case TBevelCut::bvNone:
        break;
    }
    return 0;
  }

  void Paint() {
    TPaintScope paint(Handle());
    RECT client{};
    GetClientRect(Handle(), &client);
    const UINT edges = EdgeOf(FOuter, true) | EdgeOf(FInner, false);
    if (edges != 0) DrawEdge(paint.Dc(), &client, edges, BF_RECT | BF_ADJUST);
    if (FCaption.empty()) return;
    SetBkMode(paint.Dc(), TRANSPARENT);
    TSelectObject font(paint.Dc(), GetStockObject(DEFAULT_GUI_FONT));
    DrawTextW(paint.Dc(), FCaption.c_str(), static_cast<int>(FCaption.size()), &client,
              TextFlags(TAlignment::taCenter, FRightToLeft) | DT_VCENTER | DT_SINGLELINE);
  }

  std::wstring FCaption;
  TBevelCut FOuter = TBevelCut::bvRaised;
  TBevelCut FInner = TBevelCut::bvNone;
  bool FParentBackground = true;
};

// ---- Label

class TWin32LabelPeer final : public TWin32ControlPeer<ILabelPeer> {
 public:
  TWin32LabelPeer() : TWin32ControlPeer(kLabelClass) {}
  ~TWin32LabelPeer() override { StopMessages(); }

  void SetText(const std::string& text) override {
    FText = Platform::Utf8ToWide(text);
    SetWindowTextW(Handle(), FText.c_str());  // what accessibility tools and tests read
    InvalidateRect(Handle(), nullptr, FALSE);  // painted whole, without erasing first
  }
  void SetTextStyle(const TTextStyle& style) override {
    FStyle = style;
    FFont.Reset();
    InvalidateRect(Handle(), nullptr, FALSE);
  }

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    switch (msg) {
      case WM_ERASEBKGND:
        return 1;  // WM_PAINT covers every pixel
      case WM_PAINT:
        Paint();
        return 0;
      case WM_NCHITTEST:
        return HTTRANSPARENT;  // a label takes no clicks: they go to what lies below
      default:
        return TWin32ControlPeer::HandleMessage(msg, wParam, lParam);
    }
  }

 private:
  // The font at the window's DPI; made again when the DPI or the style changes.
  HFONT Font() {
    UINT dpi = GetDpiForWindow(Handle());
    if (dpi == 0) dpi = 96;
    if (FFont && dpi == FFontDpi) return FFont.Get();
    LOGFONTW font{};
    const int points = FStyle.Font.Size > 0 ? FStyle.Font.Size : 9;
    font.lfHeight = -MulDiv(points, static_cast<int>(dpi), kPointsPerInch);
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfQuality = CLEARTYPE_QUALITY;
    const std::wstring face = FStyle.Font.Name.empty() ? DefaultFontFace(dpi) : Platform::Utf8ToWide(FStyle.Font.Name);
    wcsncpy(font.lfFaceName, face.c_str(), LF_FACESIZE - 1);
    FFont.Reset(CreateFontIndirectW(&font));
    FFontDpi = dpi;
    return FFont.Get();
  }

  void Paint() {
    TPaintScope paint(Handle());
    RECT client{};
    GetClientRect(Handle(), &client);
    if (client.right <= 0 || client.bottom <= 0) return;
    TMemoryDc memory(CreateCompatibleDC(paint.Dc()));
    TBitmapHandle bitmap(CreateCompatibleBitmap(paint.Dc(), client.right, client.bottom));
    if (!memory || !bitmap) return;
    TSelectObject selectBitmap(memory.Get(), bitmap.Get());

    if (FStyle.Transparent)
      PaintParentBackground(Handle(), memory.Get());
    else
      FillRect(memory.Get(), &client, ColorBrush());

    TSelectObject selectFont(memory.Get(), Font());
    SetBkMode(memory.Get(), TRANSPARENT);
    SetTextColor(memory.Get(), FStyle.Font.Color);
    UINT flags = TextFlags(FStyle.Alignment, FRightToLeft);
    if (FStyle.WordWrap) flags |= DT_WORDBREAK;
    RECT text = client;
    if (FStyle.Layout != TTextLayout::tlTop) {
      // The height of the wrapped text places it in the middle or at the bottom.
      RECT measured = client;
      DrawTextW(memory.Get(), FText.c_str(), static_cast<int>(FText.size()), &measured, flags | DT_CALCRECT);
      const LONG height = measured.bottom - measured.top;
      const LONG space = client.bottom - height;
      text.top = FStyle.Layout == TTextLayout::tlCenter ? space / 2 : space;
      if (text.top < 0) text.top = 0;
    }
    DrawTextW(memory.Get(), FText.c_str(), static_cast<int>(FText.size()), &text, flags);
    BitBlt(paint.Dc(), 0, 0, client.right, client.bottom, memory.Get(), 0, 0, SRCCOPY);
  }

  std::wstring FText;
  TTextStyle FStyle;
  TFontHandle FFont;
  UINT FFontDpi = 0;
};

}  // namespace

std::unique_ptr<IPanelPeer> MakePanelPeer() { return std::make_unique<TWin32PanelPeer>(); }
std::unique_ptr<ILabelPeer> MakeLabelPeer() { return std::make_unique<TWin32LabelPeer>(); }

}  // namespace Ui::Win32
