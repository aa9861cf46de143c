# Cross build for 64-bit Windows with Debian's MinGW-w64 GCC (POSIX threads).
# KELVRA_MINGW_PREFIXES lists the folders where scripts/windows-libs.sh put the
# cross-built libraries; they are searched besides the compiler's own root.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(KELVRA_MINGW x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${KELVRA_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KELVRA_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${KELVRA_MINGW}-windres)

set(KELVRA_MINGW_PREFIXES "" CACHE STRING "Install folders of the cross-built libraries")
set(CMAKE_FIND_ROOT_PATH /usr/${KELVRA_MINGW} ${KELVRA_MINGW_PREFIXES})
list(APPEND CMAKE_PREFIX_PATH ${KELVRA_MINGW_PREFIXES})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config must see the cross-built .pc files only, never the host's.
set(kelvra_pc_dirs /usr/${KELVRA_MINGW}/lib/pkgconfig)
foreach(prefix IN LISTS KELVRA_MINGW_PREFIXES)
  list(APPEND kelvra_pc_dirs ${prefix}/lib/pkgconfig ${prefix}/share/pkgconfig)
endforeach()
list(JOIN kelvra_pc_dirs ":" kelvra_pc_path)
set(ENV{PKG_CONFIG_LIBDIR} "${kelvra_pc_path}")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
# Static linking needs the private dependencies too (libpng's zlib).
set(PKG_CONFIG_ARGN --static CACHE STRING "Arguments for pkg-config")

# One self-contained program: the compiler's own runtime linked in statically
# (the top CMakeLists.txt keeps library searches to static libraries).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# The program users download carries no symbol tables.
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")
