# The application icon: one source image (resources/pellokin-icon.svg), rendered at
# build time into the sizes each platform wants (rsvg-convert from librsvg2-bin,
# icotool from icoutils, glib-compile-resources from libglib2.0-dev-bin).
#   pellokin_icon_png(<size> <out-var>)  a square PNG of that many pixels
#   pellokin_icon_ico(<out-var>)         a multi-size .ico (16 to 256 pixels)
#   pellokin_icon_gresource(<out-var>)   C source of a GResource that holds the PNGs
#                                        the Linux program embeds, as
#                                        /pellokin/icon/pellokin-<size>.png
set(PELLOKIN_ICON_SOURCE ${CMAKE_CURRENT_LIST_DIR}/../resources/pellokin-icon.svg)
set(PELLOKIN_ICON_DIR ${CMAKE_BINARY_DIR}/icon)

find_program(PELLOKIN_RSVG_CONVERT rsvg-convert)
find_program(PELLOKIN_ICOTOOL icotool)
find_program(PELLOKIN_GLIB_COMPILE_RESOURCES glib-compile-resources)

# The sizes of the Linux program's window and tray icons: the usual small sizes of
# window frames, task bars and panels, and larger ones for task switchers.
set(PELLOKIN_ICON_LINUX_SIZES 16 22 24 32 48 64 128)

function(pellokin_icon_png size outVar)
  if(NOT PELLOKIN_RSVG_CONVERT)
    message(FATAL_ERROR "rsvg-convert (librsvg2-bin) is needed for the application icon; scripts/setup.sh installs it")
  endif()
  set(png ${PELLOKIN_ICON_DIR}/pellokin-${size}.png)
  if(NOT TARGET pellokin_icon_png_${size})
    add_custom_command(
      OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${PELLOKIN_ICON_DIR}
      COMMAND ${PELLOKIN_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${PELLOKIN_ICON_SOURCE}
      DEPENDS ${PELLOKIN_ICON_SOURCE}
      COMMENT "Rendering the application icon at ${size} pixels"
      VERBATIM)
    add_custom_target(pellokin_icon_png_${size} DEPENDS ${png})
  endif()
  set(${outVar} ${png} PARENT_SCOPE)
endfunction()

function(pellokin_icon_ico outVar)
  if(NOT PELLOKIN_ICOTOOL)
    message(FATAL_ERROR "icotool (icoutils) is needed for the application icon; scripts/setup.sh installs it")
  endif()
  set(ico ${PELLOKIN_ICON_DIR}/pellokin.ico)
  set(pngs)
  set(rawArgs)
  foreach(size 16 20 24 32 40 48 64 256)
    pellokin_icon_png(${size} png)
    list(APPEND pngs ${png})
    # The 256-pixel image stays PNG inside the .ico, as Windows expects; the small
    # ones are stored as bitmaps for older readers.
    if(size EQUAL 256)
      list(APPEND rawArgs --raw=${png})
    else()
      list(APPEND rawArgs ${png})
    endif()
  endforeach()
  if(NOT TARGET pellokin_icon_ico)
    add_custom_command(
      OUTPUT ${ico}
      COMMAND ${PELLOKIN_ICOTOOL} -c -o ${ico} ${rawArgs}
      DEPENDS ${pngs}
      COMMENT "Building the multi-size application icon"
      VERBATIM)
    add_custom_target(pellokin_icon_ico DEPENDS ${ico})
  endif()
  set(${outVar} ${ico} PARENT_SCOPE)
endfunction()

function(pellokin_icon_gresource outVar)
  if(NOT PELLOKIN_GLIB_COMPILE_RESOURCES)
    message(FATAL_ERROR "glib-compile-resources (libglib2.0-dev-bin) is needed for the application icon; scripts/setup.sh installs it")
  endif()
  set(xml ${PELLOKIN_ICON_DIR}/pellokin-icon.gresource.xml)
  set(source ${PELLOKIN_ICON_DIR}/pellokin-icon-resource.c)
  set(pngs)
  set(pngTargets)
  set(files)
  foreach(size ${PELLOKIN_ICON_LINUX_SIZES})
    pellokin_icon_png(${size} png)
    list(APPEND pngs ${png})
    list(APPEND pngTargets pellokin_icon_png_${size})
    string(APPEND files "    <file>pellokin-${size}.png</file>\n")
  endforeach()
  # Written only when it changes, so that a reconfiguration rebuilds nothing.
  file(CONFIGURE OUTPUT ${xml} CONTENT [=[<?xml version="1.0" encoding="UTF-8"?>
<gresources>
  <gresource prefix="/pellokin/icon">
@files@  </gresource>
</gresources>
]=] @ONLY)
  if(NOT TARGET pellokin_icon_gresource)
    # Registered by a constructor of its own when the program starts; its functions stay
    # inside the program.
    add_custom_command(
      OUTPUT ${source}
      COMMAND ${PELLOKIN_GLIB_COMPILE_RESOURCES} --sourcedir=${PELLOKIN_ICON_DIR} --generate-source --internal
              --c-name pellokin_icon --target=${source} ${xml}
      DEPENDS ${xml} ${pngs} ${pngTargets}
      COMMENT "Embedding the application icon for Linux"
      VERBATIM)
    add_custom_target(pellokin_icon_gresource DEPENDS ${source})
  endif()
  set(${outVar} ${source} PARENT_SCOPE)
endfunction()
