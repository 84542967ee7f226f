# Helpers that give each library of the tree its sources and an include root of its own, so an
# include against the layers (the engine including the game, the framework including the game, a
# game folder including the runner) fails to compile instead of building quietly.

# The .cpp files under each named folder (relative to the current source folder). A folder that
# does not exist or holds no source is an error: the build names only folders that are there.
function(mb_sources out)
  set(found_all)
  foreach(folder ${ARGN})
    set(path ${CMAKE_CURRENT_SOURCE_DIR}/${folder})
    if(NOT IS_DIRECTORY ${path})
      message(FATAL_ERROR "mb_sources: the folder '${path}' does not exist")
    endif()
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${path}/*.cpp)
    if(NOT found)
      message(FATAL_ERROR "mb_sources: the folder '${path}' holds no .cpp file")
    endif()
    list(APPEND found_all ${found})
  endforeach()
  set(${out} ${found_all} PARENT_SCOPE)
endfunction()

# An engine subsystem: src/engine/<name>/src/*.cpp with its headers under
# src/engine/<name>/include/engine/<name>/, spelled "engine/<name>/Header.h".
function(mb_engine_library name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  set(target mb_engine_${name})
  mb_sources(sources ${name}/src)
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/${name}/include)
  target_link_libraries(${target} PUBLIC ${ARG_DEPENDS})
endfunction()

# The framework's and the game's folders sit side by side under src/ and are included as
# "Zelk/...", "board/...". Each library gets an include root in the build tree that links to
# its own folders only, so it sees those, the libraries it links, and nothing else of src/.
function(mb_folder_include_root target)
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  file(MAKE_DIRECTORY ${root})
  foreach(folder ${ARGN})
    set(source ${CMAKE_SOURCE_DIR}/src/${folder})
    if(NOT IS_DIRECTORY ${source})
      message(FATAL_ERROR "mb_folder_include_root: the folder '${source}' does not exist")
    endif()
    file(CREATE_LINK ${source} ${root}/${folder} SYMBOLIC)
  endforeach()
  target_include_directories(${target} PUBLIC ${root})
endfunction()

# A game folder: src/<name>/*.cpp as the library mb_game_<name>, included as "<name>/Header.h"
# through an include root of its own. It links the libraries under it (DEPENDS), so it sees those
# and, through them, what they see; a folder above it or beside it it does not see at all.
function(mb_game_library name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  set(target mb_game_${name})
  mb_sources(sources ${name})
  add_library(${target} STATIC ${sources})
  mb_folder_include_root(${target} ${name})
  target_link_libraries(${target} PUBLIC ${ARG_DEPENDS})
endfunction()
