# Installs the manual, compressed, naming the samples where this install
# puts them. The prefix is known only now, at install time: it is the one
# `cmake --install --prefix` or cpack gives, not the one of the configure.
# Set before this runs: ROTAKEY_MAN_SOURCE, ROTAKEY_STAGING,
# ROTAKEY_DATADIR and ROTAKEY_MANDIR (as GNUInstallDirs gives them).

foreach(kind DATADIR MANDIR)
  if(IS_ABSOLUTE "${ROTAKEY_${kind}}")
    set(full_${kind} "${ROTAKEY_${kind}}")
  else()
    set(full_${kind} "${CMAKE_INSTALL_PREFIX}/${ROTAKEY_${kind}}")
  endif()
endforeach()
set(ROTAKEY_SAMPLES_DIR "${full_DATADIR}/rotakey")

# One staging folder per destination, so that two installs at once (a
# cpack beside a cmake --install) never write the same file.
string(MD5 destination "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(staged "${ROTAKEY_STAGING}/${destination}/rotakey.1")
configure_file("${ROTAKEY_MAN_SOURCE}" "${staged}" @ONLY)
execute_process(COMMAND gzip -9nf "${staged}" RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "gzip of the manual failed: ${failed}")
endif()
file(INSTALL DESTINATION "${full_MANDIR}/man1" TYPE FILE
     FILES "${staged}.gz")
