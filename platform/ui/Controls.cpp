/*
 * Stores control properties in fields and passes each change to the platform's peer. AttachPeer
 * has to run before the setters, which use the peer unchecked. Placing a control changes two
 * structures together, the parent's FControls list and the tree of peers. Reading order travels
 * down from a changed parent to the children that follow it.
 */
#include "platform/ui/Controls.h"

#include <algorithm>

#include "platform/ui/UiBackend.h"

namespace Ui {

// ---- TControl

TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {}

TControl::~TControl() {
  if (FParent != nullptr) {
    // Both peers still exist here: a parent deletes its children in its destructor body, before
    // its own FPeer goes.
    if (FPeer) FParent->Peer().RemoveChild(*FPeer);
    FParent->RemoveControl(this);
    FParent = nullptr;
  }
}

void TControl::AttachPeer(std::unique_ptr<IControlPeer> peer) {
  FPeer = std::move(peer);
  // Replays the fields, so values set before the peer existed reach it too.
  FPeer->SetAlign(FAlign);
  FPeer->SetColor(FColor);
  FPeer->SetRightToLeft(FBiDiMode == TBiDiMode::bdRightToLeft);
  FPeer->SetVisible(FVisible);
}

void TControl::SetParent(TWinControl* parent) {
  // Placing it in the same parent again would move it to the end of the child list.
  if (parent == FParent) return;
  if (FParent != nullptr) {
    FParent->Peer().RemoveChild(*FPeer);
    FParent->RemoveControl(this);
  }
  FParent = parent;
  if (FParent != nullptr) {
    FParent->InsertControl(this);
    FParent->Peer().InsertChild(*FPeer);
    if (FParentBiDiMode) ApplyBiDiMode(FParent->BiDiMode());
  }
}

void TControl::SetAlign(TAlign align) {
  FAlign = align;
  FPeer->SetAlign(align);
}

void TControl::SetVisible(bool visible) {
  FVisible = visible;
  FPeer->SetVisible(visible);
}

void TControl::SetColor(TColor color) {
  FColor = color;
  FPeer->SetColor(color);
}

void TControl::SetBiDiMode(TBiDiMode mode) {
  // An order set explicitly stops the control from following its parent.
  FParentBiDiMode = false;
  ApplyBiDiMode(mode);
}

void TControl::SetParentBiDiMode(bool value) {
  FParentBiDiMode = value;
  if (value && FParent != nullptr) ApplyBiDiMode(FParent->BiDiMode());
}

void TControl::ApplyBiDiMode(TBiDiMode mode) {
  const bool changed = mode != FBiDiMode;
  FBiDiMode = mode;
  FPeer->SetRightToLeft(mode == TBiDiMode::bdRightToLeft);
  // The peer is told each time, but children are visited only on a change, so the walk ends at a
  // branch already in this order.
  if (changed) ParentBiDiModeChanged();
}

void TControl::ParentBiDiModeChanged() {}

void TControl::BringToFront() { FPeer->BringToFront(); }
void TControl::Invalidate() { FPeer->Invalidate(); }
void TControl::Update() { FPeer->Update(); }
void TControl::Repaint() {
  Invalidate();
  Update();
}

intptr_t TControl::Perform(uint32_t msg, uintptr_t wParam, intptr_t lParam) {
  TMessage message{msg, wParam, lParam, 0};
  // Called directly, not queued: the handler has finished, or thrown, when Perform returns.
  WndProc(message);
  return message.Result;
}

void TControl::WndProc(TMessage&) {}

// ---- TWinControl

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

// Each child's destructor erases it from FControls and from its owner's list, so a child that is
// both placed and owned here is deleted once.
TWinControl::~TWinControl() {
  // Children still placed here go with their parent (each removes itself).
  while (!FControls.empty()) delete FControls.back();
}

void* TWinControl::Handle() const { return Peer().NativeHandle(); }

void TWinControl::InsertControl(TControl* control) { FControls.push_back(control); }

void TWinControl::RemoveControl(TControl* control) {
  const auto found = std::find(FControls.begin(), FControls.end(), control);
  if (found != FControls.end()) FControls.erase(found);
}

void TWinControl::ParentBiDiModeChanged() {
  // ApplyBiDiMode rather than SetBiDiMode, which would clear the child's ParentBiDiMode and cut it
  // off from later changes.
  for (TControl* child : FControls)
    if (child->ParentBiDiMode()) child->ApplyBiDiMode(BiDiMode());
}

// ---- TPanel

TPanel::TPanel(TComponent* AOwner) : TWinControl(AOwner) { AttachPeer(UiBackend().CreatePanelPeer(*this)); }

// The cast is unchecked; it relies on the constructor having attached the peer from
// CreatePanelPeer.
IPanelPeer& TPanel::PanelPeer() const { return static_cast<IPanelPeer&>(Peer()); }

void TPanel::SetCaption(const std::string& caption) {
  FCaption = caption;
  PanelPeer().SetCaption(caption);
}

void TPanel::SetBevelOuter(TBevelCut bevel) {
  FBevelOuter = bevel;
  PanelPeer().SetBevels(FBevelOuter, FBevelInner);
}

void TPanel::SetBevelInner(TBevelCut bevel) {
  FBevelInner = bevel;
  PanelPeer().SetBevels(FBevelOuter, FBevelInner);
}

void TPanel::SetParentBackground(bool value) {
  FParentBackground = value;
  PanelPeer().SetParentBackground(value);
}

// ---- TLabel

TLabel::TLabel(TComponent* AOwner) : TControl(AOwner) {
  AttachPeer(UiBackend().CreateLabelPeer(*this));
  // AttachPeer replays only the fields of TControl, so the text style is sent separately.
  LabelPeer().SetTextStyle(FStyle);
}

ILabelPeer& TLabel::LabelPeer() const { return static_cast<ILabelPeer&>(Peer()); }

void TLabel::SetCaption(const std::string& caption) {
  FCaption = caption;
  LabelPeer().SetText(caption);
}

void TLabel::SetFont(const TFont& font) {
  FStyle.Font = font;
  StyleChanged();
}
void TLabel::SetAlignment(TAlignment alignment) {
  FStyle.Alignment = alignment;
  StyleChanged();
}
void TLabel::SetLayout(TTextLayout layout) {
  FStyle.Layout = layout;
  StyleChanged();
}
void TLabel::SetWordWrap(bool value) {
  FStyle.WordWrap = value;
  StyleChanged();
}
void TLabel::SetTransparent(bool value) {
  FStyle.Transparent = value;
  StyleChanged();
}
void TLabel::StyleChanged() { LabelPeer().SetTextStyle(FStyle); }

}  // namespace Ui
