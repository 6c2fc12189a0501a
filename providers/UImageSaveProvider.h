#pragma once
// Screenshots into album folders under the user's Pictures folder.

#include <string>
#include <string_view>

// Decodes the image (a data URL or bare Base64), writes it into the album folder and
// returns the complete image_save_response; every failure is reported in the reply.
std::string SaveScreenshot(std::string_view imageData, const std::string& fileName, const std::string& albumName,
                           const std::string& requestId);

// The user's Pictures folder; the roaming application-data folder's "Pictures" when the
// system cannot report it; the bare name "Pictures" when neither can be had.
std::string GetPicturesFolder();
