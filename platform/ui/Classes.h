#pragma once
// Components and their ownership: a component created with an owner is destroyed
// with it (last created first), unless it has been freed before.

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <vector>

namespace Ui {

class TComponent;

// An event with the component that raised it.
using TNotifyEvent = std::function<void(TComponent* Sender)>;

// A failure of the user-interface platform (no display, a window that cannot be made).
class EUiError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TComponent {
 public:
  explicit TComponent(TComponent* AOwner);
  virtual ~TComponent();
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  TComponent* Owner() const { return FOwner; }
  size_t ComponentCount() const { return FComponents.size(); }
  TComponent* Components(size_t index) const { return FComponents.at(index); }

 protected:
  // Frees every owned component now, last created first.
  void DestroyComponents();

 private:
  void InsertComponent(TComponent* component);
  void RemoveComponent(TComponent* component);

  TComponent* FOwner;
  std::vector<TComponent*> FComponents;
};

// Frees the object and empties the field; a field that is already empty stays so.
template <class T>
void FreeAndNil(T*& object) {
  T* doomed = object;
  object = nullptr;
  delete doomed;
}

}  // namespace Ui
