#pragma once
// Owns one reference to a GObject and drops it when it goes.

#include <glib-object.h>

#include <utility>

namespace Ui::Gtk {

template <class T>
class TGObjectRef {
 public:
  TGObjectRef() = default;
  // Takes over the full reference that the caller holds.
  static TGObjectRef Take(T* object) {
    TGObjectRef ref;
    ref.FObject = object;
    return ref;
  }
  // Adds a reference of its own; a floating reference (a new widget's) is sunk instead.
  static TGObjectRef Hold(T* object) {
    TGObjectRef ref;
    ref.FObject = object != nullptr ? static_cast<T*>(g_object_ref_sink(object)) : nullptr;
    return ref;
  }
  ~TGObjectRef() { Reset(); }
  TGObjectRef(TGObjectRef&& other) noexcept : FObject(std::exchange(other.FObject, nullptr)) {}
  TGObjectRef& operator=(TGObjectRef&& other) noexcept {
    if (this != &other) {
      Reset();
      FObject = std::exchange(other.FObject, nullptr);
    }
    return *this;
  }
  TGObjectRef(const TGObjectRef&) = delete;
  TGObjectRef& operator=(const TGObjectRef&) = delete;

  T* Get() const { return FObject; }
  void Reset() {
    if (FObject != nullptr) g_object_unref(std::exchange(FObject, nullptr));
  }

 private:
  T* FObject = nullptr;
};

}  // namespace Ui::Gtk
