# VELKOR_SANITIZE applies to everything built in this tree, so that the
# libraries and the tests that drive them are instrumented alike.
if(VELKOR_SANITIZE)
    string(REPLACE ";" "," _velkor_sanitize "${VELKOR_SANITIZE}")
    add_compile_options(-fsanitize=${_velkor_sanitize} -fno-omit-frame-pointer -fno-sanitize-recover=all)
    add_link_options(-fsanitize=${_velkor_sanitize})
    # GCC notes at every atomic_thread_fence (Asio and the standard library
    # use them) that ThreadSanitizer does not follow fences; nothing to mend.
    if(_velkor_sanitize MATCHES "thread" AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        add_compile_options(-Wno-tsan)
    endif()
endif()
