# Packages of kalkulacka: what a plain install adds, the Debian and RPM packages (each an install
# component of its own, as each distribution wants the files in its own form), CPack's settings,
# and the source tarball (`dist`, a git archive of the last commit).

set(KALKULACKA_MAINTAINER
    "kalkulacka maintainers <maintainers@users.noreply.c-seed-fafdbb8e.example>"
    CACHE STRING "Maintainer named in the packages and their change logs")

# The version is also written in the change log and the manual page; a release that forgets one
# fails here.
file(STRINGS "${PROJECT_SOURCE_DIR}/CHANGELOG.md" newest_release REGEX "^## " LIMIT_COUNT 1)
if(NOT newest_release MATCHES "^## ${PROJECT_VERSION} - ")
    message(FATAL_ERROR "CHANGELOG.md: the newest release is '${newest_release}', "
                        "but the project's version is ${PROJECT_VERSION}")
endif()
file(STRINGS "${PROJECT_SOURCE_DIR}/man/kalkulacka.1" manual_os REGEX "^\\.Os")
if(NOT manual_os STREQUAL ".Os kalkulacka ${PROJECT_VERSION}")
    message(FATAL_ERROR "man/kalkulacka.1: '${manual_os}' should be "
                        "'.Os kalkulacka ${PROJECT_VERSION}'")
endif()

install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian and RPM packages' own files, made at build time from the tracked ones.
find_program(KALKULACKA_GZIP gzip)
set(package_files_dir "${PROJECT_BINARY_DIR}/packaging")
if(KALKULACKA_GZIP)
    set(make_file ${CMAKE_COMMAND} -DGZIP=${KALKULACKA_GZIP} -DNAME=${PROJECT_NAME}
        -DMAINTAINER=${KALKULACKA_MAINTAINER} -DRPM_RELEASE=1)
    set(script ${CMAKE_CURRENT_LIST_DIR}/package-files.cmake)
    add_custom_command(OUTPUT ${package_files_dir}/kalkulacka.1.gz
        COMMAND ${make_file} -DKIND=gzip -DINPUT=${PROJECT_SOURCE_DIR}/man/kalkulacka.1
                -DOUTPUT=${package_files_dir}/kalkulacka.1.gz -P ${script}
        DEPENDS ${PROJECT_SOURCE_DIR}/man/kalkulacka.1 ${script} VERBATIM)
    add_custom_command(OUTPUT ${package_files_dir}/changelog.gz
        COMMAND ${make_file} -DKIND=debian-changelog -DINPUT=${PROJECT_SOURCE_DIR}/CHANGELOG.md
                -DOUTPUT=${package_files_dir}/changelog.gz -P ${script}
        DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${script} VERBATIM)
    add_custom_command(OUTPUT ${package_files_dir}/changelog.rpm
        COMMAND ${make_file} -DKIND=rpm-changelog -DINPUT=${PROJECT_SOURCE_DIR}/CHANGELOG.md
                -DOUTPUT=${package_files_dir}/changelog.rpm -P ${script}
        DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${script} VERBATIM)
    add_custom_command(OUTPUT ${package_files_dir}/copyright
        COMMAND ${make_file} -DKIND=copyright -DINPUT=${PROJECT_SOURCE_DIR}/packaging/copyright.in
                -DLICENSE_FILE=${PROJECT_SOURCE_DIR}/LICENSE
                -DOUTPUT=${package_files_dir}/copyright -P ${script}
        DEPENDS ${PROJECT_SOURCE_DIR}/packaging/copyright.in ${PROJECT_SOURCE_DIR}/LICENSE
                ${script} VERBATIM)
    add_custom_target(kalkulacka_package_files ALL DEPENDS
        ${package_files_dir}/kalkulacka.1.gz ${package_files_dir}/changelog.gz
        ${package_files_dir}/changelog.rpm ${package_files_dir}/copyright)

    # Only `cpack` installs these components; a plain install leaves them out.
    foreach(component deb rpm)
        install(TARGETS kalkulacka RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
                COMPONENT ${component} EXCLUDE_FROM_ALL)
        # cpack strips the symbols; as Debian's dh_strip does, the compilers' notes go too.
        if(CMAKE_STRIP)
            install(CODE "execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment
                --remove-section=.note
                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/kalkulacka\"
                COMMAND_ERROR_IS_FATAL ANY)" COMPONENT ${component} EXCLUDE_FROM_ALL)
        endif()
        install(FILES ${package_files_dir}/kalkulacka.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
                COMPONENT ${component} EXCLUDE_FROM_ALL)
    endforeach()
    install(FILES ${package_files_dir}/copyright ${package_files_dir}/changelog.gz
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${PROJECT_NAME}
            COMPONENT deb EXCLUDE_FROM_ALL)
    install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/licenses/${PROJECT_NAME}
            COMPONENT rpm EXCLUDE_FROM_ALL)
