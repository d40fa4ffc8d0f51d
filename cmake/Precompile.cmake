# Precompiled headers, applied from the top level over the targets the subdirectories made,
# so an area's own CMakeLists never has to know about them.
#
# Every C++ target with a few sources precompiles cmake/pch.h (the standard headers and the
# platform's most-included ones) once, instead of reading them again for every file. The
# test programs share one precompiled header with GoogleTest in it (cmake/pch-tests.h),
# made by the target named in their QY_PCH_FROM property: they are built with the same
# options, which sharing needs.
option(QY_PCH "Precompile the most-included headers" ON)

# A target with fewer sources gains less from a precompiled header than it costs to make.
set(QY_PCH_MIN_SOURCES 3)
# GCC 12's optimiser warns of bounds in the standard strings of some files only when their
# headers come precompiled (a false report, and warnings are errors): GCC's optimised code
# reads its headers itself. The tests' own code is unoptimised and keeps its shared one.
set(QY_PCH_ALL_TARGETS ON)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  set(QY_PCH_ALL_TARGETS OFF)
endif()

function(qy_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    qy_targets_below(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(qy_precompile_headers)
  if(NOT QY_PCH)
    return()
  endif()
  qy_targets_below(${CMAKE_SOURCE_DIR} targets)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    get_target_property(from ${target} QY_PCH_FROM)
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.cpp$")
    list(LENGTH sources count)
    if(from STREQUAL target)
      target_precompile_headers(${target} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/pch-tests.h)
    elseif(from)
      target_precompile_headers(${target} REUSE_FROM ${from})
    elseif(QY_PCH_ALL_TARGETS AND count GREATER_EQUAL QY_PCH_MIN_SOURCES)
      target_precompile_headers(${target} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/pch.h)
    else()
      continue()
    endif()
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
      # without a timestamp in it, ccache can reuse a compile that read the precompiled header
      target_compile_options(${target} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:SHELL:-Xclang -fno-pch-timestamp>")
    endif()
  endforeach()
endfunction()
