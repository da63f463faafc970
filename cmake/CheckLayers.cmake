# The layer test: every source file of a library, test, benchmark or tool includes
# only headers of its own library and of the libraries its target declares in LIBS,
# directly or through the declarations of those libraries; and no library builds,
# through its declarations, on itself.
#
#   cmake -DLAYERS=<build dir>/skyloom_layers.cmake -P cmake/CheckLayers.cmake
#
# The records come from the helpers in cmake/SkyloomTargets.cmake. Includes of
# files outside every library's folder (tests/support/..., system and Qt headers,
# generated files) are not the layers' business and are passed over.

cmake_minimum_required(VERSION 3.25)

if(NOT LAYERS OR NOT EXISTS "${LAYERS}")
  message(FATAL_ERROR "CheckLayers: LAYERS must name the generated skyloom_layers.cmake")
endif()
include("${LAYERS}")

set(libraries "")
foreach(target IN LISTS SKYLOOM_TARGETS)
  if(SKYLOOM_KIND_${target} STREQUAL "library")
    list(APPEND libraries ${target})
  endif()
endforeach()

# The libraries `declared` names, and everything those declare in turn.
function(declared_closure out declared)
  set(result "")
  set(queue ${declared})
  while(queue)
    list(POP_FRONT queue next)
    if(next IN_LIST libraries AND NOT next IN_LIST result)
      list(APPEND result ${next})
      list(APPEND queue ${SKYLOOM_LIBS_${next}})
    endif()
  endwhile()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

# The library whose folder holds `path` (relative to the source root), the most
# deeply nested one when folders nest; empty when none does.
function(owning_library out path)
  set(best "")
  set(best_length 0)
  foreach(library IN LISTS libraries)
    set(folder "${SKYLOOM_FOLDER_${library}}")
    string(LENGTH "${folder}/" length)
    string(SUBSTRING "${path}" 0 ${length} head)
    if(head STREQUAL "${folder}/" AND length GREATER best_length)
      set(best ${library})
      set(best_length ${length})
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

set(problems "")
set(checked_files 0)

foreach(library IN LISTS libraries)
  declared_closure(below "${SKYLOOM_LIBS_${library}}")
  if(library IN_LIST below)
    string(REPLACE ";" " " declared "${SKYLOOM_LIBS_${library}}")
    list(APPEND problems "library ${library} builds on itself through its declarations (LIBS ${declared})")
  endif()
endforeach()

foreach(target IN LISTS SKYLOOM_TARGETS)
  declared_closure(allowed "${SKYLOOM_LIBS_${target}}")
  string(REPLACE ";" " " declared "${SKYLOOM_LIBS_${target}}")
  if(NOT declared)
    set(declared "none")
  endif()
  if(SKYLOOM_KIND_${target} STREQUAL "library")
    list(APPEND allowed ${target})
  endif()
  foreach(file IN LISTS SKYLOOM_SOURCES_${target})
    if(NOT file MATCHES "\\.(h|hpp|c|cpp)$")
      continue()
    endif()
    math(EXPR checked_files "${checked_files} + 1")
    file(RELATIVE_PATH shown "${SKYLOOM_SOURCE_DIR}" "${file}")
    get_filename_component(directory "${file}" DIRECTORY)
    file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" header "${line}")
      # A quoted include is looked up beside the including file first.
      if(EXISTS "${directory}/${header}")
        cmake_path(SET resolved NORMALIZE "${directory}/${header}")
        file(RELATIVE_PATH header_path "${SKYLOOM_SOURCE_DIR}" "${resolved}")
      else()
        cmake_path(SET header_path NORMALIZE "${header}")
      endif()
      owning_library(owner "${header_path}")
      if(owner AND NOT owner IN_LIST allowed)
        list(APPEND problems
          "${shown} includes \"${header}\" of library ${owner}, which ${target} does not build on (LIBS ${declared})")
      endif()
    endforeach()
  endforeach()
endforeach()

list(LENGTH SKYLOOM_TARGETS target_count)
if(problems)
  list(JOIN problems "\n  " text)
  message(FATAL_ERROR "Against the declared layers:\n  ${text}\n"
    "A target may include the headers of the libraries its LIBS declare and of what "
    "those declare in turn, with no cycle. Declare a library where the layers allow it; "
    "otherwise move the code to the layer where it belongs.")
endif()
message(STATUS "${checked_files} files of ${target_count} targets include only what their targets declare")
