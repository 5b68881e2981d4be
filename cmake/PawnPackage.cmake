# Installation (cmake --install) and the Debian package (cpack).
#
# The programs go to bin/; the program's own shared libraries and the libraries it loads at run
# time go to one private folder, PAWN_INSTALL_LIBRARY_DIR, which the installed pawn-admin gives
# new sites as their library folder. The installed files find that folder through their RPATH,
# relative to themselves, so an installation works wherever it is unpacked.

# Every shared library and run-time library of the product: those of the folders added so far,
# tests and benchmarks aside. Collected rather than listed, so that a folder whose library becomes
# shared is installed too.
function(pawn_collect_libraries ADirectory AResult)
  get_property(targets DIRECTORY ${ADirectory} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(folders DIRECTORY ${ADirectory} PROPERTY SUBDIRECTORIES)
  set(found)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "MODULE_LIBRARY")
      list(APPEND found ${target})
    endif()
  endforeach()
  foreach(folder IN LISTS folders)
    if(NOT folder MATCHES "/(tests|bench)(/|$)")
      pawn_collect_libraries(${folder} more)
      list(APPEND found ${more})
    endif()
  endforeach()
  set(${AResult} ${found} PARENT_SCOPE)
endfunction()

pawn_collect_libraries(${PROJECT_SOURCE_DIR} PAWN_INSTALLED_LIBRARIES)
set_target_properties(pawn pawn-admin PROPERTIES
  INSTALL_RPATH "$ORIGIN/${PAWN_LIBRARY_FROM_PROGRAM}")
set_target_properties(${PAWN_INSTALLED_LIBRARIES} PROPERTIES INSTALL_RPATH "$ORIGIN")
install(TARGETS pawn pawn-admin RUNTIME DESTINATION bin)
install(TARGETS ${PAWN_INSTALLED_LIBRARIES} LIBRARY DESTINATION ${PAWN_INSTALL_LIBRARY_DIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pawn-transactions)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Pawn Transactions: import, search, edit and print pawn tickets")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "The pawn-ticket module of a law-enforcement records system, over an SQLite file or a "
       "PostgreSQL server, with its administrators' command line pawn-admin.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Pawn Transactions maintainers <pawn-transactions@localhost>")
# The database drivers are loaded by name at run time, so no linked library tells of them.
set(PAWN_RUNTIME_DEPENDS "libqt6sql6-sqlite, libqt6sql6-psql")
find_program(PAWN_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(PAWN_DPKG_SHLIBDEPS)
  # The linked libraries' packages, with their versions, as dpkg-shlibdeps finds them.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${PAWN_RUNTIME_DEPENDS}")
else()
  string(CONCAT CPACK_DEBIAN_PACKAGE_DEPENDS "${PAWN_RUNTIME_DEPENDS}, "
         "libqt6core6, libqt6gui6, libqt6widgets6, libqt6sql6, libqt6printsupport6, "
         "libsqlite3-0, libpq5, libsodium23, libchm1, libstdc++6, libc6")
endif()
include(CPack)
