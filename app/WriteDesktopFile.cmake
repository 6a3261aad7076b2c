# Run at install time: writes the launcher naming the program by its full
# installed path, which `cmake --install --prefix` may have chosen only now.
# Set before: NIMBREL_DESKTOP_IN, NIMBREL_DESKTOP_OUT, NIMBREL_BINDIR.
if(IS_ABSOLUTE "${NIMBREL_BINDIR}")
  set(exec "${NIMBREL_BINDIR}/nimbrel")
else()
  set(exec "${CMAKE_INSTALL_PREFIX}/${NIMBREL_BINDIR}/nimbrel")
endif()
# TryExec is a plain string value: the desktop skips the launcher once the
# program is gone. Only the backslash needs escaping in it.
string(REPLACE "\\" "\\\\" NIMBREL_TRYEXEC "${exec}")
# Desktop Entry rules for Exec: a percent sign is doubled; a path with a reserved
# character is quoted, with \ " ` $ escaped inside the quotes, and every
# backslash then escaped once more as the value is a string.
string(REPLACE "%" "%%" exec "${exec}")
if(exec MATCHES "[] \t\n\"'\\\\><~|&;$*?#()`[]")
  string(REPLACE "\\" "\\\\\\\\" exec "${exec}")
  foreach(reserved IN ITEMS "\"" "`" "$")
    string(REPLACE "${reserved}" "\\\\${reserved}" exec "${exec}")
  endforeach()
  set(exec "\"${exec}\"")
endif()
set(NIMBREL_EXEC "${exec}")
configure_file("${NIMBREL_DESKTOP_IN}" "${NIMBREL_DESKTOP_OUT}" @ONLY)
