# Compiler settings shared by every target of the project.
add_library(glaze_options INTERFACE)
target_compile_options(glaze_options INTERFACE -Wall -Wextra)
# The simulation's generator and the save formats rely on exact IEEE arithmetic.
target_compile_options(glaze_options INTERFACE -fno-fast-math)
# Read through src/platform/phone_build.h.
target_compile_definitions(glaze_options INTERFACE GLAZE_PHONE_BUILD=$<BOOL:${GLAZE_PHONE_BUILD}>)

if(GLAZE_SANITIZE)
  target_compile_options(glaze_options INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(glaze_options INTERFACE -fsanitize=address,undefined)
  # Each sanitized test program is hundreds of megabytes, mostly relocations and
  # debug sections; packing and compressing them nearly halves the build folder.
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-Wl,-z,pack-relative-relocs" GLAZE_LINKER_PACKS_RELOCS)
  if(GLAZE_LINKER_PACKS_RELOCS)
    target_link_options(glaze_options INTERFACE -Wl,-z,pack-relative-relocs)
  endif()
  check_linker_flag(CXX "-Wl,--compress-debug-sections=zlib" GLAZE_LINKER_COMPRESSES_DEBUG)
  if(GLAZE_LINKER_COMPRESSES_DEBUG)
    target_link_options(glaze_options INTERFACE -Wl,--compress-debug-sections=zlib)
  endif()
  # A sanitized link takes a gigabyte or more; a link per core runs a small machine out of memory.
  set_property(GLOBAL APPEND PROPERTY JOB_POOLS glaze_link=4)
  set(CMAKE_JOB_POOL_LINK glaze_link)
endif()

# ThreadSanitizer can't be combined with AddressSanitizer: a configuration of its own.
option(GLAZE_SANITIZE_THREAD "Build with ThreadSanitizer" OFF)
if(GLAZE_SANITIZE_THREAD)
  if(GLAZE_SANITIZE)
    message(FATAL_ERROR "GLAZE_SANITIZE and GLAZE_SANITIZE_THREAD exclude each other")
  endif()
  target_compile_options(glaze_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(glaze_options INTERFACE -fsanitize=thread)
endif()

# Every library carries the fuzzer's coverage, so the fuzz targets see into them.
if(GLAZE_FUZZ)
  target_compile_options(glaze_options INTERFACE
    -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined -g
    # clang 14's function check can't emit coroutine frames ("Cannot represent a
    # difference across sections"); the other checks stay.
    -fno-sanitize=function)
  target_link_options(glaze_options INTERFACE -fsanitize=address,undefined)
endif()

# Project-rooted includes: "engine/core/log.h", "board/stage_parser.h".
function(glaze_library name)
  target_link_libraries(${name} PUBLIC glaze_options)
endfunction()
