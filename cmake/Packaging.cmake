# The Debian package (make package): the installed tree of the two programs, their desktop files
# and manual pages, with the copyright file and changelog policy asks for.
set(CPACK_PACKAGE_NAME contamination)
set(CPACK_PACKAGE_VENDOR "The contamination developers")
set(CPACK_PACKAGE_CONTACT "The contamination developers <contamination@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
    "A desktop program that models how an initial contamination load declines
step by step. Type the initial contamination and four parameters and press the
button: the load is split into soluble substances and suspended particles, and
the step-wise decline of each and of the total is drawn as a curve in its own
chart. The package also contains contamination-run, which performs the same
run from a shell and prints its points as CSV.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # contamination_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's own dialog texts in the user's language are read from the system at run time.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-translations-l10n)

find_program(GZIP gzip REQUIRED)

# Debian's changelog date is in RFC 5322 form, for the release day.
execute_process(COMMAND date -R -u -d "${CONTAMINATION_RELEASE_DATE} 12:00"
    OUTPUT_VARIABLE CONTAMINATION_CHANGELOG_DATE OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in
    ${PROJECT_BINARY_DIR}/packaging/changelog @ONLY)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/packaging/changelog.gz
    COMMAND ${GZIP} -9nkf ${PROJECT_BINARY_DIR}/packaging/changelog
    DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog
    VERBATIM)
add_custom_target(package-changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog.gz)

install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright
    ${PROJECT_BINARY_DIR}/packaging/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DOCDIR})

include(CPack)
