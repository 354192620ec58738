# Installs the manual pages with the folders of this installation filled in: the pages are
# made at build time with @KLVR_DATADIR@ standing for the data folder, which is known only
# now (a package installs under /usr whatever the build was configured with).
# Set before: KLVR_MAN_DIR (the built pages), KLVR_MAN_DATADIR and KLVR_MAN_MANDIR (relative
# to the prefix).
set(datadir "${CMAKE_INSTALL_PREFIX}/${KLVR_MAN_DATADIR}")
# troff shows a plain hyphen only when it is escaped.
string(REPLACE "-" "\\-" datadir "${datadir}")
set(staged "${KLVR_MAN_DIR}/installed")
file(MAKE_DIRECTORY "${staged}")
foreach(page klvr.1 klvr-tool.1)
    file(READ "${KLVR_MAN_DIR}/${page}" text)
    string(REPLACE "@KLVR_DATADIR@" "${datadir}" text "${text}")
    file(WRITE "${staged}/${page}" "${text}")
    execute_process(COMMAND gzip -9nf "${staged}/${page}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
file(INSTALL "${staged}/klvr.1.gz" "${staged}/klvr-tool.1.gz"
     DESTINATION "${CMAKE_INSTALL_PREFIX}/${KLVR_MAN_MANDIR}/man1")
