# LICENSE is the licence's one text; debian/copyright, in Debian's machine-readable format, must
# hold the same notice and text, wrapped as that format wraps it (each line indented, an empty
# line written "."). Run by ctest (Release.CopyrightHoldsTheLicence) as
#   cmake -DSOURCE_DIR=... -P CheckLicence.cmake
file(READ "${SOURCE_DIR}/LICENSE" licence)
file(READ "${SOURCE_DIR}/debian/copyright" copyright)

string(REGEX MATCH "\nCopyright ([^\n]+)\n" notice "${licence}")
set(holder "${CMAKE_MATCH_1}")
string(FIND "${licence}" "Permission is hereby granted" start)
string(SUBSTRING "${licence}" ${start} -1 text)
string(STRIP "${text}" text)
string(REPLACE "\n\n" "\n.\n" text "${text}")
string(REPLACE "\n" "\n " text "${text}")

set(disagreements "")
string(FIND "${copyright}" "\nCopyright: ${holder}\n" at)
if(holder STREQUAL "" OR at EQUAL -1)
  list(APPEND disagreements "no 'Copyright: ${holder}' line, as LICENSE has")
endif()
string(FIND "${copyright}" "\nLicense: Expat\n ${text}\n" at)
if(start EQUAL -1 OR at EQUAL -1)
  list(APPEND disagreements "no 'License: Expat' paragraph with the text of LICENSE")
endif()
if(disagreements)
  list(JOIN disagreements "\n  " disagreements)
  message(FATAL_ERROR "debian/copyright does not match LICENSE:\n  ${disagreements}")
endif()
