# CPack runs this before it packs a build configured with PELLOKIN_DEVTOOLS.
message(FATAL_ERROR "This build has developer tools (PELLOKIN_DEVTOOLS=ON) and is not packaged: "
                    "build the package with the release preset.")
