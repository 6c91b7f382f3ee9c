# The Windows ZIP (`cpack` in a Windows build): kalkulacka.exe, the manual as HTML made from
# man/kalkulacka.1 by mandoc, a short read-me and the licence, side by side in one folder, the
# text files with CR LF line ends as Windows editors expect. Included before
# cmake/packaging.cmake, whose CPack settings it adds to.

set(windows_dir "${PROJECT_BINARY_DIR}/windows")

# The read-me and the licence with CR LF line ends, made at configure time.
function(kalkulacka_crlf_file input output)
    file(READ "${input}" text)
    string(REPLACE "\r\n" "\n" text "${text}")
    string(REPLACE "\n" "\r\n" text "${text}")
    file(WRITE "${output}" "${text}")
endfunction()
configure_file(packaging/windows-readme.txt.in "${windows_dir}/README.lf.txt" @ONLY)
kalkulacka_crlf_file("${windows_dir}/README.lf.txt" "${windows_dir}/README.txt")
kalkulacka_crlf_file("${PROJECT_SOURCE_DIR}/LICENSE" "${windows_dir}/LICENSE.txt")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             "${PROJECT_SOURCE_DIR}/packaging/windows-readme.txt.in" "${PROJECT_SOURCE_DIR}/LICENSE")

install(TARGETS kalkulacka RUNTIME DESTINATION . COMPONENT windows EXCLUDE_FROM_ALL)
install(FILES "${windows_dir}/README.txt" "${windows_dir}/LICENSE.txt"
        DESTINATION . COMPONENT windows EXCLUDE_FROM_ALL)

find_program(KALKULACKA_MANDOC mandoc)
if(KALKULACKA_MANDOC)
    add_custom_command(OUTPUT "${windows_dir}/kalkulacka.html"
        COMMAND "${KALKULACKA_MANDOC}" -T html -W warning,stop
                "${PROJECT_SOURCE_DIR}/man/kalkulacka.1" > "${windows_dir}/kalkulacka.html"
        DEPENDS "${PROJECT_SOURCE_DIR}/man/kalkulacka.1"
        COMMENT "The manual as HTML, for the Windows ZIP")
    add_custom_target(kalkulacka_windows_manual ALL DEPENDS "${windows_dir}/kalkulacka.html")
    install(FILES "${windows_dir}/kalkulacka.html" DESTINATION . COMPONENT windows
            EXCLUDE_FROM_ALL)
else()
    install(CODE "message(FATAL_ERROR \"kalkulacka: the Windows ZIP needs mandoc (Debian package \"
                                      \"mandoc) for its manual, which configure did not find\")"
            COMPONENT windows EXCLUDE_FROM_ALL)
endif()

# Every generator packages the Windows component; ZIP is the one Windows users open.
set(CPACK_GENERATOR ZIP)
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};windows;/")
