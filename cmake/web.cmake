# The browser build (emcmake cmake): the same core with the web backend.
# Its font tool (see CMakeLists.txt) is compiled by this machine's own
# compiler, so no native build is needed first.

find_program(SWINGBY_HOST_CXX NAMES c++ g++ clang++ DOC "this machine's C++ compiler, for the font tool")
if(NOT SWINGBY_HOST_CXX)
  message(FATAL_ERROR "The browser build needs this machine's C++ compiler too, for the font tool")
endif()
set(fonttool "${CMAKE_BINARY_DIR}/host/psf2cpp")
add_custom_command(
  OUTPUT "${fonttool}"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_BINARY_DIR}/host"
  COMMAND "${SWINGBY_HOST_CXX}" -std=c++17 -O2 "${PROJECT_SOURCE_DIR}/tools/psf2cpp.cpp" -lz -o "${fonttool}"
  DEPENDS "${PROJECT_SOURCE_DIR}/tools/psf2cpp.cpp"
  COMMENT "Building the font tool for this machine"
  VERBATIM)

# Every browser that runs this build converts doubles to integers without
# traps, which saves the guards around each conversion of every step.
add_compile_options(-mnontrapping-fptoint)
# Across files, so that kbhit, advance and putpixel fold into the loop.
add_compile_options(-flto)
add_link_options(-flto)

add_library(swingbydisplay STATIC
  ${displaysources}
  src/backends/web.cpp
  src/backends/webframe.cpp
  src/backends/webbackends.cpp
  src/backends/webpicture.cpp
  src/backends/webnames.cpp)
target_include_directories(swingbydisplay PRIVATE src/display)

# The program's one loop stays as it is: Asyncify lets kbhit give the
# browser its turn in the middle of it.
function(swingby_web_page target)
  set(gallerywords "")
  if(EXISTS "${PROJECT_SOURCE_DIR}/data/gallery.tsv")
    set(gallerywords "SHELL:--embed-file ${PROJECT_SOURCE_DIR}/data/gallery.tsv@/gallery.tsv")
  endif()
  file(GLOB galleryfiles CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/data/fields/*" "${PROJECT_SOURCE_DIR}/data/gallery.tsv")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${galleryfiles})
  target_link_options(${target} PRIVATE
    -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
    # Only the display's error stop reaches stdio from a step, and it never
    # comes back; without this, every step would carry Asyncify's checks.
    "-sASYNCIFY_REMOVE=['notinitialized()']"
    "-sASYNCIFY_IMPORTS=['webnextturn','webnextframe','websleep']"
    -sEXIT_RUNTIME=1
    -sENVIRONMENT=web
    -sEXPORTED_RUNTIME_METHODS=FS,ENV,addRunDependency,removeRunDependency,UTF8ToString
    "-sEXPORTED_FUNCTIONS=['_main','_webkey','_webpointer','_webpace','_fieldfileproblem','_malloc','_free','_webpicture','_webpicturebytes','_fielddescription','_webprintable']"
    # The gallery, where the program's L finds it (SWINGBY_GALLERY), with
    # what each field does for the page's buttons.
    "SHELL:--embed-file ${PROJECT_SOURCE_DIR}/data/fields@/gallery"
    ${gallerywords}
    # A factory, so the page can start another run without a reload.
    -sMODULARIZE=1 -sEXPORT_NAME=createswingby)
  # The page: its HTML, its style and its modules.
  file(GLOB pagefiles CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/web/*.html" "${PROJECT_SOURCE_DIR}/web/*.css"
       "${PROJECT_SOURCE_DIR}/web/*.js")
  foreach(file ${pagefiles})
    get_filename_component(name "${file}" NAME)
    configure_file("${file}" "${CMAKE_BINARY_DIR}/${name}" COPYONLY)
  endforeach()
  # The favicon is the program's icon, as drawn and as its 64 px picture.
  configure_file("${PROJECT_SOURCE_DIR}/data/icons/swingby.svg" "${CMAKE_BINARY_DIR}/swingby.svg" COPYONLY)
  configure_file("${PROJECT_SOURCE_DIR}/data/icons/swingby-64.png" "${CMAKE_BINARY_DIR}/swingby.png" COPYONLY)
endfunction()
