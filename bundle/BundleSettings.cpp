#include "bundle/BundleSettings.h"

namespace {
// Zero-initialised before any dynamic initialiser runs, so the registration may
// come first.
const TBundleSettings* gBuiltInSettings = nullptr;
}  // namespace

bool RegisterBuiltInBundleSettings(const TBundleSettings* settings) {
  gBuiltInSettings = settings;
  return true;
}

const TBundleSettings* BuiltInBundleSettings() { return gBuiltInSettings; }
