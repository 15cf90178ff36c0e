# Clang builds (the sanitizer and fuzz builds) precompile the standard
# library headers most of our sources include, once per target of four
# units or more, with the templates instantiated in the image: a small
# library source then compiles in a third to a half of the time, a large
# one a fifth faster. gcc builds do not: its image of the same headers is
# 80 MB and costs a small source more to map than it saves (bench/README.md).
# The gcc build compiles every source without it, so a missing include
# still shows there.
if(NOT QZ_STD_PCH)
  return()
endif()

set(QZ_STD_PCH_HEADERS
  <algorithm> <array> <cmath> <cstdint> <cstdio> <cstdlib> <cstring>
  <filesystem> <fstream> <functional> <map> <memory> <set> <sstream>
  <string> <string_view> <unordered_map> <utility> <vector>)

function(qz_collect_targets dir out)
  get_property(_targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(_subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${_subdirs})
    qz_collect_targets(${sub} _more)
    list(APPEND _targets ${_more})
  endforeach()
  set(${out} ${_targets} PARENT_SCOPE)
endfunction()

qz_collect_targets(${CMAKE_SOURCE_DIR} _qz_targets)
foreach(target ${_qz_targets})
  get_target_property(_type ${target} TYPE)
  if(NOT _type MATCHES "^(STATIC_LIBRARY|EXECUTABLE)$")
    continue()
  endif()
  get_target_property(_sources ${target} SOURCES)
  list(FILTER _sources INCLUDE REGEX "\\.cpp$")
  list(LENGTH _sources _units)
  get_target_property(_unity ${target} UNITY_BUILD)
  if(_unity)
    get_target_property(_batch ${target} UNITY_BUILD_BATCH_SIZE)
    if(_batch GREATER 0)
      math(EXPR _units "(${_units} + ${_batch} - 1) / ${_batch}")
    endif()
  endif()
  if(_units GREATER_EQUAL 4)
    target_precompile_headers(${target} PRIVATE ${QZ_STD_PCH_HEADERS})
  endif()
endforeach()
