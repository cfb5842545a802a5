# Where everything goes on `cmake --install`, and the Debian packages made from it
# by CPack (scripts/package). Included last, when every program target exists.

include(GNUInstallDirs)
# Named after the package, as Debian has it, not after the CMake project.
set(tempex_docdir ${CMAKE_INSTALL_DATADIR}/doc/tempex-zunk)

set(tempex_app_id org.zunk.tempex_zunk)
set(tempex_data ${CMAKE_SOURCE_DIR}/data)

# Programs. The window and the command line are one package; PERMIX, which shares
# nothing with them at run time, is another.
foreach(program tempex_zunk tempex)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tempex)
  endif()
endforeach()
foreach(module tempex_zunk_print tempex_zunk_year)
  if(TARGET ${module})
    install(TARGETS ${module} LIBRARY DESTINATION ${TEMPEX_MODULE_INSTALL_DIR} COMPONENT tempex)
  endif()
endforeach()
if(TARGET permix)
  install(TARGETS permix RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT permix)
endif()

# Menu entry, file type, software-centre description.
install(FILES ${tempex_data}/${tempex_app_id}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT tempex)
install(FILES ${tempex_data}/${tempex_app_id}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT tempex)
install(FILES ${tempex_data}/${tempex_app_id}.mime.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME ${tempex_app_id}.xml COMPONENT tempex)

# Icons: the SVGs are the source; the fixed sizes a desktop asks for are rendered
# from them at build time.
set(tempex_icons ${tempex_data}/icons)
install(FILES ${tempex_icons}/${tempex_app_id}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT tempex)
install(FILES ${tempex_icons}/application-x-tempex-month.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/mimetypes COMPONENT tempex)
find_program(TEMPEX_RSVG_CONVERT rsvg-convert)
if(TEMPEX_RSVG_CONVERT)
  set(pngs)
  foreach(size 16 22 24 32 48 64 128 256)
    foreach(icon ${tempex_app_id}:apps application-x-tempex-month:mimetypes)
      string(REPLACE ":" ";" parts ${icon})
      list(GET parts 0 name)
      list(GET parts 1 context)
      set(png ${CMAKE_BINARY_DIR}/icons/${size}x${size}/${context}/${name}.png)
      add_custom_command(OUTPUT ${png}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}x${size}/${context}
        COMMAND ${TEMPEX_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${tempex_icons}/${name}.svg
        DEPENDS ${tempex_icons}/${name}.svg VERBATIM)
      list(APPEND pngs ${png})
    endforeach()
  endforeach()
  add_custom_target(tempex_icons ALL DEPENDS ${pngs})
  install(DIRECTORY ${CMAKE_BINARY_DIR}/icons/
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor COMPONENT tempex)
else()
  message(STATUS "rsvg-convert not found: only the scalable icons are installed")
endif()

# Manual pages, compressed as Debian ships them. tempex's page is made from the
# program's own help, so it lists every command and option the build has.
find_package(Python3 COMPONENTS Interpreter)
find_program(TEMPEX_GZIP gzip)
set(man_pages)
if(TARGET tempex AND Python3_FOUND)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/man/tempex.1
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/tempex-manpage $<TARGET_FILE:tempex>
            ${tempex_data}/man/tempex.1.in ${PROJECT_VERSION} ${CMAKE_BINARY_DIR}/man/tempex.1
    DEPENDS tempex ${tempex_data}/man/tempex.1.in ${CMAKE_SOURCE_DIR}/tools/tempex-manpage VERBATIM)
  list(APPEND man_pages ${CMAKE_BINARY_DIR}/man/tempex.1:tempex)
endif()
list(APPEND man_pages ${tempex_data}/man/tempex_zunk.1:tempex ${tempex_data}/man/tempex-demo-server.1:tempex)
if(TARGET permix)
  list(APPEND man_pages ${CMAKE_SOURCE_DIR}/src/permix/permix.1:permix)
endif()
set(man_outputs)
foreach(entry ${man_pages})
  string(REPLACE ":" ";" parts ${entry})
  list(GET parts 0 page)
  list(GET parts 1 component)
  get_filename_component(name ${page} NAME)
  set(gz ${CMAKE_BINARY_DIR}/man/${name}.gz)
  add_custom_command(OUTPUT ${gz}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND ${TEMPEX_GZIP} -9nc ${page} > ${gz}
    DEPENDS ${page})
  list(APPEND man_outputs ${gz})
  install(FILES ${gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${component})
endforeach()
add_custom_target(tempex_man ALL DEPENDS ${man_outputs})

# The changelog, compressed as Debian ships it, in each package's documentation.
set(changelog_gz ${CMAKE_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${changelog_gz}
  COMMAND ${TEMPEX_GZIP} -9nc ${tempex_data}/changelog > ${changelog_gz}
  DEPENDS ${tempex_data}/changelog)
add_custom_target(tempex_changelog ALL DEPENDS ${changelog_gz})

# Shell completion, where bash-completion looks for it on demand.
install(FILES ${tempex_data}/completion/tempex
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions COMPONENT tempex)
install(FILES ${tempex_data}/completion/permix
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions COMPONENT permix)

# Documentation, laid out as in the source tree so that the README's links to
# docs/ and docs/images/ hold where it is installed (Help > Manual opens it).
# PERMIX's page is there too, as the README links it, and in PERMIX's package.
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${tempex_data}/copyright ${changelog_gz}
        DESTINATION ${tempex_docdir} COMPONENT tempex)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/
        DESTINATION ${tempex_docdir}/docs COMPONENT tempex)
