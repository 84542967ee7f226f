# Precompiled headers: each C++ target of the tree parses the standard library's and the JSON
# library's headers (and GoogleTest's, for the tests) once, instead of once per source file; a
# typical file here is about 100 000 lines after preprocessing, nearly all of it those headers.
# Only headers from outside the tree are in it, so editing a header of ours never rebuilds it.
# Off by default: a file's missing #include of the standard library would go unseen with it on,
# so the developers' trees (and the release tree CI builds) compile each file alone; the
# sanitizer presets, built by CI on top of that, turn it on.
option(MB_PRECOMPILED_HEADERS "Precompile the standard and third-party headers of each target" OFF)

set(MB_PRECOMPILED_HEADERS_COMMON
  <algorithm> <array> <atomic> <chrono> <cmath> <cstddef> <cstdint> <cstdlib> <cstring> <filesystem>
  <fstream> <functional> <limits> <map> <memory> <mutex> <optional> <set> <sstream> <stdexcept>
  <string> <string_view> <thread> <type_traits> <typeindex> <unordered_map> <utility> <vector>
  <nlohmann/json.hpp>)

# Gives every C++ target defined in `dir` and the folders below it the precompiled headers; the
# targets of tests/ add GoogleTest's.
function(mb_precompile_headers dir)
  if(NOT MB_PRECOMPILED_HEADERS)
    return()
  endif()
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.cpp$")
    list(LENGTH sources count)
    # A target of one or two files gains nothing from it.
    if(count LESS 3)
      continue()
    endif()
    set(headers ${MB_PRECOMPILED_HEADERS_COMMON})
    get_target_property(libraries ${target} LINK_LIBRARIES)
    if(libraries MATCHES "GTest::|mb_test_common")
      list(APPEND headers <gtest/gtest.h>)
    endif()
    target_precompile_headers(${target} PRIVATE ${headers})
  endforeach()
  get_property(folders DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(folder ${folders})
    mb_precompile_headers(${folder})
  endforeach()
endfunction()
