#pragma once
// Visual controls: the control tree (parent and child, reading order, alignment),
// the panel and the label. Every control draws through a peer that the platform's
// backend supplies (see UiBackend.h); the properties are kept here, so that they read
// back the same on every platform.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Classes.h"
#include "platform/ui/Messages.h"

namespace Ui {

class IControlPeer;
class ILabelPeer;
class IPanelPeer;
class TWinControl;

// A colour as Windows writes it: 0x00BBGGRR, red in the low byte.
using TColor = uint32_t;
constexpr TColor clWhite = 0x00FFFFFF;
constexpr TColor clBlack = 0x00000000;
constexpr TColor ColorFromRGB(uint8_t red, uint8_t green, uint8_t blue) {
  return static_cast<TColor>(red) | (static_cast<TColor>(green) << 8) | (static_cast<TColor>(blue) << 16);
}

enum class TAlign { alNone, alClient };
enum class TBiDiMode { bdLeftToRight, bdRightToLeft };
enum class TAlignment { taLeftJustify, taRightJustify, taCenter };
enum class TTextLayout { tlTop, tlCenter, tlBottom };
enum class TBevelCut { bvNone, bvLowered, bvRaised };

struct TFont {
  std::string Name;  // empty: the platform's default family
  int Size = 0;      // points; 0: the platform's default size
  TColor Color = clBlack;
};

class TControl : public TComponent {
 public:
  explicit TControl(TComponent* AOwner);
  ~TControl() override;

  TWinControl* Parent() const { return FParent; }
  // Places the control in a windowed control (nullptr takes it out). A control whose
  // ParentBiDiMode is true takes the parent's reading order.
  void SetParent(TWinControl* parent);

  TAlign Align() const { return FAlign; }
  void SetAlign(TAlign align);

  bool Visible() const { return FVisible; }
  virtual void SetVisible(bool visible);

  TColor Color() const { return FColor; }
  void SetColor(TColor color);

  TBiDiMode BiDiMode() const { return FBiDiMode; }
  void SetBiDiMode(TBiDiMode mode);
  bool ParentBiDiMode() const { return FParentBiDiMode; }
  void SetParentBiDiMode(bool value);

  // Above every sibling.
  void BringToFront();
  // Asks for a repaint; Update paints what is pending now; Repaint does both.
  void Invalidate();
  void Update();
  void Repaint();

  // Sends a message to the control's window procedure and returns its answer.
  intptr_t Perform(uint32_t msg, uintptr_t wParam = 0, intptr_t lParam = 0);

  // The platform's side of the control, for backends that attach children to it.
  IControlPeer& Peer() const { return *FPeer; }

 protected:
  virtual void WndProc(TMessage& message);
  // Derived constructors hand over the peer that their backend made for them.
  void AttachPeer(std::unique_ptr<IControlPeer> peer);
  // The initial visibility, before the peer exists.
  void SetVisibleField(bool visible) { FVisible = visible; }
  // Reading order changed on a parent: children that follow it take it over.
  virtual void ParentBiDiModeChanged();

 private:
  friend class TWinControl;
  void ApplyBiDiMode(TBiDiMode mode);

  std::unique_ptr<IControlPeer> FPeer;
  TWinControl* FParent = nullptr;
  TAlign FAlign = TAlign::alNone;
  bool FVisible = true;
  TColor FColor = clWhite;
  TBiDiMode FBiDiMode = TBiDiMode::bdLeftToRight;
  bool FParentBiDiMode = true;
};

// A control that can hold other controls. Destroying it destroys the controls still
// placed in it.
class TWinControl : public TControl {
 public:
  explicit TWinControl(TComponent* AOwner);
  ~TWinControl() override;

  size_t ControlCount() const { return FControls.size(); }
  TControl* Controls(size_t index) const { return FControls.at(index); }

  // The native window (an HWND on Windows, a GtkWidget* with GTK).
  void* Handle() const;

 protected:
  void ParentBiDiModeChanged() override;

 private:
  friend class TControl;
  void InsertControl(TControl* control);
  void RemoveControl(TControl* control);

  std::vector<TControl*> FControls;
};

class TPanel : public TWinControl {
 public:
  explicit TPanel(TComponent* AOwner);

  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& caption);
  TBevelCut BevelOuter() const { return FBevelOuter; }
  void SetBevelOuter(TBevelCut bevel);
  TBevelCut BevelInner() const { return FBevelInner; }
  void SetBevelInner(TBevelCut bevel);
  // True: the parent's background shows through; false: the panel paints its Color.
  bool ParentBackground() const { return FParentBackground; }
  void SetParentBackground(bool value);

 private:
  IPanelPeer& PanelPeer() const;

  std::string FCaption;
  TBevelCut FBevelOuter = TBevelCut::bvRaised;
  TBevelCut FBevelInner = TBevelCut::bvNone;
  bool FParentBackground = true;
};

// How a label lays out and draws its text.
struct TTextStyle {
  TFont Font;
  TAlignment Alignment = TAlignment::taLeftJustify;
  TTextLayout Layout = TTextLayout::tlTop;
  bool WordWrap = false;
  bool Transparent = false;
};

class TLabel : public TControl {
 public:
  explicit TLabel(TComponent* AOwner);

  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& caption);

  const TTextStyle& Style() const { return FStyle; }
  void SetFont(const TFont& font);
  void SetAlignment(TAlignment alignment);
  void SetLayout(TTextLayout layout);
  void SetWordWrap(bool value);
  void SetTransparent(bool value);

 private:
  ILabelPeer& LabelPeer() const;
  void StyleChanged();

  std::string FCaption;
  TTextStyle FStyle;
};

}  // namespace Ui