endif()

set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR "the kalkulacka authors")
set(CPACK_PACKAGE_CONTACT "${KALKULACKA_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION [[
kalkulacka asks for a problem such as 17+5 at a text console, writes the
result as 17+5=22 and asks whether to go on. It knows + - * / and % on signed
32-bit integers: sums, differences and products wrap around, and a division
writes the quotient and then the remainder. Its messages are Czech, written
without diacritics.

Another program can drive it line by line through pipes, and batch input
(kalkulacka < file) is read and written in large blocks, in bounded memory.]])
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_STRIP_FILES ON)
if(NOT CPACK_GENERATOR)
    set(CPACK_GENERATOR DEB)
endif()
# Per-generator choices (which component, time stamps) are made at cpack time.
set(CPACK_PROJECT_CONFIG_FILE "${CMAKE_CURRENT_LIST_DIR}/cpack-generator.cmake")
set(CPACK_KALKULACKA_BUILD_DIR "${PROJECT_BINARY_DIR}")
set(CPACK_KALKULACKA_SOURCE_DIR "${PROJECT_SOURCE_DIR}")
if(KALKULACKA_GZIP)
    set(CPACK_KALKULACKA_COMPONENTS deb rpm)
endif()

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
set(CPACK_RPM_PACKAGE_RELEASE 1)
set(CPACK_RPM_PACKAGE_LICENSE MIT)
set(CPACK_RPM_PACKAGE_GROUP Applications/Productivity)
# The time stamps come from SOURCE_DATE_EPOCH and the build host is not recorded, so that one
# commit gives one package.
set(CPACK_RPM_SPEC_MORE_DEFINE "%define packager ${KALKULACKA_MAINTAINER}
%define use_source_date_epoch_as_buildtime 1
%define clamp_mtime_to_source_date_epoch 1
%define _buildhost reproducible")
set(CPACK_RPM_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_RPM_CHANGELOG_FILE "${package_files_dir}/changelog.rpm")
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
    /usr/share/man /usr/share/man/man1 /usr/share/licenses)
set(CPACK_RPM_USER_FILELIST "%license /usr/share/licenses/${PROJECT_NAME}/LICENSE")

# The packages take their time stamps from the last commit, when there is one.
find_package(Git QUIET)
if(GIT_FOUND AND EXISTS "${PROJECT_SOURCE_DIR}/.git")
    set(CPACK_KALKULACKA_GIT "${GIT_EXECUTABLE}")
endif()

include(CPack)

if(CPACK_KALKULACKA_GIT)
    set(tarball "${PROJECT_BINARY_DIR}/${PROJECT_NAME}-${PROJECT_VERSION}.tar.gz")
    # The umask and the compressor are pinned so that a user's git configuration cannot change
    # the bytes.
    add_custom_target(dist
        COMMAND "${GIT_EXECUTABLE}" -C "${PROJECT_SOURCE_DIR}"
                -c tar.umask=0022 -c "tar.tar.gz.command=gzip -9 -n"
                archive --format=tar.gz --prefix=${PROJECT_NAME}-${PROJECT_VERSION}/
                --output=${tarball} HEAD
        COMMENT "Source tarball of the last commit: ${tarball}"
        VERBATIM)
endif()
