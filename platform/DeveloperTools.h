#pragma once
// Whether this build opens the web view to developer tools: the inspector, the
// engine's own context menu and shortcuts, and the engines' remote-debugging switches
// in the environment. Fixed when the program is built (PELLOKIN_DEVTOOLS); nothing
// at run time can turn it on. A shipped build answers false.

namespace Platform {

bool DeveloperToolsBuilt();

}  // namespace Platform
