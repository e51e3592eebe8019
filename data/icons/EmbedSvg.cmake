# cmake -DOUTPUT=<header> -DINPUTS=<a.svg;b.svg;...> -P EmbedSvg.cmake
# Writes a header that holds each drawing as a string: icons/new.svg becomes
# `static const char new_svg[]`, the SVG text that wxBitmapBundle::FromSVG reads.
set(text "// Generated from data/icons/*.svg by EmbedSvg.cmake; edit the drawings, not this file.\n#pragma once\n")
foreach(input IN LISTS INPUTS)
  get_filename_component(name ${input} NAME_WE)
  file(READ ${input} svg)
  string(APPEND text "\nstatic const char ${name}_svg[] = R\"svg(${svg})svg\";\n")
endforeach()
file(WRITE ${OUTPUT}.new "${text}")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
