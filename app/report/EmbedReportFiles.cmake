# Builds the balance report's page (its script and style) and the bundled plotting library
# into the program, so `stairhop sim --report` writes a page that needs no other file.
set(stairhop_report_inputs
  ${CMAKE_CURRENT_SOURCE_DIR}/app/report/ReportPage.js
  ${CMAKE_CURRENT_SOURCE_DIR}/app/report/ReportPage.css
  ${CMAKE_CURRENT_SOURCE_DIR}/tools/report/vendor/report-charts.min.js)
string(REPLACE ";" "|" stairhop_report_input_arg "${stairhop_report_inputs}")
set(stairhop_report_cpp ${CMAKE_CURRENT_BINARY_DIR}/generated/ReportFiles.cpp)
add_custom_command(
  OUTPUT ${stairhop_report_cpp}
  COMMAND ${CMAKE_COMMAND} "-DINPUTS=${stairhop_report_input_arg}" -DOUTPUT=${stairhop_report_cpp}
          -P ${CMAKE_CURRENT_SOURCE_DIR}/app/report/GenerateReportFiles.cmake
  DEPENDS ${stairhop_report_inputs} ${CMAKE_CURRENT_SOURCE_DIR}/app/report/GenerateReportFiles.cmake
          ${CMAKE_CURRENT_SOURCE_DIR}/data/RawStringLiterals.cmake
  COMMENT "Embedding the balance report's page and plotting library"
  VERBATIM)
target_sources(app PRIVATE ${stairhop_report_cpp})
