# Assembles build/bin as the program folder: the data tree beside the
# executable, and Lang/Japanese.txt in CP932 made from the UTF-8 fragments
# in data/lang (one fragment per subsystem, concatenated in name order).
file(GLOB QZ_LANG_FRAGMENTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/lang/*.txt)
list(SORT QZ_LANG_FRAGMENTS)
add_custom_command(
  OUTPUT ${QZ_PROGRAM_DIR}/Lang/Japanese.txt
  COMMAND ${CMAKE_COMMAND} -DOUT=${QZ_PROGRAM_DIR}/Lang/Japanese.txt
          "-DFRAGMENTS=${QZ_LANG_FRAGMENTS}"
          -P ${CMAKE_SOURCE_DIR}/cmake/MakeLanguageFile.cmake
  DEPENDS ${QZ_LANG_FRAGMENTS} ${CMAKE_SOURCE_DIR}/cmake/MakeLanguageFile.cmake
  COMMENT "Language file (CP932)"
  VERBATIM)
file(GLOB_RECURSE QZ_DATA_FILES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/data/Post/* ${CMAKE_SOURCE_DIR}/data/MAC/* ${CMAKE_SOURCE_DIR}/data/Script/*
  ${CMAKE_SOURCE_DIR}/data/Fonts/* ${CMAKE_SOURCE_DIR}/data/Icons/*
  ${CMAKE_SOURCE_DIR}/data/SYMBOL/* ${CMAKE_SOURCE_DIR}/data/TITLE/*
  ${CMAKE_SOURCE_DIR}/data/Help/* ${CMAKE_SOURCE_DIR}/data/QZCAD8.html)
set(QZ_DATA_OUTPUTS)
# The program's own icon beside the buttons' pictures (the window icon).
add_custom_command(OUTPUT ${QZ_PROGRAM_DIR}/Icons/qzcad8.svg
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/data/desktop/qzcad8.svg ${QZ_PROGRAM_DIR}/Icons/qzcad8.svg
  DEPENDS ${CMAKE_SOURCE_DIR}/data/desktop/qzcad8.svg)
list(APPEND QZ_DATA_OUTPUTS ${QZ_PROGRAM_DIR}/Icons/qzcad8.svg)
foreach(f ${QZ_DATA_FILES})
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/data ${f})
  add_custom_command(OUTPUT ${QZ_PROGRAM_DIR}/${rel}
    COMMAND ${CMAKE_COMMAND} -E copy ${f} ${QZ_PROGRAM_DIR}/${rel}
    DEPENDS ${f})
  list(APPEND QZ_DATA_OUTPUTS ${QZ_PROGRAM_DIR}/${rel})
endforeach()
add_custom_target(program_folder ALL
  DEPENDS ${QZ_PROGRAM_DIR}/Lang/Japanese.txt ${QZ_DATA_OUTPUTS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${QZ_PROGRAM_DIR}/Post ${QZ_PROGRAM_DIR}/MAC ${QZ_PROGRAM_DIR}/Script)

get_property(_benches GLOBAL PROPERTY QZ_BENCHES)
set(_bench_cmds)
foreach(b ${_benches})
  list(APPEND _bench_cmds COMMAND $<TARGET_FILE:${b}>)
endforeach()
if(_bench_cmds)
  add_custom_target(bench ${_bench_cmds} DEPENDS ${_benches} USES_TERMINAL)
else()
  add_custom_target(bench COMMAND ${CMAKE_COMMAND} -E echo "no benchmarks")
endif()

get_property(_fuzzers GLOBAL PROPERTY QZ_FUZZERS)
add_custom_target(fuzzers DEPENDS ${_fuzzers})

# The shell tests read the shipped language file.
if(TARGET shell_tests)
  add_dependencies(shell_tests program_folder)
endif()