install(FILES ${CMAKE_SOURCE_DIR}/docs/permix.md ${tempex_data}/copyright ${changelog_gz}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/permix COMPONENT permix)

# Trying the program without the institute's server: the demo attendance server
# (Python's standard library only), its users and months, the demo updater with
# its signature and public key (never the demo secret key), and time-card pages
# written from the months at build time for `tempex import`.
set(tempex_share ${CMAKE_INSTALL_DATADIR}/tempex-zunk)
set(demo_source ${CMAKE_SOURCE_DIR}/tests/fixtures/attendance)
set(demo_months rossi-2024-02 rossi-2024-03 damico-2024-03)
install(PROGRAMS ${CMAKE_SOURCE_DIR}/tools/attendance-demo-server
        DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME tempex-demo-server COMPONENT tempex)
install(FILES ${CMAKE_SOURCE_DIR}/tools/attendance_pages.py DESTINATION ${tempex_share} COMPONENT tempex)
set(demo_jsons ${demo_source}/users.json)
foreach(month ${demo_months})
  list(APPEND demo_jsons ${demo_source}/${month}.json)
endforeach()
install(FILES ${demo_jsons} DESTINATION ${tempex_share}/demo COMPONENT tempex)
install(FILES ${demo_source}/files/UpdateNotes.txt DESTINATION ${tempex_share}/demo/files COMPONENT tempex)
install(PROGRAMS ${demo_source}/update/UpdatePgm DESTINATION ${tempex_share}/demo/update COMPONENT tempex)
install(FILES ${demo_source}/update/UpdatePgm.sig ${demo_source}/update/demo-signing.pub
        DESTINATION ${tempex_share}/demo/update COMPONENT tempex)
if(Python3_FOUND)
  set(demo_pages)
  foreach(month ${demo_months})
    set(page ${CMAKE_BINARY_DIR}/demo-pages/${month}.htm)
    add_custom_command(OUTPUT ${page}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/demo-pages
      COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/attendance_pages.py ${demo_source}/${month}.json
              -o ${page}
      DEPENDS ${demo_source}/${month}.json ${CMAKE_SOURCE_DIR}/tools/attendance_pages.py VERBATIM)
    list(APPEND demo_pages ${page})
  endforeach()
  add_custom_target(tempex_demo_pages ALL DEPENDS ${demo_pages})
  install(FILES ${demo_pages} DESTINATION ${tempex_share}/demo/pages COMPONENT tempex)
endif()

# Debian packages: tempex-zunk (window, command line, desktop files) and permix.
# dpkg-shlibdeps finds the library dependencies; the desktop database, the MIME
# cache and the icon cache are refreshed by the file triggers of
# desktop-file-utils, shared-mime-info and the icon theme, so no maintainer
# scripts are needed.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tempex-zunk)
set(CPACK_PACKAGE_VENDOR ZUNK)
set(CPACK_PACKAGE_CONTACT "Tempex_ZUNK developers <tempex@zunk.example.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL tempex permix)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_TEMPEX_PACKAGE_NAME tempex-zunk)
set(CPACK_DEBIAN_TEMPEX_PACKAGE_SECTION utils)
# The forms are drawn in the Liberation fonts by name. QtKeychain loads libsecret
# when the program first asks the desktop's keyring, so no library dependency shows it.
# libcurl and libsodium are opened by the programs at their first use (net/curlapi,
# platform/sodiumapi), so no library dependency shows them either: their packages
# are the ones of the sonames opened there.
# python3 runs tempex-demo-server, which only serves the demonstration.
set(CPACK_DEBIAN_TEMPEX_PACKAGE_DEPENDS "fonts-liberation, libcurl4, libsodium23")
set(CPACK_DEBIAN_TEMPEX_PACKAGE_RECOMMENDS "libsecret-1-0, gnome-keyring | kwalletmanager, python3")
# CPack indents the description's lines itself.
set(CPACK_COMPONENT_TEMPEX_DESCRIPTION "monthly time-card workbench
Tempex_ZUNK reads the month from the institute's attendance server, computes
each day's worked time, flexible time, lunch break, trip time and balance,
walks the days that need a justification, lets the user correct the month in
an editable grid, prints the administration's forms and mails the server's
pages to the supervisor. The package holds the window (tempex_zunk) and the
command line (tempex).")
set(CPACK_DEBIAN_PERMIX_PACKAGE_NAME permix)
set(CPACK_DEBIAN_PERMIX_PACKAGE_SECTION admin)
set(CPACK_DEBIAN_PERMIX_PACKAGE_DEPENDS "ntfs-3g")
set(CPACK_COMPONENT_PERMIX_DESCRIPTION "grant or deny an account access on NTFS volumes
PERMIX edits the access lists of files and folder trees on NTFS volumes
mounted with ntfs-3g, granting or denying a named account access.")
include(CPack)
