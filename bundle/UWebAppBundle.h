#pragma once
// The front end in memory: the enciphered ZIP resource APP_WEB_ZIP is checked
// against its built-in digest, deciphered and unpacked once into a file map that
// answers URLs of the virtual origin.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "bundle/BundleSettings.h"

// Receives one complete log line.
using TWebBundleLogProc = std::function<void(const std::string&)>;

// Where a bundle finds its resource and settings. The program uses the built-in
// source (the executable's RCDATA resource APP_WEB_ZIP and the settings compiled in
// with it); tests hand in their own.
struct TBundleSource {
  // The resource's bytes, which must stay valid during the load; std::nullopt when
  // there is no resource.
  std::function<std::optional<std::span<const uint8_t>>()> LookupResource;
  // Unset when the program was built without a bundle resource.
  std::optional<TBundleSettings> Settings;
};

TBundleSource BuiltInBundleSource();

class TWebAppBundle {
 public:
  explicit TWebAppBundle(TWebBundleLogProc logProc);
  TWebAppBundle(TWebBundleLogProc logProc, TBundleSource source);
  ~TWebAppBundle();
  TWebAppBundle(const TWebAppBundle&) = delete;
  TWebAppBundle& operator=(const TWebAppBundle&) = delete;

  // Reads, checks, deciphers and unpacks the resource into the file map, starting
  // from an empty map. Throws std::runtime_error with the message for the user on
  // any failure; Loaded() is then false.
  void LoadFromResource();
  bool Loaded() const { return FLoaded; }

  // The file for a URL of the virtual origin, or "index.html" when the URL names
  // no file. `content` views the map's own bytes (valid until the next load or the
  // bundle's end; nothing is copied) and `mimeType` a static text. False, with
  // both outputs empty, before a load or when not even "index.html" exists.
  bool TryGetFile(std::string_view url, std::span<const uint8_t>& content, std::string_view& mimeType) const;

  // The URL the web view opens first: the virtual origin.
  static std::string BuildEntryUrl();

  // The number of keys in the file map (also after a failed load).
  size_t FileCount() const { return FFileMap.size(); }

 private:
  void DoLog(const std::string& message) const;
  void EnsureFilesPresent() const;

  TWebBundleLogProc FLogProc;
  std::unordered_map<std::string, std::vector<uint8_t>> FFileMap;
  bool FLoaded = false;
  TBundleSource FSource;
};
