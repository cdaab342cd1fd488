# Cross-compiling for 64-bit ARM Linux with Debian's aarch64-linux-gnu compilers, against the
# arm64 side of a multiarch system (dpkg --add-architecture arm64). Multiarch keeps both
# architectures in the build machine's one root, so there is no separate tree to confine the
# search to: the library architecture makes libraries and CMake packages come from
# /usr/lib/aarch64-linux-gnu (headers are shared), while programs (valgrind, wine, gzip, the
# emulator) are found on the build machine's PATH as its own.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
# The arm64 programs that the build runs (test discovery) and that CTest runs go through
# qemu-user by name, since binfmt_misc may not be there to do it.
find_program(OVALITH_QEMU_AARCH64 qemu-aarch64-static REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${OVALITH_QEMU_AARCH64})
