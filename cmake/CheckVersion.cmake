# The version is project()'s alone; the documents that name it must name the same one. Each that
# does not is reported, then the check fails. Run by ctest (Release.VersionAgrees) as
#   cmake -DVERSION=X.Y.Z -DSOURCE_DIR=... -DMANUAL_PAGE=<the configured page> -P CheckVersion.cmake
set(disagreements "")

file(READ "${SOURCE_DIR}/README.md" readme)
string(FIND "${readme}" "Version ${VERSION}." at)
if(at EQUAL -1)
  list(APPEND disagreements "README.md does not say 'Version ${VERSION}.'")
endif()

file(STRINGS "${SOURCE_DIR}/debian/changelog" latest LIMIT_COUNT 1)
if(NOT latest MATCHES "^ovalith \\(([^)]*)\\) " OR NOT CMAKE_MATCH_1 STREQUAL VERSION)
  list(APPEND disagreements "debian/changelog's latest entry is '${latest}'")
endif()

file(STRINGS "${MANUAL_PAGE}" header REGEX "^\\.TH ")
if(NOT header MATCHES "\"Ovalith ${VERSION}\"")
  list(APPEND disagreements "the manual page's header is '${header}'")
endif()

if(disagreements)
  list(JOIN disagreements "\n  " disagreements)
  message(FATAL_ERROR "The project's version is ${VERSION}, but:\n  ${disagreements}")
endif()
