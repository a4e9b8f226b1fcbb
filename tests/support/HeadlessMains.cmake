# reruza_add_headless_mains(PREFIX SOURCE FRAMEWORK)
#
# Builds the main in SOURCE once per Qt application class, as the static libraries
# PREFIX_core (QCoreApplication), PREFIX_gui (QGuiApplication, offscreen) and
# PREFIX_widgets (QApplication, offscreen, Qt's test locations), each linking FRAMEWORK.
# The class is chosen in tests/support/HeadlessApp.h.
function(reruza_add_headless_mains prefix source framework)
    foreach(kind IN ITEMS core gui widgets)
        add_library(${prefix}_${kind} STATIC ${source})
        string(TOUPPER ${kind} app)
        target_compile_definitions(${prefix}_${kind} PRIVATE RERUZA_APP_${app})
        target_include_directories(${prefix}_${kind} PRIVATE ${PROJECT_SOURCE_DIR})
        target_link_libraries(${prefix}_${kind} PUBLIC ${framework})
    endforeach()
    target_link_libraries(${prefix}_core PUBLIC Qt6::Core)
    target_link_libraries(${prefix}_gui PUBLIC Qt6::Gui)
    target_link_libraries(${prefix}_widgets PUBLIC Qt6::Widgets)
endfunction()
