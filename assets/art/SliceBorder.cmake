# Writes the slice border a sprite's SVG declares on its root (data-slice="N", pixels at the
# SVG's own size) into OUT, beside the picture; an SVG without one gets an empty file, and
# the game then slices it as it always has. Run as: cmake -DSVG=... -DOUT=... -P SliceBorder.cmake
file(READ ${SVG} svg)
string(REGEX MATCH "<svg[^>]*>" root "${svg}")
set(border "")
if(root MATCHES "data-slice=\"([^\"]*)\"")
  set(border "${CMAKE_MATCH_1}\n")
endif()
file(WRITE ${OUT} "${border}")
