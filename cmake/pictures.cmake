# Pictures the program makes of itself with the headless display: the icon
# and the README's screenshot.  The icon is drawn by the program without
# one (swingbydraws); the program proper carries it for its window, from
# ${iconsource}.
add_executable(swingbydraws src/interaction/main.cpp)
target_link_libraries(swingbydraws PRIVATE swingbycore)
add_executable(pngcrop tools/pngcrop.cpp)
target_link_libraries(pngcrop PRIVATE PNG::PNG)
set(icon "${CMAKE_BINARY_DIR}/data/swingby.png")
set(iconsource "${CMAKE_BINARY_DIR}/generated/icon.cpp")
set(readmepicture "${CMAKE_BINARY_DIR}/docs/screenshot.png")
set(readmeanimation "${CMAKE_BINARY_DIR}/docs/animation.png")
find_program(APNGASM apngasm)
add_custom_command(
  OUTPUT "${icon}" "${iconsource}"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_BINARY_DIR}/data" "${CMAKE_BINARY_DIR}/generated"
  COMMAND sh "${PROJECT_SOURCE_DIR}/tools/icon" "$<TARGET_FILE:swingbydraws>" "$<TARGET_FILE:pngcrop>"
          "${PROJECT_SOURCE_DIR}/data/icon.field" "${icon}" "${iconsource}"
  DEPENDS swingbydraws pngcrop "${PROJECT_SOURCE_DIR}/tools/icon" "${PROJECT_SOURCE_DIR}/data/icon.field"
  COMMENT "Drawing the icon with the headless display"
  VERBATIM)
if(APNGASM)
  set(readmepictures "${readmepicture}" "${readmeanimation}")
else()
  set(readmepictures "${readmepicture}")
  message(STATUS "apngasm not found: no README animation (make test installs it)")
endif()
add_custom_command(
  OUTPUT ${readmepictures}
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_BINARY_DIR}/docs"
  COMMAND sh "${PROJECT_SOURCE_DIR}/tools/readme-screenshot" "$<TARGET_FILE:swingbydraws>" ${readmepictures}
  DEPENDS swingbydraws "${PROJECT_SOURCE_DIR}/tools/readme-screenshot"
  COMMENT "Drawing the README's pictures with the headless display"
  VERBATIM)
# Icons cut from the traced field at each size, none scaled.
foreach(size 128 256)
  set(bigicon "${CMAKE_BINARY_DIR}/data/swingby-${size}.png")
  add_custom_command(
    OUTPUT "${bigicon}"
    COMMAND sh "${PROJECT_SOURCE_DIR}/tools/icon" "$<TARGET_FILE:swingbydraws>" "$<TARGET_FILE:pngcrop>"
            "${PROJECT_SOURCE_DIR}/data/icon.field" "${bigicon}" "" ${size}
    DEPENDS swingbydraws pngcrop "${PROJECT_SOURCE_DIR}/tools/icon" "${PROJECT_SOURCE_DIR}/data/icon.field"
    COMMENT "Drawing the ${size} x ${size} icon"
    VERBATIM)
  list(APPEND bigicons "${bigicon}")
endforeach()
# The gallery beside the program in its build directory, as installed.
file(GLOB galleryfields CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/data/fields/*.field")
foreach(field ${galleryfields})
  get_filename_component(name "${field}" NAME)
  configure_file("${field}" "${CMAKE_BINARY_DIR}/fields/${name}" COPYONLY)
endforeach()
add_custom_target(pictures ALL DEPENDS "${icon}" ${bigicons} ${readmepictures})
