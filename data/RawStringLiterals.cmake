# Script-mode helper shared by the generators that build files into the program as C++ raw
# strings (the asset files, the balance report's page). For each file of ARGN, in order, it
# appends to LITERALS_VAR a definition `constexpr char <PREFIX><n>[] = R"<DELIMITER>(...)<DELIMITER>";`
# and to ENTRIES_VAR a table row `{"<file name>", std::string_view(<PREFIX><n>, ...)},`, and
# sets COUNT_VAR to the number of files. A file that holds the closing delimiter would end
# its string early, so it stops the build instead.
function(raw_string_literals DELIMITER PREFIX LITERALS_VAR ENTRIES_VAR COUNT_VAR)
  set(literals "")
  set(entries "")
  set(index 0)
  foreach(input IN LISTS ARGN)
    get_filename_component(name ${input} NAME)
    file(READ ${input} text)
    string(FIND "${text}" ")${DELIMITER}\"" clash)
    if(NOT clash EQUAL -1)
      message(FATAL_ERROR "${input} contains the raw-string delimiter )${DELIMITER}\"")
    endif()
    string(APPEND literals "constexpr char ${PREFIX}${index}[] = R\"${DELIMITER}(${text})${DELIMITER}\";\n")
    string(APPEND entries "    {\"${name}\", std::string_view(${PREFIX}${index}, sizeof ${PREFIX}${index} - 1)},\n")
    math(EXPR index "${index} + 1")
  endforeach()
  set(${LITERALS_VAR} "${literals}" PARENT_SCOPE)
  set(${ENTRIES_VAR} "${entries}" PARENT_SCOPE)
  set(${COUNT_VAR} ${index} PARENT_SCOPE)
endfunction()
