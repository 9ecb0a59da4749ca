# Copies icons of the desktop's Adwaita theme (scripts/deps installs it) into a folder of the
# application folder as "<name>.png", with the theme's licence beside them. Each entry is
# "<name>=<file under the theme's 24x24 folder>"; an icon the theme lacks is left out, and
# its button shows its word instead.
function(fol_copy_theme_icons dest)
  set(theme "/usr/share/icons/Adwaita/24x24")
  foreach(entry IN LISTS ARGN)
    string(REPLACE "=" ";" pair "${entry}")
    list(GET pair 0 icon_name)
    list(GET pair 1 icon_file)
    if(EXISTS "${theme}/${icon_file}")
      configure_file("${theme}/${icon_file}" "${dest}/${icon_name}.png" COPYONLY)
    endif()
  endforeach()
  if(EXISTS "/usr/share/doc/adwaita-icon-theme/copyright")
    configure_file("/usr/share/doc/adwaita-icon-theme/copyright" "${dest}/copyright" COPYONLY)
  endif()
endfunction()
