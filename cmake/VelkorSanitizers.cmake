# VELKOR_SANITIZE applies to everything built in this tree, so that the
# libraries and the tests that drive them are instrumented alike.
if(VELKOR_SANITIZE)
    string(REPLACE ";" "," _velkor_sanitize "${VELKOR_SANITIZE}")
    add_compile_options(-fsanitize=${_velkor_sanitize} -fno-omit-frame-pointer -fno-sanitize-recover=all)
    add_link_options(-fsanitize=${_velkor_sanitize})
endif()
