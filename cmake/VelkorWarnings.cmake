# Every target of ours compiles warning-free with these.
add_library(velkor_warnings INTERFACE)
if(MSVC)
    target_compile_options(velkor_warnings INTERFACE /W4 /utf-8)
else()
    target_compile_options(velkor_warnings INTERFACE -Wall -Wextra)
endif()
