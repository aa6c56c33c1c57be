# Run by cpack in its staging tree, before the package is made: strips the
# program as Debian's own packages are stripped, without the symbols and
# without the compiler's notes (.comment and .note), which nothing reads.
file(GLOB_RECURSE programs
     "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/bin/rotakey")
if(NOT programs)
  message(FATAL_ERROR "no program to strip under "
                      "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
foreach(program IN LISTS programs)
  execute_process(COMMAND "${CPACK_ROTAKEY_STRIP}" --strip-unneeded
                          --remove-section=.comment --remove-section=.note
                          "${program}"
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "strip of ${program} failed: ${failed}")
  endif()
endforeach()
