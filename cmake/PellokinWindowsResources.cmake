# The resources of every Windows executable that shows a window: the process manifest
# (per-monitor v2 DPI awareness, Common Controls 6, asInvoker, Windows 10/11), the
# application icon MAINICON (rendered from resources/pellokin-icon.svg) and VERSIONINFO
# with the product name and the project's version.
#   pellokin_add_windows_resources(<target>)
set(PELLOKIN_PRODUCT_NAME "Pellokin Anti-Addiction System")
set(PELLOKIN_WINDOWS_RESOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}/../resources/windows)

# Version resources want four parts.
set(_quad ${PROJECT_VERSION_MAJOR} ${PROJECT_VERSION_MINOR} ${PROJECT_VERSION_PATCH} 0)
foreach(_index RANGE 0 3)
  list(GET _quad ${_index} _part)
  if(_part STREQUAL "")
    list(REMOVE_AT _quad ${_index})
    list(INSERT _quad ${_index} 0)
  endif()
endforeach()
list(JOIN _quad "." PELLOKIN_VERSION_QUAD_DOTS)
list(JOIN _quad "," PELLOKIN_VERSION_QUAD_COMMAS)

function(pellokin_add_windows_resources target)
  if(NOT WIN32)
    return()
  endif()
  pellokin_icon_ico(PELLOKIN_ICON_FILE)
  set(dir ${CMAKE_BINARY_DIR}/windows-resources)
  set(PELLOKIN_MANIFEST_FILE ${dir}/pellokin.manifest)
  configure_file(${PELLOKIN_WINDOWS_RESOURCE_DIR}/pellokin.manifest.in ${PELLOKIN_MANIFEST_FILE} @ONLY)
  set(PELLOKIN_RESOURCE_TARGET ${target})
  set(rc ${dir}/${target}.rc)
  configure_file(${PELLOKIN_WINDOWS_RESOURCE_DIR}/pellokin.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  # The resource compiler reads the icon and the manifest: both come first, and a new
  # icon rebuilds the resources.
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS "${PELLOKIN_ICON_FILE};${PELLOKIN_MANIFEST_FILE}")
  add_dependencies(${target} pellokin_icon_ico)
endfunction()
