# Cross-builds for 64-bit ARM Linux with Debian's cross compiler (g++-aarch64-linux-gnu) against
# the arm64 development packages of the same machine (dpkg --add-architecture arm64), and runs
# what it builds under qemu-aarch64: ctest and gtest_discover_tests start every test program
# through CMAKE_CROSSCOMPILING_EMULATOR. scripts/test-aarch64.sh installs all of it.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(MB_CROSS_TRIPLE aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${MB_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${MB_CROSS_TRIPLE}-g++)

# Debian's multiarch layout: the arm64 libraries live in /usr/lib/aarch64-linux-gnu of the host's
# own root, the headers that differ per architecture in /usr/include/aarch64-linux-gnu. Packages
# are looked up there only; build tools (ninja, pkg-config itself) come from the host.
set(CMAKE_LIBRARY_ARCHITECTURE ${MB_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH /usr/${MB_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# pkg-config must answer with the arm64 .pc files, never the host's.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${MB_CROSS_TRIPLE}/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# The arm64 dynamic loader and libraries are installed in the host's root, where qemu finds them.
find_program(MB_QEMU_AARCH64 qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${MB_QEMU_AARCH64})
