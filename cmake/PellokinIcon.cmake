# The application icon: one source image (resources/pellokin-icon.svg), rendered at
# build time into the sizes each platform wants (rsvg-convert from librsvg2-bin,
# icotool from icoutils).
#   pellokin_icon_png(<size> <out-var>)  a square PNG of that many pixels
#   pellokin_icon_ico(<out-var>)         a multi-size .ico (16 to 256 pixels)
set(PELLOKIN_ICON_SOURCE ${CMAKE_CURRENT_LIST_DIR}/../resources/pellokin-icon.svg)
set(PELLOKIN_ICON_DIR ${CMAKE_BINARY_DIR}/icon)

find_program(PELLOKIN_RSVG_CONVERT rsvg-convert)
find_program(PELLOKIN_ICOTOOL icotool)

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
