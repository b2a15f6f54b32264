# Cross build for 64-bit Windows with Debian's MinGW-w64. The posix thread model, because the
# win32 one has no std::thread or std::mutex, which the port's event thread uses.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MT_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MT_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MT_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${MT_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${MT_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
