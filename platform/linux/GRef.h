#pragma once
// Owning references to GObjects and other GLib values, for the GTK and WebKitGTK backends.

#include <gio/gio.h>
#include <glib-object.h>

#include <memory>
#include <utility>

namespace Platform {

// Holds one reference to a GObject and drops it when it goes.
template <typename T>
class TGRef {
 public:
  TGRef() = default;
  // Takes over a reference the caller owns (a "transfer full" result).
  static TGRef Take(T* object) {
    TGRef ref;
    ref.FObject = object;
    return ref;
  }
  // Adds a reference of its own; a floating reference is sunk.
  static TGRef Share(T* object) {
    if (object) g_object_ref_sink(object);
    return Take(object);
  }
  ~TGRef() { Reset(); }
  TGRef(const TGRef&) = delete;
  TGRef& operator=(const TGRef&) = delete;
  TGRef(TGRef&& other) noexcept : FObject(std::exchange(other.FObject, nullptr)) {}
  TGRef& operator=(TGRef&& other) noexcept {
    if (this != &other) {
      Reset();
      FObject = std::exchange(other.FObject, nullptr);
    }
    return *this;
  }
  void Reset() {
    if (FObject) g_object_unref(std::exchange(FObject, nullptr));
  }
  T* Get() const { return FObject; }
  explicit operator bool() const { return FObject != nullptr; }

 private:
  T* FObject = nullptr;
};

// Frees a GLib value that is not a GObject with its own function.
template <auto Free>
struct TGFree {
  template <typename T>
  void operator()(T* value) const {
    Free(value);
  }
};
// One reference to a GVariant (a sunk or "transfer full" one).
using TGVariant = std::unique_ptr<GVariant, TGFree<g_variant_unref>>;
// Parsed D-Bus introspection data.
using TGDBusNodeInfo = std::unique_ptr<GDBusNodeInfo, TGFree<g_dbus_node_info_unref>>;

// A g_free'd string.
class TGString {
 public:
  explicit TGString(gchar* text) : FText(text) {}
  ~TGString() { g_free(FText); }
  TGString(const TGString&) = delete;
  TGString& operator=(const TGString&) = delete;
  const gchar* Get() const { return FText; }

 private:
  gchar* FText;
};

// A GError that is freed when it goes.
class TGError {
 public:
  TGError() = default;
  ~TGError() {
    if (FError) g_error_free(FError);
  }
  TGError(const TGError&) = delete;
  TGError& operator=(const TGError&) = delete;
  GError** Out() { return &FError; }
  const char* Message() const { return FError ? FError->message : ""; }
  explicit operator bool() const { return FError != nullptr; }

 private:
  GError* FError = nullptr;
};

}  // namespace Platform
