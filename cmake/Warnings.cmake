# The compiler warnings every target of the project is built with. RERUZA_WERROR makes
# them errors; the test command (scripts/test.sh) turns it on, so no warning lands.
option(RERUZA_WERROR "Treat compiler warnings as errors" OFF)

add_compile_options(-Wall -Wextra -Wpedantic -Wshadow)
if(RERUZA_WERROR)
    add_compile_options(-Werror)
endif()
