# velkor_asio: what every user of Boost.Asio/Beast in this tree needs. Asio and
# Beast are header-only; a program that links the fetcher beside a test server
# must see the same inline definitions everywhere, so no Boost configuration
# macros are set here.
find_package(Boost 1.74 REQUIRED)
find_package(Threads REQUIRED)

add_library(velkor_asio INTERFACE)
target_link_libraries(velkor_asio INTERFACE Boost::headers Threads::Threads)
if(WIN32)
    target_compile_definitions(velkor_asio INTERFACE _WIN32_WINNT=0x0601)
    target_link_libraries(velkor_asio INTERFACE ws2_32 mswsock)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        # Boost 1.74's awaitable.hpp uses std::exchange without including
        # <utility>; mingw's standard headers do not bring it in on the way.
        target_compile_options(velkor_asio INTERFACE "$<$<COMPILE_LANGUAGE:CXX>:SHELL:-include utility>")
    endif()
endif()
