# Writes the desktop entry at install time, when the prefix is known
# (`cmake --install build --prefix P` decides it then, not at configure
# time): Exec and TryExec name the installed program by its full path, so
# the entry works whether or not P/bin is on the PATH.
# In: TEMPLATE (data/desktop/qzcad8.desktop.in), PROGRAM (the installed
# program's full path), OUT (the entry's full path, DESTDIR included).
set(exec "${PROGRAM}")
# The Exec key's rules: a path holding a space or a reserved character is
# quoted, '"', '`', '$' and '\' escaped inside the quotes, '%' doubled; the
# file's own escaping then doubles every backslash.
if(exec MATCHES "[ \t\"'\\\\><~|&;$*?#()`%]")
  string(REPLACE "\\" "\\\\" exec "${exec}")
  string(REPLACE "\"" "\\\"" exec "${exec}")
  string(REPLACE "`" "\\`" exec "${exec}")
  string(REPLACE "$" "\\$" exec "${exec}")
  string(REPLACE "%" "%%" exec "${exec}")
  set(exec "\"${exec}\"")
  string(REPLACE "\\" "\\\\" exec "${exec}")
endif()
# TryExec is a plain string: only the file's own escapes apply.
string(REPLACE "\\" "\\\\" try_exec "${PROGRAM}")
file(READ "${TEMPLATE}" text)
string(REPLACE "@QZ_EXEC@" "${exec}" text "${text}")
string(REPLACE "@QZ_TRY_EXEC@" "${try_exec}" text "${text}")
get_filename_component(dir "${OUT}" DIRECTORY)
file(MAKE_DIRECTORY "${dir}")
file(WRITE "${OUT}" "${text}")
message(STATUS "Installing: ${OUT}")
