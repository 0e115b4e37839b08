# Flags every target of the project shares: language level, warnings and the strict Qt
# definitions. Targets link tavolet_common_cfg instead of setting flags of their own.
add_library(tavolet_common_cfg INTERFACE)
target_compile_features(tavolet_common_cfg INTERFACE cxx_std_20)
target_compile_options(tavolet_common_cfg INTERFACE
    -Wall -Wextra -pedantic -Wold-style-cast -Wnon-virtual-dtor -Woverloaded-virtual
    $<$<BOOL:${TAVOLET_WERROR}>:-Werror>)
target_compile_definitions(tavolet_common_cfg INTERFACE
    QT_NO_CAST_FROM_ASCII
    QT_NO_CAST_TO_ASCII
    QT_USE_QSTRINGBUILDER
    QT_NO_URL_CAST_FROM_STRING
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT)

if(TAVOLET_SANITIZE)
    # Address, leak and undefined-behaviour checks for the sanitizer mode of the test command.
    target_compile_options(tavolet_common_cfg INTERFACE
        -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(tavolet_common_cfg INTERFACE -fsanitize=address,undefined)
endif()
