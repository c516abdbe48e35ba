# Writes the page with the service worker's cache named after what the build made: the
# program, its loader and its data. A rebuilt game gets a new name, so a returning visitor
# fetches it again, and an unchanged one keeps its cache. Run after every link, as
#   cmake -DPAGE_IN=index.html -DOUT_DIR=build-web -P StampPage.cmake
set(digest "")
foreach(part stairhop.js stairhop.wasm stairhop.data)
  file(SHA256 "${OUT_DIR}/${part}" one)
  string(APPEND digest "${one}")
endforeach()
string(SHA256 digest "${digest}")
string(SUBSTRING "${digest}" 0 16 STAIRHOP_WEB_STAMP)
configure_file("${PAGE_IN}" "${OUT_DIR}/index.html" @ONLY)
