/*
 * Keeps owner and component linked both ways: construction enters the component in its owner's
 * list, and destruction first frees what it owns, then leaves that list.
 */
#include "platform/ui/Classes.h"

#include <algorithm>

namespace Ui {

TComponent::TComponent(TComponent* AOwner) : FOwner(AOwner) {
  if (FOwner != nullptr) FOwner->InsertComponent(this);
}

TComponent::~TComponent() {
  DestroyComponents();
  if (FOwner != nullptr) FOwner->RemoveComponent(this);
}

void TComponent::DestroyComponents() {
  // Each destructor takes itself out of the list.
  while (!FComponents.empty()) delete FComponents.back();
}

void TComponent::InsertComponent(TComponent* component) { FComponents.push_back(component); }

void TComponent::RemoveComponent(TComponent* component) {
  const auto found = std::find(FComponents.begin(), FComponents.end(), component);
  // Erasing keeps the others in creation order, which DestroyComponents relies on.
  if (found != FComponents.end()) FComponents.erase(found);
}

}  // namespace Ui
