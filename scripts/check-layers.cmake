# Fails when an include line under src/ points up the layers:
#   platform -> kernel, cadlib -> appstate -> document -> files -> render
#   -> commands (draw, edit, dimension) -> cam -> script -> shell -> app
# The kernel uses std only, the CAD import library only the platform layer,
# and only the entry point uses the Qt widgetset (platform/qt). A layer is the
# first folder under src/ (platform/qt aside): every file below it, in
# subfolders too (src/cadlib/dwg/..., src/kernel/...), belongs to it.
# The CAD import library is reached from outside src/cadlib only through its
# face, "cadlib/cad_library.h"; an include of any other cadlib header from
# another layer fails.
# Test sources and test fixtures are exempt: a test links the layers above
# its folder when it drives the real main window, and tests the CAD
# library's inner headers directly.
# It also fails when a folder listed in a foreach(dir ...) of the top
# CMakeLists.txt has no CMakeLists.txt of its own.
# Run: cmake -DSOURCE_DIR=<checkout> -P scripts/check-layers.cmake
if(NOT SOURCE_DIR)
  get_filename_component(SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
endif()

set(app_layers appstate document files render commands cam script shell app)
# What each layer may include (besides itself).
set(allow_platform "")
set(allow_platform/qt platform)
set(allow_kernel "")
set(allow_cadlib platform)
set(allow_appstate platform kernel cadlib)
set(allow_document ${allow_appstate} appstate)
set(allow_files ${allow_document} document)
set(allow_render ${allow_files} files)
set(allow_commands ${allow_render} render)
set(allow_cam ${allow_commands} commands)
set(allow_script ${allow_commands} commands cam)
set(allow_shell ${allow_commands} commands cam script)
set(allow_app ${allow_shell} shell platform/qt)
set(known platform platform/qt kernel cadlib ${app_layers})

function(layer_of path out)
  string(REGEX MATCH "^[^/]+" first "${path}")
  if(first STREQUAL "platform" AND path MATCHES "^platform/qt/")
    set(first "platform/qt")
  endif()
  set(${out} "${first}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}/src"
  "${SOURCE_DIR}/src/*.h" "${SOURCE_DIR}/src/*.cpp")
set(failures "")
set(face_failures "")
set(cadlib_face "cadlib/cad_library.h")
foreach(rel IN LISTS sources)
  if(rel MATCHES "(_test\\.cpp|_fixture\\.h|test_support\\.h|_test_util\\.h|test_folder\\.h)$")
    continue()
  endif()
  layer_of("${rel}" from)
  list(FIND known "${from}" known_from)
  if(known_from EQUAL -1)
    continue()
  endif()
  file(STRINGS "${SOURCE_DIR}/src/${rel}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" inc "${line}")
    layer_of("${inc}" to)
    list(FIND known "${to}" known_to)
    if(known_to EQUAL -1 OR to STREQUAL from)
      continue()
    endif()
    list(FIND allow_${from} "${to}" allowed)
    if(allowed EQUAL -1)
      string(APPEND failures "  src/${rel}: #include \"${inc}\" (${from} may not use ${to})\n")
    elseif(to STREQUAL "cadlib" AND NOT inc STREQUAL cadlib_face)
      string(APPEND face_failures "  src/${rel}: #include \"${inc}\" (${from} may use cadlib only through ${cadlib_face})\n")
    endif()
  endforeach()
endforeach()

# Within the kernel, its layers are folders, lowest first:
#   base -> curve -> loop -> pocket -> the entry point (src/kernel itself).
# A file may include its own folder and the folders below it. Tests and
# fixtures are exempt as above.
set(kernel_ranks base curve loop pocket)
function(kernel_rank_of path out)
  string(REGEX MATCH "^kernel/([^/]+)/" sub "${path}")
  set(rank 4)
  if(sub)
    list(FIND kernel_ranks "${CMAKE_MATCH_1}" rank)
    if(rank EQUAL -1)
      set(rank 4)
    endif()
  endif()
  set(${out} ${rank} PARENT_SCOPE)
endfunction()
set(kernel_names base curve loop pocket "the entry point")
set(kernel_failures "")
foreach(rel IN LISTS sources)
  if(NOT rel MATCHES "^kernel/"
     OR rel MATCHES "(_test\\.cpp|_fixture\\.h|test_support\\.h|_test_util\\.h|test_folder\\.h)$")
    continue()
  endif()
  kernel_rank_of("${rel}" from)
  file(STRINGS "${SOURCE_DIR}/src/${rel}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"kernel/")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" inc "${line}")
    kernel_rank_of("${inc}" to)
    if(to GREATER from)
      list(GET kernel_names ${from} from_name)
      list(GET kernel_names ${to} to_name)
      string(APPEND kernel_failures "  src/${rel}: #include \"${inc}\" (${from_name} may not use ${to_name})\n")
    endif()
  endforeach()
endforeach()

# Folders the top CMakeLists.txt lists for add_subdirectory.
set(missing "")
if(EXISTS "${SOURCE_DIR}/CMakeLists.txt")
  file(READ "${SOURCE_DIR}/CMakeLists.txt" top)
  string(REGEX MATCHALL "foreach\\(dir[^)]*\\)" lists "${top}")
  foreach(list IN LISTS lists)
    string(REGEX REPLACE "^foreach\\(dir|\\)$" "" list "${list}")
    string(REGEX REPLACE "[ \t\r\n]+" ";" dirs "${list}")
    foreach(dir IN LISTS dirs)
      if(dir AND NOT EXISTS "${SOURCE_DIR}/${dir}/CMakeLists.txt")
        string(APPEND missing "  ${dir}\n")
      endif()
    endforeach()
  endforeach()
endif()

set(report "")
if(failures)
  string(APPEND report "Include lines that point up the layers:\n${failures}")
endif()
if(face_failures)
  string(APPEND report "Include lines that pass the CAD library's face:\n${face_failures}")
endif()
if(missing)
  string(APPEND report "Folders listed in CMakeLists.txt without a CMakeLists.txt:\n${missing}")
endif()
if(kernel_failures)
  string(APPEND report "Kernel include lines that point up its layers:\n${kernel_failures}")
endif()
if(report)
  message(FATAL_ERROR "${report}")
endif()
