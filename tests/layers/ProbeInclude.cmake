# cmake -DCOMPILER=... -DFLAGS=file -DHEADER=folder/File.h -DEXPECT=fails|compiles
#       -DSOURCE=probe.cpp -P ProbeInclude.cmake
# Compiles a file that includes HEADER with the include folders in FLAGS.
# "fails" passes only when the compiler reports HEADER itself as not found.
file(WRITE ${SOURCE} "#include \"${HEADER}\"\n")
execute_process(COMMAND ${COMPILER} -std=c++20 -fPIC -fsyntax-only @${FLAGS} ${SOURCE}
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
string(REPLACE "." "\\." pattern "${HEADER}")
if(EXPECT STREQUAL "fails")
  # gcc: "fatal error: a/B.h: No such file or directory"; clang: "'a/B.h' file not found".
  if(status EQUAL 0)
    message(FATAL_ERROR "#include \"${HEADER}\" compiled, from a folder above this layer")
  elseif(NOT output MATCHES "${pattern}: No such file|'${pattern}' file not found")
    message(FATAL_ERROR "#include \"${HEADER}\" failed, but not as a header out of sight:\n${output}")
  endif()
elseif(NOT status EQUAL 0)
  message(FATAL_ERROR "#include \"${HEADER}\" does not compile, from a folder this layer sees:\n${output}")
endif()
