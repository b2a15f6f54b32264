# mt_install_man_page(<page.1>): installs a manual page of section 1, compressed as Debian
# wants it (gzip -9 without a name or time stamp, so that the package builds the same twice).
include(GNUInstallDirs)
find_program(MT_GZIP gzip REQUIRED)

function(mt_install_man_page page)
    get_filename_component(name "${page}" NAME)
    set(source "${CMAKE_CURRENT_SOURCE_DIR}/${page}")
    set(compressed "${CMAKE_CURRENT_BINARY_DIR}/${name}.gz")
    add_custom_command(OUTPUT "${compressed}"
        COMMAND "${MT_GZIP}" -9 -n -c "${source}" > "${compressed}"
        DEPENDS "${source}"
        VERBATIM)
    add_custom_target(mt_man_${name} ALL DEPENDS "${compressed}")
    install(FILES "${compressed}" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()
