# Read by cpack once for each generator it runs: picks what that generator packages, and takes
# the time stamps from the last commit (SOURCE_DATE_EPOCH), so that one commit gives one package.

# CPack's own source package would sweep in whatever lies in the tree; the tarball is git's.
if(CPACK_INSTALLED_DIRECTORIES)
    message(FATAL_ERROR "kalkulacka: make the source tarball with "
                        "`cmake --build BUILD --target dist` (a git archive of the last commit)")
endif()

# The Debian and RPM packages each install their own component (see cmake/packaging.cmake);
# any other generator packages a plain install.
string(TOLOWER "${CPACK_GENERATOR}" generator)
if(generator STREQUAL "deb" OR generator STREQUAL "rpm")
    list(FIND CPACK_KALKULACKA_COMPONENTS "${generator}" found)
    if(found EQUAL -1)
        message(FATAL_ERROR "kalkulacka: the ${CPACK_GENERATOR} package needs gzip, "
                            "which configure did not find")
    endif()
    set(CPACK_INSTALL_CMAKE_PROJECTS "${CPACK_KALKULACKA_BUILD_DIR};kalkulacka;${generator};/")
endif()

if(NOT DEFINED ENV{SOURCE_DATE_EPOCH} AND CPACK_KALKULACKA_GIT)
    execute_process(COMMAND "${CPACK_KALKULACKA_GIT}" -C "${CPACK_KALKULACKA_SOURCE_DIR}"
                            log -1 --format=%ct
                    OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE status ERROR_QUIET)
    if(status EQUAL 0 AND commit_time MATCHES "^[0-9]+$")
        set(ENV{SOURCE_DATE_EPOCH} "${commit_time}")
    endif()
endif()
