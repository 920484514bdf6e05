# The integrator's results are pinned to the bit: every operation is rounded
# as written.  So whatever a user's CXXFLAGS say, these come after them: no
# fast-math or unsafe-math reordering, reciprocals, finite-only math or
# signless zeros, and the compiler fuses no multiply-add (the packed step
# takes one only where it has made sure the product is exact).
# -fno-fast-math comes first, since it sets math-errno back on.  At the link
# they keep out the start-up code that flushes subnormals to zero.
set(arithmeticflags -fno-fast-math -fno-unsafe-math-optimizations -ffp-contract=off -fno-math-errno)
set(arithmeticlinkflags -fno-fast-math -fno-unsafe-math-optimizations)
add_compile_options(${arithmeticflags})
# WebAssembly has no floating-point exception flags, so clang says it drops
# the strict exception behaviour that -fno-unsafe-math-optimizations asks
# for; the arithmetic is IEEE either way, and the page's pictures are the
# native ones bit for bit.
if(CMAKE_SYSTEM_NAME STREQUAL "Emscripten")
  add_compile_options(-Wno-unsupported-floating-point-opt)
endif()
add_link_options(${arithmeticlinkflags})

# What no later flag puts right (x87 arithmetic, single-precision constants,
# -Ofast at a link with no -O after it) is refused: a program built with the
# build's flags must keep IEEE doubles, subnormals and signed zeros.
string(TOUPPER "${CMAKE_BUILD_TYPE}" buildtype)
set(CMAKE_TRY_COMPILE_CONFIGURATION "${CMAKE_BUILD_TYPE}")
if(CMAKE_CROSSCOMPILING)
  try_compile(ieee "${CMAKE_BINARY_DIR}/ieeecheck" "${CMAKE_CURRENT_LIST_DIR}/ieeecheck.cpp"
              COMPILE_DEFINITIONS ${arithmeticflags} CXX_STANDARD 17)
else()
  try_run(ieeeran ieee "${CMAKE_BINARY_DIR}/ieeecheck" "${CMAKE_CURRENT_LIST_DIR}/ieeecheck.cpp"
          COMPILE_DEFINITIONS ${arithmeticflags} LINK_OPTIONS ${arithmeticlinkflags} CXX_STANDARD 17)
  if(NOT ieeeran EQUAL 0)
    set(ieee FALSE)
  endif()
endif()
if(NOT ieee)
  message(FATAL_ERROR "One of the flags \"${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${buildtype}} "
                      "${CMAKE_EXE_LINKER_FLAGS}\" changes the integrator's IEEE arithmetic: build without it")
endif()
