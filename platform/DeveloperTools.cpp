// Compiled twice, once per value of the build setting (platform/CMakeLists.txt); each
// program links the one it was configured with.
#include "platform/DeveloperTools.h"

namespace Platform {

bool DeveloperToolsBuilt() { return PELLOKIN_DEVTOOLS_BUILT != 0; }

}  // namespace Platform
