# Build speed. A clean build on a two-core machine is mostly compiling the same Qt and
# GoogleTest headers again and generating code for test files; these settings cut both. The
# main build and the fuzz project include this file.

# ccache, when installed, keeps compiled objects between builds, so a clean clone on a machine
# that built before (as CI does) compiles only what changed. Paths under the repository are
# hashed relative to it, so clones in other folders share the cache; precompiled headers need the
# time-macro and define sloppiness to be cached too.
option(PAWN_USE_CCACHE "Compile through ccache when it is installed" ON)
find_program(PAWN_CCACHE ccache)
if(PAWN_USE_CCACHE AND PAWN_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  get_filename_component(PAWN_REPOSITORY_DIR ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
  set(CMAKE_CXX_COMPILER_LAUNCHER
      ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${PAWN_REPOSITORY_DIR} CCACHE_NOHASHDIR=1
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      ${PAWN_CCACHE})
endif()

# lld links the large test programs with their debug information several times faster than the
# default linker.
find_program(PAWN_LLD ld.lld)
if(PAWN_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# Precompiled headers, one set per kind of target, each compiled once and reused by every target
# of that kind: the data-layer set (Qt Core and SQL), the window set (Qt Widgets), and the test
# sets (GoogleTest with either; not Qt Test, whose header depends on each test's own folder).
# pawn_pch_holder makes a set's holder; a target joins a set with pawn_precompile(target KIND).
# A set's headers must not depend on a macro that differs between the targets of that kind.
set(PAWN_PCH_CORE <QDateTime> <QHash> <QList> <QObject> <QRegularExpression> <QSqlDatabase>
    <QSqlQuery> <QSqlRecord> <QString> <QStringList> <QVariant> <functional> <memory> <vector>)
set(PAWN_PCH_WIDGETS ${PAWN_PCH_CORE} <QAction> <QDialog> <QLabel> <QLineEdit> <QTableView>
    <QWidget>)
set(PAWN_PCH_TESTS ${PAWN_PCH_WIDGETS} <gtest/gtest.h>)
set(PAWN_PCH_TESTS_CORE ${PAWN_PCH_CORE} <gtest/gtest.h>)

# Off in the fuzz project: clang's precompiled headers hold the build's own paths, so every
# file using one would miss the compiler cache in a new clone.
option(PAWN_PRECOMPILE "Share precompiled headers between targets" ON)

function(pawn_pch_holder name headers)
  if(PAWN_PRECOMPILE)
    add_library(${name} OBJECT ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/PawnPrecompiled.cpp)
    target_link_libraries(${name} PRIVATE ${ARGN})
    target_precompile_headers(${name} PRIVATE ${headers})
  endif()
endfunction()

function(pawn_precompile target kind)
  if(PAWN_PRECOMPILE)
    target_precompile_headers(${target} REUSE_FROM pawn_pch_${kind})
  endif()
endfunction()
