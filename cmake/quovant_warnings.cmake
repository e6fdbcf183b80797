# The warnings every target of QUOVANT is compiled with, as an interface
# target: qv_apply_warnings() at the end of the top-level list links it to
# each target the folders define (libraries, programs, tests, benchmarks and
# fuzz targets alike), so a target added anywhere gets them without a line of
# its own. Nothing is set for the whole build with add_compile_options.
add_library(qv_warnings INTERFACE)
target_compile_options(qv_warnings INTERFACE -Wall -Wextra -Wshadow -Wconversion)
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  # clang's -Wconversion also takes in the sign conversions, which GCC keeps
  # apart: the code is held to GCC's set on either compiler.
  target_compile_options(qv_warnings INTERFACE -Wno-sign-conversion)
endif()
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  # GCC 12 at -O3 warns that a short text assigned to a std::string may
  # overlap itself (GCC bug 105329): a false -Wrestrict from the standard
  # library's own code, printed on every Release build (scripts/run.sh).
  target_compile_options(qv_warnings INTERFACE $<$<CONFIG:Release>:-Wno-restrict>)
endif()
if(QV_WERROR)
  target_compile_options(qv_warnings INTERFACE -Werror)
endif()

# Links qv_warnings to every compiled target defined in `dir` and below.
function(qv_apply_warnings dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      target_link_libraries(${target} PRIVATE qv_warnings)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    qv_apply_warnings(${sub})
  endforeach()
endfunction()
