# The pictures of the build.  The icons are drawn in data/icons/ and kept
# there as PNGs too (tools/render-icons makes them, a test checks that they
# are current); the 64 px one becomes the window's icon, ${iconsource}
# (the browser build takes its favicon from data/icons/ itself).  The
# README's pictures are the program's own work with the headless display,
# made once the program is built.
add_executable(pngicon tools/pngicon.cpp)
target_link_libraries(pngicon PRIVATE PNG::PNG)
set(iconsource "${CMAKE_BINARY_DIR}/generated/icon.cpp")
set(windowicon "${PROJECT_SOURCE_DIR}/data/icons/swingby-64.png")
add_custom_command(
  OUTPUT "${iconsource}"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_BINARY_DIR}/generated"
  COMMAND pngicon "${windowicon}" "${iconsource}"
  DEPENDS pngicon "${windowicon}"
  COMMENT "Turning the icon into a C++ array"
  VERBATIM)

set(readmepicture "${CMAKE_BINARY_DIR}/docs/screenshot.png")
set(readmeanimation "${CMAKE_BINARY_DIR}/docs/animation.png")
find_program(APNGASM apngasm)
if(APNGASM)
  set(readmepictures "${readmepicture}" "${readmeanimation}")
else()
  set(readmepictures "${readmepicture}")
  message(STATUS "apngasm not found: no README animation (make test installs it)")
endif()
add_custom_command(
  OUTPUT ${readmepictures}
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_BINARY_DIR}/docs"
  COMMAND sh "${PROJECT_SOURCE_DIR}/tools/readme-screenshot" "$<TARGET_FILE:swingby>" ${readmepictures}
  DEPENDS swingby "${PROJECT_SOURCE_DIR}/tools/readme-screenshot"
  COMMENT "Drawing the README's pictures with the headless display"
  VERBATIM)

# The gallery's contact sheet, each field of data/gallery.tsv traced
# headless and labelled with its name in the console font.
add_executable(contactsheet tools/contactsheet.cpp)
target_include_directories(contactsheet PRIVATE src/display)
target_link_libraries(contactsheet PRIVATE swingbyfont PNG::PNG)
set(gallerysheet "${CMAKE_BINARY_DIR}/docs/gallery.png")
file(GLOB galleryfields CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/data/fields/*.field")
add_custom_command(
  OUTPUT "${gallerysheet}"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_BINARY_DIR}/docs"
  COMMAND sh "${PROJECT_SOURCE_DIR}/tools/gallery-sheet" "$<TARGET_FILE:swingby>" "$<TARGET_FILE:contactsheet>"
          "${PROJECT_SOURCE_DIR}" "${gallerysheet}"
  DEPENDS swingby contactsheet "${PROJECT_SOURCE_DIR}/tools/gallery-sheet" "${PROJECT_SOURCE_DIR}/data/gallery.tsv"
          ${galleryfields}
  COMMENT "Drawing the gallery's contact sheet with the headless display"
  VERBATIM)

# The field editor's picture: the orbit opened in the editor, headless.
set(editorpicture "${CMAKE_BINARY_DIR}/docs/editor.png")
add_custom_command(
  OUTPUT "${editorpicture}"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_BINARY_DIR}/docs"
  COMMAND sh "${PROJECT_SOURCE_DIR}/tools/editor-picture" "$<TARGET_FILE:swingby>" "${PROJECT_SOURCE_DIR}"
          "${editorpicture}"
  DEPENDS swingby "${PROJECT_SOURCE_DIR}/tools/editor-picture" "${PROJECT_SOURCE_DIR}/data/fields/orbit.field"
  COMMENT "Drawing the field editor's picture with the headless display"
  VERBATIM)

# The gallery beside the program in its build directory, as installed.
foreach(field ${galleryfields})
  get_filename_component(name "${field}" NAME)
  configure_file("${field}" "${CMAKE_BINARY_DIR}/fields/${name}" COPYONLY)
endforeach()
add_custom_target(pictures ALL DEPENDS ${readmepictures} "${gallerysheet}" "${editorpicture}")
